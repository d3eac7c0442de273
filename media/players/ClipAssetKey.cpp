/*
 * Copies five of the clip's values into the key in order: path, start marker, looping flag, loop
 * start and loop end.
 */
#include "media/players/ClipAssetKey.h"

namespace quenlark::lumatrope {

AssetKey clipAssetKey(const foundation::live::Clip& clip) {
    return {clip.getFilePath(), clip.getStartMarkerInFile(), clip.getLooping(), clip.getLoopStartInFile(),
            clip.getLoopEndInFile()};
}

} // namespace quenlark::lumatrope
