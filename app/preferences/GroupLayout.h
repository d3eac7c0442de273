#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <utility>

namespace quenlark::lumatrope::layout {

using Area = juce::Rectangle<int>;

// Every control row of the settings groups is this high.
inline constexpr int rowHeight = 22;

// The part of a group below its title and above its bottom margin.
Area groupContent(const juce::GroupComponent& group);

// The row with that index in a column whose rows have 3-pixel margins above and below.
Area rowOf(Area column, int index);

// Two side-by-side parts of an area in the ratio left : right, with `gap` pixels between.
std::pair<Area, Area> split(Area area, float left, float right, int gap = 0);

// Two equal columns with 10-pixel margins on their facing sides.
std::pair<Area, Area> twoColumns(Area area);

} // namespace quenlark::lumatrope::layout
