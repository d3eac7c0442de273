#pragma once

#include "foundation/util/Symbol.h"
#include "plugins/isf/metadata/IsfMetaData.h"

#include <juce_graphics/juce_graphics.h>

#include <string>
#include <unordered_map>

// The decoded images of a shader's IMPORTED entries, by sampler name, as ARGB images.
using IsfImportImages = std::unordered_map<quenlark::foundation::Symbol, juce::Image>;

// Decodes the IMPORTED images of a shader whose fragment file is `fragmentPath`. A PATH is
// taken from the fragment file's folder and must stay inside it (sub-folders are fine); a
// path leading elsewhere is refused with a console warning. JPEG and PNG files are decoded
// and converted to ARGB; an image that cannot be decoded is left out with the warning
// "Could not load ISF import image <path>". Other file types are skipped silently.
IsfImportImages loadIsfImportImages(const IsfMetaData& metaData, const std::string& fragmentPath);
