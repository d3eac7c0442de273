/*
 * Opens a frame source over the buffer's first pending run, with frame numbers turned into media
 * time units. Each decoded frame is handed back to the buffer. extendRun moves the source's end
 * out as adjacent frames become wanted. step reads frames until the budget shared by all buffers
 * in this render frame is spent.
 */
#include "plugins/simpler/textures/TextureLoader.h"

#include "plugins/simpler/textures/SimplerTextureBuffer.h"

#include "foundation/util/TimeSource.h"
#include "platform/media/MediaFile.h"

#include <stdexcept>

namespace quenlark::lumatrope {

namespace {

constexpr double decodeBudgetSeconds = 0.008;
// Frame 30 at 30 fps gives 1 second of media units. Callers pass run.second + 1, so a run {0, 29}
// at 30 fps ends at 1 second.
std::int64_t runTime(int frame, float fps) {
    return static_cast<std::int64_t>(static_cast<double>(static_cast<float>(frame) / fps) *
                                     static_cast<double>(platform::media::mediaTimeUnitsPerSecond));
}

} // namespace

TextureLoader::TextureLoader(SimplerTextureBuffer& textureBuffer, const SimplerFrameSourceMaker& makeSource)
    : buffer(textureBuffer) {
    const auto& asset = *buffer.getAsset();
    if (!asset.isValid())
        throw std::runtime_error("Cannot create a texture loaded for an asset that did not finish loading");
    fps = asset.getFps();
    run = buffer.firstPendingRun();
    source = makeSource(asset.getPath(), runTime(run.first, fps), runTime(run.second + 1, fps));
    source->uploadInto(buffer.getPlanePool());
}

void TextureLoader::extendRun() {
    const int last = buffer.lastPendingAfter(run.second);
    if (last == run.second)
        return;
    run.second = last;
    source->extendRun(runTime(run.second + 1, fps));
}

void TextureLoader::step() {
    // The check comes before each read. A buffer stepped after others used up the 8 ms reads
    // nothing this frame, and one read may run past the budget.
    while (foundation::currentTimeSeconds() - SimplerTextureBuffer::getFrameStamp() <= decodeBudgetSeconds &&
           !source->isAtEndOfStream()) {
        float time = 0.0f;
        auto texture = source->readFrame(time);
        buffer.deliverFrame(time, std::move(texture));
    }
}

} // namespace quenlark::lumatrope
