/*
 * Decodes one run of a video file on demand: each readFrame call pulls the next sample, records
 * its time, updates the done and end-of-stream flags, and uploads its planes, either into the
 * given pool or into a new texture.
 */
#include "plugins/simpler/textures/SimplerFrameReader.h"

#include "media/convert/Nv12Texture.h"
#include "media/convert/Nv12TexturePool.h"

#include <algorithm>
#include <stdexcept>

namespace quenlark::lumatrope {

namespace media = platform::media;

SimplerFrameReader::SimplerFrameReader(const std::string& path, std::int64_t runStart, std::int64_t runEnd)
    : start(runStart), end(runEnd) {
    auto opened = media::VideoDecoder::open(path);
    if (opened.status != media::OpenStatus::Opened)
        throw std::runtime_error("Cannot decode " + path);
    decoder = std::move(opened.decoder);
    // The frame covering `start` comes first, as when every frame before it were read and
    // skipped, without decoding the file from its beginning.
    if (start > 0)
        decoder->seek(start);
}

void SimplerFrameReader::extendRun(std::int64_t runEnd) {
    end = std::max(end, runEnd);
    // Recomputed so that a reader done at the old end reads on: with end 100 and a frame at 150
    // read, it reads on once the end moves to 200.
    done = end < lastTime;
}

std::shared_ptr<Texture> SimplerFrameReader::readFrame(float& time) {
    const auto sample = decoder->readNext();
    if (!sample) {
        atEnd = true;
        return nullptr;
    }
    time = static_cast<float>(sample->time) / float(media::mediaTimeUnitsPerSecond);
    lastTime = sample->time;
    done = end < lastTime;
    // Frames decoded from the key frame that end before the run are dropped.
    if (sample->time + sample->duration < start)
        return nullptr;
    const auto& frame = sample->frame;
    if (planePool)
        return planePool->upload(frame.getData(), frame.getLength(), frame.getSize(), frame.getPitch());
    return Nv12Texture::upload(frame.getData(), frame.getLength(), frame.getSize(), frame.getPitch());
}

} // namespace quenlark::lumatrope
