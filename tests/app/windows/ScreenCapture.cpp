/*
 * Reads an area of the X server's root window into one client-side image, splits each pixel into
 * red, green and blue by that image's own channel masks, frees the image and writes the picture as
 * an RGB PNG.
 */
#include "tests/app/windows/ScreenCapture.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace quenlark::lumatrope::testing {

namespace {

// Shifts the masked bits down to bit zero: with mask 0xff0000 and pixel 0x336699 the result is
// 0x33; a channel wider than eight bits keeps only its low eight bits after the cast.
juce::uint8 channel(unsigned long pixel, unsigned long mask) {
    if (mask == 0)
        return 0;
    int shift = 0;
    while (((mask >> shift) & 1UL) == 0)
        ++shift;
    return static_cast<juce::uint8>((pixel & mask) >> shift);
}

} // namespace

bool saveScreenAsPng(const platform::gl::X11Display& x11, juce::Rectangle<int> area,
                     const std::filesystem::path& file) {
    Display* display = x11.get();
    XSync(display, False);
    XImage* shot = XGetImage(display, DefaultRootWindow(display), area.getX(), area.getY(),
                             static_cast<unsigned>(area.getWidth()), static_cast<unsigned>(area.getHeight()),
                             AllPlanes, ZPixmap);
    if (shot == nullptr)
        return false;
    juce::Image image(juce::Image::RGB, area.getWidth(), area.getHeight(), false);
    for (int y = 0; y < area.getHeight(); ++y)
        for (int x = 0; x < area.getWidth(); ++x) {
            const unsigned long pixel = XGetPixel(shot, x, y);
            image.setPixelAt(x, y,
                             juce::Colour(channel(pixel, shot->red_mask), channel(pixel, shot->green_mask),
                                          channel(pixel, shot->blue_mask)));
        }
    XDestroyImage(shot);
    juce::File output(file.string());
    // FileOutputStream writes at the end of an existing file, so an old file is deleted first.
    output.deleteFile();
    juce::FileOutputStream stream(output);
    return stream.openedOk() && juce::PNGImageFormat().writeImageToStream(image, stream);
}

} // namespace quenlark::lumatrope::testing
