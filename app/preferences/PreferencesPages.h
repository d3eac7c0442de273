#pragma once

#include "app/preferences/GeneralGroups.h"
#include "app/preferences/NetworkGroup.h"
#include "app/preferences/OutputGroup.h"
#include "app/preferences/PreferencesWindow.h"
#include "app/preferences/RenderGroup.h"
#include "app/preferences/SyphonGroup.h"
#include "ui/kit/widgets/AccentColourRect.h"

namespace quenlark::lumatrope {

// The "Video" tab: the output window, the render size, the shared outputs and the network.
class VideoPreferences : public foundation::PreferencesComponent {
  public:
    explicit VideoPreferences(ApplicationController& controller);

    juce::String getTabName() const override { return "Video"; }
    void resized() override;

    foundation::AccentColourRect accentBar;
    NetworkGroup networkGroup;
    OutputGroup outputGroup;
    RenderGroup renderGroup;
    SyphonGroup syphonGroup;
};

// The "General" tab: the title bar, updates and usage data.
class GeneralPreferences : public foundation::PreferencesComponent {
  public:
    explicit GeneralPreferences(ApplicationController& controller);

    juce::String getTabName() const override { return "General"; }
    void resized() override;

    foundation::AccentColourRect accentBar;
    StatusGroup statusGroup;
    UpdatesGroup updatesGroup;
    UsageDataGroup usageDataGroup;
};

} // namespace quenlark::lumatrope
