// Writes a picture of each installer page, as the window shows it, into the folder given:
// "installer_snapshots <folder>". Runs against a made-up Live in a temporary folder.

#include "app/installer/ApplicationInstallerDelegate.h"
#include "app/installer/Installer.h"
#include "foundation/util/PathConversion.h"
#include "tests/foundation/livesetup/support/FakeLiveSetup.h"
#include "ui/kit/lookandfeel/LumatropeLookAndFeel.h"
#include "ui/windows/DesktopAtoms.h"

#include <iostream>

namespace {

using namespace quenlark;

// The installer with its boxes written to the console instead.
class QuietInstaller : public lumatrope::Installer {
  public:
    using Installer::Installer;

  protected:
    // Warnings go to standard error instead of a modal box, so a warning cannot stop the run.
    void showWarning(const juce::String& title, const juce::String& text) override {
        std::cerr << title << ": " << text << "\n";
    }
};

void writePicture(juce::Component& window, const std::filesystem::path& file) {
    const auto picture = window.createComponentSnapshot(window.getLocalBounds());
    juce::FileOutputStream stream(juce::File(foundation::toJuceString(file)));
    // A juce::FileOutputStream on an existing file starts at its end. Rewinding and truncating
    // makes a rerun replace the old picture instead of appending to it.
    stream.setPosition(0);
    stream.truncate();
    juce::PNGImageFormat().writeImageToStream(picture, stream);
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc != 2) {
        std::cerr << "usage: installer_snapshots <folder>\n";
        return 2;
    }
    const std::filesystem::path output = argv[1];
    std::filesystem::create_directories(output);
    // The atoms are made before the JUCE GUI initialiser below starts.
    foundation::ensureDesktopAtoms();
    juce::ScopedJuceInitialiser_GUI juce;
    foundation::testing::FakeLiveSetup setup;
    // The real bundled resources and installer video replace the fake setup's, so the pages draw
    // with their actual images and video.
    std::filesystem::copy(LUMATROPE_SOURCE_RESOURCES, setup.resources(),
                          std::filesystem::copy_options::recursive |
                              std::filesystem::copy_options::overwrite_existing);
    std::filesystem::copy_file(LUMATROPE_INSTALLER_VIDEO,
                               setup.resources() / "ControlSurfaceInstallVideo.wmv",
                               std::filesystem::copy_options::overwrite_existing);

    lumatrope::ApplicationInstallerDelegate delegate([](const std::filesystem::path&) { return true; },
                                                     [](const std::string&, const std::string&) {});
    foundation::LumatropeLookAndFeel lookAndFeel(juce::File(foundation::toJuceString(setup.resources())));
    // Set as the default before the installer is built, and reset before lookAndFeel is destroyed
    // at the end of main.
    juce::LookAndFeel::setDefaultLookAndFeel(&lookAndFeel);
    QuietInstaller installer(
        delegate, lumatrope::InstallerSettings{"Lumatrope", "Lumatrope 2.1", [] { return false; }});
    // Stopping the start-up watch keeps any search or automatic page change from running between
    // pictures.
    installer.stopTimer();
    for (int page = 0; page < int(installer.getPages().size()); ++page) {
        installer.showFrom(page);
        // Stopping the scheduled move keeps an action page from advancing on its own before its
        // picture is taken.
        installer.getScheduledMove().stopTimer();
        // A child with the id "video" has its timer fired five times, moving it on by hand before
        // the picture.
        if (auto* video = installer.getCurrentPage()->findChildWithID("video"))
            for (int frame = 0; frame < 5; ++frame)
                dynamic_cast<juce::Timer*>(video)->timerCallback();
        // Finishing all animations and forcing full opacity captures the page at rest rather than
        // mid-fade.
        juce::Desktop::getInstance().getAnimator().cancelAllAnimations(true);
        installer.getCurrentPage()->setAlpha(1.0f);
        // Files are numbered from 1, so page index 0 becomes page-1.png.
        writePicture(installer, output / ("page-" + std::to_string(page + 1) + ".png"));
    }
    installer.stop();
    juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
    std::cout << "wrote " << installer.getPages().size() << " pages to " << output << "\n";
    return 0;
}
