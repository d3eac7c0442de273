/*
 * Maps a Live version and edition to the demo set's file name, rejecting versions older than
 * 11.0.0 before the edition is looked at, so an old Suite still throws.
 */
#include "app/installer/DemoSetName.h"

#include "foundation/util/Versions.h"

#include <stdexcept>

namespace quenlark::lumatrope {

std::string getDemoSetFileName(const std::string& liveVersion, const std::string& liveEdition) {
    if (!foundation::isVersionAtLeast("11.0.0", liveVersion))
        throw std::runtime_error("Incompatible Live version");
    if (liveEdition == "Beta" || liveEdition == "Suite" || liveEdition == "Trial")
        return "Lumatrope Demo.als";
    return "Lumatrope Intro Demo.als";
}

} // namespace quenlark::lumatrope
