#pragma once

#include "app/preferences/PreferencesPages.h"

#include <memory>

namespace quenlark::lumatrope {

// The application's "Settings" window, built hidden once the settings are registered: every
// control shows its setting at once and writes it back when edited.
class Preferences : public foundation::PreferencesWindow {
  public:
    explicit Preferences(ApplicationController& controller);
    ~Preferences() override;

    VideoPreferences& getVideoPage() { return *videoPage; }
    GeneralPreferences& getGeneralPage() { return *generalPage; }

  private:
    std::unique_ptr<VideoPreferences> videoPage;
    std::unique_ptr<GeneralPreferences> generalPage;
};

} // namespace quenlark::lumatrope
