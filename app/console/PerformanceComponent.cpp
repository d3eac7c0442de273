/*
 * Shows three frame-timing figures as name and value label pairs in a two-column grid, refreshing
 * the values whenever an observed figure changes. The figures are held by value and observed from
 * construction to destruction. Values read "-" until a real interval has been measured.
 */
#include "app/console/PerformanceComponent.h"

#include <limits>

namespace quenlark::lumatrope {

namespace {

constexpr float rowGap = 3.0f;

// A shortest time still at float max, or a longest time of 0, means nothing has been measured;
// both must have moved for the figures to be shown.
bool hasMeasuredInterval(float shortest, float longest) {
    return longest > 0.0f && shortest < std::numeric_limits<float>::max();
}

// Converts seconds to milliseconds with two decimals: 0.0166 gives "16.60 ms".
juce::String milliseconds(float seconds) {
    return juce::String::formatted("%0.2f ms", static_cast<double>(seconds) * 1000.0);
}

} // namespace

PerformanceComponent::PerformanceComponent(PerformanceFigures performanceFigures)
    : figures(performanceFigures) {
    const std::pair<foundation::Label*, const char*> names[] = {{&averageName, "Average Frames Per Second"},
                                                                {&minimumName, "Minimum Frame Time"},
                                                                {&maximumName, "Maximum Frame Time"}};
    for (const auto& [label, text] : names) {
        label->setText(text, juce::dontSendNotification);
        addAndMakeVisible(*label);
    }
    // The values are right-aligned and stay blank until a figure first changes, since the
    // constructor does not call figuresChanged.
    for (auto* value : {&averageValue, &minimumValue, &maximumValue}) {
        value->setJustificationType(juce::Justification::centredRight);
        addAndMakeVisible(*value);
    }
    // All three figures share one handler that rewrites every value, so a change to any one
    // refreshes all of them.
    for (auto* value : {&figures.averageFps, &figures.minimumFrameTime, &figures.maximumFrameTime})
        value->addObserver(this, &PerformanceComponent::figuresChanged);
}

PerformanceComponent::~PerformanceComponent() {
    for (auto* value : {&figures.averageFps, &figures.minimumFrameTime, &figures.maximumFrameTime})
        value->removeObserver(this, &PerformanceComponent::figuresChanged);
}

void PerformanceComponent::figuresChanged(foundation::Observable*, foundation::ObservableEvent) {
    // Average FPS is shown only when the minimum and maximum pair has been measured, so all three
    // values switch between numbers and "-" together.
    const float shortest = figures.minimumFrameTime.value;
    const float longest = figures.maximumFrameTime.value;
    const bool measured = hasMeasuredInterval(shortest, longest);
    averageValue.setText(
        measured ? juce::String::formatted("%0.2f FPS", static_cast<double>(figures.averageFps.value))
                 : juce::String("-"),
        juce::dontSendNotification);
    minimumValue.setText(measured ? milliseconds(shortest) : juce::String("-"), juce::dontSendNotification);
    maximumValue.setText(measured ? milliseconds(longest) : juce::String("-"), juce::dontSendNotification);
}

void PerformanceComponent::resized() {
    juce::Grid grid;
    using Track = juce::Grid::TrackInfo;
    // Names get two thirds of the width and values one third. The three rows share the height
    // equally, with 3-pixel gaps.
    grid.templateColumns = {Track(juce::Grid::Fr(2)), Track(juce::Grid::Fr(1))};
    grid.templateRows = {Track(juce::Grid::Fr(1)), Track(juce::Grid::Fr(1)), Track(juce::Grid::Fr(1))};
    grid.rowGap = juce::Grid::Px(rowGap);
    grid.columnGap = juce::Grid::Px(rowGap);
    // Added as name then value for each row, matching the grid's row-by-row placement; any other
    // order would mix names and values across the columns.
    for (auto* label :
         {&averageName, &averageValue, &minimumName, &minimumValue, &maximumName, &maximumValue})
        grid.items.add(juce::GridItem(*label));
    grid.performLayout(getLocalBounds());
}

} // namespace quenlark::lumatrope
