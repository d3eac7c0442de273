#pragma once

#include <functional>
#include <memory>

namespace juce {
class Component;
}

namespace quenlark::lumatrope {

// Decides whether a quit may go on: at once while Live's transport stands still; while it
// plays, only when the user confirms. One confirmation at a time: a quit asked for while a
// box is open is ignored. Message thread only.
class QuitGuard {
  public:
    // Asks the user, then calls the answer (true to quit) once, later or at once.
    using Confirmer = std::function<void(std::function<void(bool)> answer)>;

    QuitGuard(std::function<bool()> isLivePlaying, Confirmer confirmer);
    ~QuitGuard();

    QuitGuard(const QuitGuard&) = delete;
    QuitGuard& operator=(const QuitGuard&) = delete;

    // Runs `quit` when quitting may go on. An answer that comes after the guard is gone
    // is ignored.
    void request(std::function<void()> quit);

    bool isConfirming() const { return confirming; }

    // The box shown while Live plays: "Are you sure you want to quit?" / "This action will
    // stop video playback.", OK and Cancel, over the given window (may be null).
    static Confirmer messageBox(std::function<juce::Component*()> associatedComponent);

  private:
    std::function<bool()> isLivePlaying;
    Confirmer confirmer;
    bool confirming = false;
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};

} // namespace quenlark::lumatrope
