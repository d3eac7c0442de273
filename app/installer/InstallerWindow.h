#pragma once

#include "app/installer/InstallerComponent.h"

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

namespace quenlark::foundation {

// The installer's window: a fixed list of pages of which it shows one at a time, always
// moving on to the next page that is needed. A pass runs from opening the window until the
// last needed page, a failure or the close button; a stopped pass leaves nothing waiting.
// The window goes on the desktop when it is first shown, so that an application that never
// shows it needs no display for it.
class InstallerWindow : public juce::DocumentWindow {
  public:
    static constexpr int width = 510;
    static constexpr int height = 420;

    InstallerWindow();
    ~InstallerWindow() override;

    void addPage(std::shared_ptr<InstallerComponent> page);
    // The index of the first needed page after the current one, or -1. A failure while the
    // pages are asked ends the pass, and the answer is -1.
    int findNextPage();
    // Shows the current page, or hides the window when there is none.
    void showPage();
    void showNext();
    // Starts a pass at the page with that index and shows the window.
    void showFrom(int index);
    // Ends the pass: the window hides, no page waits and no scheduled move happens.
    void stop();

    // Moves on to the next page after `milliseconds`, unless the pass has stopped or started
    // again by then.
    void scheduleShowNext(int milliseconds);
    // The timer of the scheduled move, for tests that fire it directly.
    juce::Timer& getScheduledMove();

    // Runs `step`; an exception goes to handleFailure and ends the pass. False when it failed.
    bool runGuarded(const std::function<void()>& step);

    int getCurrentIndex() const { return currentIndex; }
    InstallerComponent* getCurrentPage() const;
    const std::vector<std::shared_ptr<InstallerComponent>>& getPages() const { return pages; }

    void closeButtonPressed() override;
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;

  protected:
    // Tells the user about a failed step.
    virtual void handleFailure(const std::exception& error) = 0;
    // Asks whether to quit an unfinished installation and answers through `answer`.
    virtual void confirmQuit(std::function<void(bool)> answer) = 0;

  private:
    class ScheduledMove;

    std::vector<std::shared_ptr<InstallerComponent>> pages;
    int currentIndex = -1;
    juce::Point<int> positionAtMouseDown;
    bool dragStartedOnButton = false;
    // Counts passes and stops, so that a move scheduled in an earlier pass is dropped.
    std::uint64_t passNumber = 0;
    std::unique_ptr<ScheduledMove> scheduledMove;
};

} // namespace quenlark::foundation
