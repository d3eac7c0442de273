#include "app/preferences/Preferences.h"

#include "ui/kit/lookandfeel/BaseLookAndFeel.h"

namespace quenlark::lumatrope {

Preferences::Preferences(ApplicationController& controller)
    : videoPage(std::make_unique<VideoPreferences>(controller)),
      generalPage(std::make_unique<GeneralPreferences>(controller)) {
    getTabs().addPage(*videoPage, foundation::BaseLookAndFeel::getBackgroundColour());
    getTabs().addPage(*generalPage, foundation::BaseLookAndFeel::getBackgroundColour());
    centreWithSize(450, 520);
    setAlwaysOnTop(true);
}

// The tabs show the pages without owning them: they let go before the pages go.
Preferences::~Preferences() {
    getTabs().clearTabs();
}

} // namespace quenlark::lumatrope
