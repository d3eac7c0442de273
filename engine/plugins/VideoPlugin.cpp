/*
 * Keeps two frame buffers shared by every plug-in alive through a count tied to plug-in
 * construction and destruction, and maps each plug-in's sidechain inputs to this frame's tap
 * buffers. The count and both buffers live in one function-local static, so every plug-in sees the
 * same set. The first constructor makes both buffers at 10 x 10, updatePlaceholderTextures
 * replaces them once the real render size is known, and the last destructor drops them.
 */
#include "engine/plugins/VideoPlugin.h"

#include "engine/plugins/EngineFbo.h"

#include <cstdint>

using quenlark::lumatrope::Fbo;

namespace {

constexpr glm::ivec2 initialSize{10, 10};

// What every plug-in shares; the buffers exist exactly while `instances` is above 0.
struct SharedBuffers {
    // Each constructor adds one and each destructor removes one, so this equals the number of live
    // plug-ins.
    std::int64_t instances = 0;
    std::shared_ptr<Fbo> placeholder;
    std::shared_ptr<Fbo> black;
};

SharedBuffers& shared() {
    static SharedBuffers buffers;
    return buffers;
}

// A new frame buffer is opaque black, which the placeholder keeps.
std::shared_ptr<Fbo> makeOpaqueBlack(glm::ivec2 size) {
    return makeEngineFbo(size, false);
}

std::shared_ptr<Fbo> makeTransparentBlack(glm::ivec2 size) {
    auto fbo = makeEngineFbo(size, false);
    // The clear is what makes this buffer transparent; without it, it would match the opaque
    // placeholder.
    fbo->clear();
    return fbo;
}

} // namespace

VideoPlugin::VideoPlugin(const DevicePointer& pluginDevice) : Plugin(pluginDevice) {
    auto& buffers = shared();
    if (buffers.instances == 0) {
        buffers.placeholder = makeOpaqueBlack(initialSize);
        buffers.black = makeTransparentBlack(initialSize);
    }
    ++buffers.instances;
}

VideoPlugin::~VideoPlugin() {
    auto& buffers = shared();
    if (--buffers.instances == 0) {
        buffers.placeholder.reset();
        buffers.black.reset();
    }
}

std::shared_ptr<Fbo> VideoPlugin::getPlaceholderTexture() {
    return shared().placeholder;
}

std::shared_ptr<Fbo> VideoPlugin::getBlackTexture() {
    return shared().black;
}

void VideoPlugin::updatePlaceholderTextures(glm::ivec2 renderSize) {
    auto& buffers = shared();
    // The null check means nothing is made while no plug-in exists. Remaking swaps the shared
    // pointer, so anyone holding the old buffer keeps it at the old size.
    if (buffers.placeholder && quenlark::lumatrope::needsResize(buffers.placeholder, renderSize))
        buffers.placeholder = makeOpaqueBlack(renderSize);
    if (buffers.black && quenlark::lumatrope::needsResize(buffers.black, renderSize))
        buffers.black = makeTransparentBlack(renderSize);
}

SidechainTextures VideoPlugin::getSidechainTextures(const TapBuffers& taps) const {
    SidechainTextures textures;
    for (const auto& [input, key] : getSidechains()) {
        const auto tap = taps.find(key);
        // An input whose tap is absent still gets an entry with a null buffer, so every input name
        // of the plug-in is present in the result.
        textures.emplace(input, tap == taps.end() ? nullptr : tap->second);
    }
    return textures;
}
