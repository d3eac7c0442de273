#include "plugins/simpler/textures/SimplerTextureBuffer.h"

#include "plugins/simpler/textures/SimplerFrameReader.h"

#include "foundation/diagnostics/Console.h"
#include "foundation/util/TimeSource.h"

namespace quenlark::lumatrope {

namespace {

std::map<std::string, std::weak_ptr<SimplerTextureBuffer>>& registry() {
    static std::map<std::string, std::weak_ptr<SimplerTextureBuffer>> buffers;
    return buffers;
}

double frameStamp = 0.0;

SimplerFrameSourceMaker& frameSourceMaker() {
    static SimplerFrameSourceMaker maker = [](const std::string& path, std::int64_t start, std::int64_t end) {
        return std::make_unique<SimplerFrameReader>(path, start, end);
    };
    return maker;
}

} // namespace

SimplerTextureBuffer::SimplerTextureBuffer(std::shared_ptr<SimplerAsset> bufferAsset)
    : asset(std::move(bufferAsset)) {}

std::shared_ptr<SimplerTextureBuffer>
SimplerTextureBuffer::getOrCreate(const std::shared_ptr<SimplerAsset>& asset) {
    auto& entry = registry()[asset->getPath()];
    if (auto live = entry.lock())
        return live;
    auto made = std::make_shared<SimplerTextureBuffer>(asset);
    entry = made;
    return made;
}

void SimplerTextureBuffer::updateAll() {
    frameStamp = foundation::currentTimeSeconds();
    for (auto& [path, entry] : registry()) {
        if (auto buffer = entry.lock())
            buffer->ensureTextures();
    }
}

double SimplerTextureBuffer::getFrameStamp() {
    return frameStamp;
}

SimplerFrameSourceMaker SimplerTextureBuffer::setFrameSourceMaker(SimplerFrameSourceMaker maker) {
    return std::exchange(frameSourceMaker(), std::move(maker));
}

std::shared_ptr<SimplerTexture> SimplerTextureBuffer::getTexture(int frame) {
    auto& entry = textures[frame];
    if (auto live = entry.lock())
        return live;
    auto made = std::make_shared<SimplerTexture>();
    entry = made;
    return made;
}

bool SimplerTextureBuffer::needsUpload(const std::weak_ptr<SimplerTexture>& entry) {
    const auto live = entry.lock();
    return live && !live->texture;
}

bool SimplerTextureBuffer::hasPendingFrames() const {
    for (const auto& [frame, entry] : textures) {
        if (needsUpload(entry))
            return true;
    }
    return false;
}

std::pair<int, int> SimplerTextureBuffer::firstPendingRun() const {
    std::pair<int, int> run{-1, -1};
    for (const auto& [frame, entry] : textures) {
        if (!needsUpload(entry))
            continue;
        if (run.first < 0)
            run = {frame, frame};
        else if (frame == run.second + 1)
            run.second = frame;
        else
            break;
    }
    return run;
}

SimplerTextureBuffer::PendingState SimplerTextureBuffer::pendingState() const {
    std::size_t count = 0;
    for (const auto& [frame, entry] : textures)
        count += needsUpload(entry) ? 1 : 0;
    return {count, firstPendingRun()};
}

bool SimplerTextureBuffer::needsNewLoader() {
    if (!loader || loader->isDone())
        return true;
    if (!loader->isAtEndOfStream())
        return false;
    // Frames the file never delivers (a region past its last frame) would have the loader
    // read on at the end of the stream every frame: it waits there until the wanted frames
    // change.
    const auto now = pendingState();
    if (!pendingAtEnd)
        pendingAtEnd = now;
    return *pendingAtEnd != now;
}

void SimplerTextureBuffer::ensureTextures() {
    if (!hasPendingFrames()) {
        loader.reset();
        return;
    }
    if (!asset->isValid())
        return;
    if (!needsNewLoader()) {
        loader->step();
        return;
    }
    try {
        loader = std::make_unique<TextureLoader>(*this, frameSourceMaker());
        pendingAtEnd.reset();
    } catch (const std::exception&) {
        foundation::Console::write(foundation::ConsoleMessage(
            2, "EnsureTextures: could not create TextureLoader for path " + asset->getPath()));
    }
}

} // namespace quenlark::lumatrope
