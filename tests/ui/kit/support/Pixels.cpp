/*
 * Pixel probes for the kit tests: scanning a rectangle for pixels that match or differ from a
 * colour, counting separate inked runs across a band, and locating a child inside a picture of its
 * root, plus a GoogleTest printer for colours.
 */
#include "tests/ui/kit/support/Pixels.h"

namespace juce {
void PrintTo(const Colour& colour, std::ostream* stream) {
    *stream << "#" << colour.toString().toStdString();
}
} // namespace juce

namespace quenlark::foundation::testing {

// Scans row by row and stops at the first mismatch; an empty area returns false.
bool anyPixelDiffers(const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour) {
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (image.getPixelAt(x, y) != colour)
                return true;
    return false;
}

bool anyPixelIs(const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour) {
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (image.getPixelAt(x, y) == colour)
                return true;
    return false;
}

// blank starts at gap, so ink in the first column starts a run. With gap 2, the columns ink,
// blank, ink count as one run because one blank column is under the gap, while ink, blank, blank,
// ink count as two.
int textRunsIn(const juce::Image& image, juce::Rectangle<int> band, juce::Colour background, int gap) {
    int runs = 0, blank = gap;
    for (int x = band.getX(); x < band.getRight(); ++x) {
        bool ink = false;
        // A column counts as inked as soon as any pixel in the band differs, and the inner loop
        // stops there.
        for (int y = band.getY(); y < band.getBottom() && !ink; ++y)
            ink = image.getPixelAt(x, y) != background;
        if (ink && blank >= gap)
            ++runs;
        blank = ink ? 0 : blank + 1;
    }
    return runs;
}

// getLocalArea maps the child's bounds into root's coordinates through any number of parents in
// between.
juce::Rectangle<int> areaInPicture(const juce::Component& root, const juce::Component& part) {
    return root.getLocalArea(&part, part.getLocalBounds());
}

} // namespace quenlark::foundation::testing
