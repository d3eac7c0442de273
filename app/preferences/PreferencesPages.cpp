/*
 * Lays out the two settings pages. Each page builds its groups from the controller, draws an
 * accent bar along its top edge and, on resize, stacks its groups down the remaining area in
 * proportion to fixed shares. pageArea gives both pages the same top and side margins, and each
 * page picks its own bottom margin.
 */
#include "app/preferences/PreferencesPages.h"

#include <initializer_list>
#include <utility>

namespace quenlark::lumatrope {

namespace {

constexpr int accentBarHeight = 2;
constexpr int topMargin = 22;
constexpr int sideMargin = 25;

// Stacks the groups from the top of the area, each as high as its share of the area.
void stack(juce::Rectangle<int> area, std::initializer_list<std::pair<juce::Component*, float>> shares,
           float emptyShare = 0.0f) {
    // emptyShare counts toward the total but goes to no group, leaving that part of the area empty
    // at the bottom.
    float total = emptyShare;
    for (const auto& share : shares)
        total += share.second;
    const float height = static_cast<float>(area.getHeight());
    float top = static_cast<float>(area.getY());
    for (const auto& [component, share] : shares) {
        // Boundaries are rounded rather than heights, so the rounded heights always add up with no
        // gaps or overlaps between groups.
        const float bottom = top + height * share / total;
        component->setBounds(area.getX(), juce::roundToInt(top), area.getWidth(),
                             juce::roundToInt(bottom) - juce::roundToInt(top));
        top = bottom;
    }
}

// Clears the accent bar plus a 22-pixel top margin, 25 pixels at each side, and the given bottom
// margin.
juce::Rectangle<int> pageArea(juce::Rectangle<int> bounds, int bottomMargin) {
    return bounds.withTrimmedTop(accentBarHeight + topMargin)
        .reduced(sideMargin, 0)
        .withTrimmedBottom(bottomMargin);
}

} // namespace

VideoPreferences::VideoPreferences(ApplicationController& controller)
    : networkGroup(controller), outputGroup(controller), renderGroup(controller), syphonGroup(controller) {
    for (juce::Component* child : std::initializer_list<juce::Component*>{
             &accentBar, &outputGroup, &renderGroup, &syphonGroup, &networkGroup})
        addAndMakeVisible(child);
}

void VideoPreferences::resized() {
    accentBar.setBounds(getLocalBounds().removeFromTop(accentBarHeight));
    // Shares 1 + 1 + 0.7 + 0.7 make 3.4, so with 340 pixels the groups get 100, 100, 70 and 70.
    stack(pageArea(getLocalBounds(), 18),
          {{&outputGroup, 1.0f}, {&renderGroup, 1.0f}, {&syphonGroup, 0.7f}, {&networkGroup, 0.7f}});
}

GeneralPreferences::GeneralPreferences(ApplicationController& controller)
    : statusGroup(controller), updatesGroup(controller), usageDataGroup(controller) {
    for (juce::Component* child :
         std::initializer_list<juce::Component*>{&accentBar, &statusGroup, &updatesGroup, &usageDataGroup})
        addAndMakeVisible(child);
}

void GeneralPreferences::resized() {
    accentBar.setBounds(getLocalBounds().removeFromTop(accentBarHeight));
    // Shares 3 × 0.325 + 0.8 = 1.775; the three groups take about 55% of the height and the rest
    // stays empty below them.
    stack(pageArea(getLocalBounds(), 8),
          {{&statusGroup, 0.325f}, {&updatesGroup, 0.325f}, {&usageDataGroup, 0.325f}}, 0.8f);
}

} // namespace quenlark::lumatrope
