/*
 * Resolves each IMPORTED entry of a shader against the folder of its fragment file and keeps only
 * image files that stay inside that folder. It decodes those files into ARGB images keyed by
 * sampler name. A refused or undecodable file produces a console warning and is left out, so the
 * returned map can hold fewer entries than metaData.imports.
 */
#include "plugins/isf/effect/IsfImports.h"

#include "foundation/diagnostics/Console.h"
#include "media/assets/MediaFileTypes.h"

#include <algorithm>
#include <filesystem>

using quenlark::foundation::Console;
using quenlark::foundation::ConsoleMessage;

namespace fs = std::filesystem;

namespace {

// True when `file` resolves (following links and "..") to a place below `folder`.
bool staysInside(const fs::path& folder, const fs::path& file) {
    // Errors are ignored; weakly_canonical resolves the existing prefix of a path through links
    // and normalizes the rest.
    std::error_code ignored;
    const fs::path base = fs::weakly_canonical(folder, ignored);
    const fs::path resolved = fs::weakly_canonical(file, ignored);
    // The file is inside only when every element of base matches and the resolved path differs
    // from base, so the folder itself is refused. For example, folder /a/b and file /a/b/../c
    // resolve to /a/b and /a/c, mismatch stops at b against c, and the file is refused.
    const auto [baseEnd, unused] = std::mismatch(base.begin(), base.end(), resolved.begin(), resolved.end());
    return baseEnd == base.end() && resolved != base;
}

void warn(const std::string& text) {
    Console::write(ConsoleMessage(1, text));
}

// The image as ARGB, or an invalid image when nothing usable was decoded.
juce::Image decodeAsArgb(const fs::path& file) {
    const juce::Image decoded = juce::ImageFileFormat::loadFrom(juce::File(file.string()));
    // A single-channel image is rejected like a failed decode, so the caller warns about it.
    if (!decoded.isValid() || decoded.getFormat() == juce::Image::SingleChannel)
        return {};
    return decoded.getFormat() == juce::Image::ARGB ? decoded : decoded.convertedToFormat(juce::Image::ARGB);
}

} // namespace

IsfImportImages loadIsfImportImages(const IsfMetaData& metaData, const std::string& fragmentPath) {
    IsfImportImages images;
    std::error_code ignored;
    // A relative fragment path is made absolute against the current working directory before its
    // folder is taken.
    const fs::path folder = fs::absolute(fragmentPath, ignored).parent_path();
    for (const auto& import : metaData.imports) {
        const fs::path file = folder / import->path.toString();
        if (!quenlark::lumatrope::isImageFile(file.string()))
            continue;
        if (!staysInside(folder, file)) {
            warn("Refused ISF import image outside the shader's folder: " + file.string());
            continue;
        }
        const juce::Image image = decodeAsArgb(file);
        if (!image.isValid()) {
            warn("Could not load ISF import image " + file.string());
            continue;
        }
        // A later import with the same name overwrites an earlier one.
        images[import->name] = image;
    }
    return images;
}
