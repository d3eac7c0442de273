/*
 * Pixel arithmetic shared by the settings groups: groupContent trims a group to the space below
 * its title, twoColumns and split cut an area side by side, and rowOf picks fixed-height rows down
 * a column.
 */
#include "app/preferences/GroupLayout.h"

#include <cmath>

namespace quenlark::lumatrope::layout {

namespace {
constexpr int titleHeight = 25;
constexpr int bottomMargin = 30;
constexpr int rowMargin = 3;
constexpr int columnMargin = 10;
} // namespace

Area groupContent(const juce::GroupComponent& group) {
    return group.getLocalBounds().withTrimmedTop(titleHeight).withTrimmedBottom(bottomMargin);
}

Area rowOf(Area column, int index) {
    // Rows are spaced rowHeight plus both margins apart, 28 pixels, so row 2 starts 3 + 56 = 59
    // pixels below the column's top.
    return {column.getX(), column.getY() + rowMargin + index * (rowHeight + 2 * rowMargin), column.getWidth(),
            rowHeight};
}

std::pair<Area, Area> split(Area area, float left, float right, int gap) {
    const int available = std::max(0, area.getWidth() - gap);
    // For a 200-pixel area with a 20-pixel gap at 1 : 1, 180 pixels are shared: the left gets 90
    // and the right keeps the remaining 90.
    const int leftWidth = static_cast<int>(std::round(static_cast<float>(available) * left / (left + right)));
    auto leftArea = area.removeFromLeft(leftWidth);
    area.removeFromLeft(gap);
    return {leftArea, area};
}

std::pair<Area, Area> twoColumns(Area area) {
    return split(area, 1.0f, 1.0f, 2 * columnMargin);
}

} // namespace quenlark::lumatrope::layout
