/*
 * Finds the source resources folder and writes components or images as PNG snapshots into the
 * snapshot folder, both paths coming from build-time macros. A failed write returns an empty File,
 * so callers checking existsAsFile get false.
 */
#include "tests/ui/kit/support/Snapshot.h"

namespace quenlark::foundation::testing {

juce::File sourceResourcesFolder() {
    return juce::File(LUMATROPE_SOURCE_DIR).getChildFile("resources");
}

juce::File writeSnapshot(juce::Component& component, const juce::String& name) {
    return writeSnapshot(component.createComponentSnapshot(component.getLocalBounds()), name);
}

juce::File writeSnapshot(const juce::Image& image, const juce::String& name) {
    const juce::File folder(LUMATROPE_UI_SNAPSHOT_DIR);
    folder.createDirectory();
    const auto file = folder.getChildFile(name + ".png");
    // Deleted first, since FileOutputStream would otherwise append to an older snapshot.
    file.deleteFile();
    juce::FileOutputStream stream(file);
    juce::PNGImageFormat png;
    if (!stream.openedOk() || !png.writeImageToStream(image, stream))
        return {};
    return file;
}

} // namespace quenlark::foundation::testing
