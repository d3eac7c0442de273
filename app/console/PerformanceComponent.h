#pragma once

#include "app/console/ControlComponent.h"
#include "foundation/observable/ObservableValue.h"
#include "ui/kit/widgets/Label.h"

namespace quenlark::lumatrope {

// The frame statistics the "Performance" panel shows, published every half second: the
// average frame rate and the shortest and longest frame times in seconds.
struct PerformanceFigures {
    foundation::ObservableValue<float>& averageFps;
    foundation::ObservableValue<float>& minimumFrameTime;
    foundation::ObservableValue<float>& maximumFrameTime;
};

// The "Performance" panel: the average frame rate ("%0.2f FPS") and the shortest and
// longest frame times ("%0.2f ms"). Until a frame interval has been measured (no longest
// time yet, or the shortest still the "none" marker), each value shows "-".
class PerformanceComponent : public foundation::ControlComponent {
  public:
    explicit PerformanceComponent(PerformanceFigures figures);
    ~PerformanceComponent() override;

    int getPreferredHeight() override { return 66; }
    juce::String getTitle() override { return "Performance"; }

    juce::String getAverageText() const { return averageValue.getText(); }
    juce::String getMinimumText() const { return minimumValue.getText(); }
    juce::String getMaximumText() const { return maximumValue.getText(); }

    void resized() override;
    void figuresChanged(foundation::Observable* source, foundation::ObservableEvent event);

  private:
    PerformanceFigures figures;
    foundation::Label averageName, averageValue, minimumName, minimumValue, maximumName, maximumValue;
};

} // namespace quenlark::lumatrope
