// Writes the generators' noise texture, "noise256.png", from the program's seeded noise:
//   noise_texture_writer <folder>
// The file in resources/ was written by this program; run it again after changing the seed.

#include "plugins/effects/generators/NoiseTexture.h"

#include <iostream>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: noise_texture_writer <folder>\n";
        return 2;
    }
    const juce::File file = juce::File(juce::String(argv[1])).getChildFile("noise256.png");
    file.deleteFile();
    juce::FileOutputStream stream(file);
    juce::PNGImageFormat png;
    if (!stream.openedOk() || !png.writeImageToStream(generateNoiseImage(), stream)) {
        std::cerr << "cannot write " << file.getFullPathName() << "\n";
        return 1;
    }
    std::cout << "wrote " << file.getFullPathName() << "\n";
    return 0;
}
