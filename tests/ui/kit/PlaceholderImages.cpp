// Draws the kit's placeholder images and writes them as PNG files into a folder:
//   ui_placeholder_images FOLDER
// The images are our own stand-ins: a logo, a trash can and a pair of swap arrows, drawn in
// white (the look-and-feel recolours icons) or in colour (the logo).

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>

namespace {

// Any earlier file is deleted first because FileOutputStream appends to an existing file. Returns
// false if the stream can't be opened or the PNG can't be written.
bool writePng(const juce::Image& image, const juce::File& file) {
    file.deleteFile();
    juce::FileOutputStream stream(file);
    juce::PNGImageFormat png;
    return stream.openedOk() && png.writeImageToStream(image, stream);
}

// A ring of radius 92 and 18 thick around the centre, twelve dots on a circle of radius 60 and a
// centre disc 34 across, all filled with the one gradient set at the start.
juce::Image drawLogo() {
    juce::Image image(juce::Image::ARGB, 480, 240, true);
    juce::Graphics g(image);
    const juce::Point<float> centre(240.0f, 120.0f);
    juce::ColourGradient gradient(juce::Colour(251, 178, 0), 140.0f, 20.0f, juce::Colour(235, 60, 120),
                                  340.0f, 220.0f, false);
    g.setGradientFill(gradient);
    juce::Path ring;
    ring.addCentredArc(centre.x, centre.y, 92.0f, 92.0f, 0.0f, 0.0f, juce::MathConstants<float>::twoPi, true);
    g.strokePath(ring, juce::PathStrokeType(18.0f));
    // Twelve frames around the drum, growing as they turn.
    for (int frame = 0; frame < 12; ++frame) {
        // Dot k sits at k/12 of a turn and is 8 + 1.5k across, so the dots grow from 8 to 24.5.
        const float angle = juce::MathConstants<float>::twoPi * static_cast<float>(frame) / 12.0f;
        const float size = 8.0f + static_cast<float>(frame) * 1.5f;
        const auto at = centre.getPointOnCircumference(60.0f, angle);
        g.fillEllipse(juce::Rectangle<float>(size, size).withCentre(at));
    }
    g.fillEllipse(juce::Rectangle<float>(34.0f, 34.0f).withCentre(centre));
    return image;
}

// A lid and a handle above a rounded body. The three slots lie inside the body, and with non-zero
// winding turned off the overlap is left unfilled, so they show as holes.
juce::Image drawTrashCan() {
    juce::Image image(juce::Image::ARGB, 64, 64, true);
    juce::Graphics g(image);
    g.setColour(juce::Colours::white);
    g.fillRoundedRectangle(10.0f, 12.0f, 44.0f, 6.0f, 2.0f);
    g.fillRoundedRectangle(24.0f, 6.0f, 16.0f, 6.0f, 2.0f);
    juce::Path can;
    can.addRoundedRectangle(14.0f, 21.0f, 36.0f, 38.0f, 4.0f);
    for (float x : {22.0f, 30.0f, 38.0f})
        can.addRectangle(x, 27.0f, 4.0f, 26.0f);
    can.setUsingNonZeroWinding(false);
    g.fillPath(can);
    return image;
}

juce::Image drawSwapArrows() {
    juce::Image image(juce::Image::ARGB, 64, 64, true);
    juce::Graphics g(image);
    g.setColour(juce::Colours::white);
    juce::Path arrows;
    arrows.addArrow({8.0f, 22.0f, 56.0f, 22.0f}, 6.0f, 20.0f, 16.0f);
    arrows.addArrow({56.0f, 42.0f, 8.0f, 42.0f}, 6.0f, 20.0f, 16.0f);
    g.fillPath(arrows);
    return image;
}

} // namespace

// Exits with 2 on a wrong argument count, 1 if any image can't be written, and 0 otherwise.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "Usage: ui_placeholder_images FOLDER\n");
        return 2;
    }
    // JUCE's GUI support stays initialised for the whole of main, so the drawing and PNG writing
    // run with it set up.
    const juce::ScopedJuceInitialiser_GUI juce;
    const juce::File folder = juce::File::getCurrentWorkingDirectory().getChildFile(argv[1]);
    folder.createDirectory();
    // && stops at the first failed write, so the images after it are not written.
    const bool written = writePng(drawLogo(), folder.getChildFile("LogoColored.png")) &&
                         writePng(drawTrashCan(), folder.getChildFile("trash-icon.png")) &&
                         writePng(drawSwapArrows(), folder.getChildFile("switchArrows.png"));
    if (!written) {
        std::fprintf(stderr, "Could not write the images into %s\n", folder.getFullPathName().toRawUTF8());
        return 1;
    }
    return 0;
}
