#pragma once

#include "app/installer/InstallerComponent.h"
#include "app/installer/LoopingVideoComponent.h"
#include "ui/kit/widgets/Buttons.h"
#include "ui/kit/widgets/Label.h"

#include <filesystem>
#include <memory>

namespace quenlark::foundation {

// A page with the look-and-feel's logo, a title, a message and one button.
class InstallerIconComponent : public InstallerComponent {
  public:
    InstallerIconComponent(const juce::String& titleText, const juce::String& messageText,
                           const juce::String& buttonText);

    void resized() override;
    void paint(juce::Graphics& g) override;

  protected:
    Label title;
    Label message;
    TextButton button;

  private:
    juce::Rectangle<float> logoArea;
};

// A page with one large message.
class InstallerTextComponent : public InstallerComponent {
  public:
    explicit InstallerTextComponent(const juce::String& messageText);
    void resized() override;

  protected:
    Label message;
};

// A page with a message above a video that plays in a loop while the page shows.
class InstallerVideoComponent : public InstallerComponent {
  public:
    InstallerVideoComponent(const juce::String& messageText, std::filesystem::path videoFile);
    void resized() override;
    // Starts the video.
    void pageShown() override;
    // Stops the video and lets its file go.
    void stopWaiting() override;

  protected:
    Label message;
    LoopingVideoComponent video;
    std::filesystem::path videoPath;
};

// A page that shows what it does and a busy bar while it does it. Once shown, it moves on
// after 1300 ms; if the page shows and a Live runs, its action runs at once.
class InstallerActionComponent : public InstallerComponent {
  public:
    static constexpr int moveOnDelay = 1300;

    explicit InstallerActionComponent(const juce::String& titleText);
    void resized() override;
    void pageShown() override;

  protected:
    // Whether the action runs only while a Live runs.
    virtual bool needsLive() const { return true; }
    virtual void performAction() = 0;

    Label title;

  private:
    double progress = -1.0;
    juce::ProgressBar progressBar{progress};
};

// A page that asks a question: a title, a message, an image, the question and the buttons
// "Yes" and "No".
class InstallerYesNoComponent : public InstallerComponent {
  public:
    InstallerYesNoComponent(const juce::String& titleText, const juce::String& messageText,
                            const juce::Image& picture, const juce::String& questionText);
    void resized() override;
    void paint(juce::Graphics& g) override;

    // The user's answer; moves on to the next needed page.
    virtual void answer(bool yes);

  protected:
    Label title;
    Label message;
    Label question;
    TextButton yesButton;
    TextButton noButton;

  private:
    juce::Image image;
    juce::Rectangle<int> imageArea;
};

} // namespace quenlark::foundation
