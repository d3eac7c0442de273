/*
 * Creates the engine's frame buffers through the renderer singleton. Float buffers use the
 * one-argument createFbo; 8-bit ones get an explicit clamped format.
 */
#include "engine/plugins/EngineFbo.h"

#include "render/Renderer.h"
#include "render/TextureFormat.h"

#include <stdexcept>

using quenlark::lumatrope::Renderer;
using quenlark::lumatrope::TextureFormat;
using quenlark::lumatrope::WrapMode;

std::shared_ptr<quenlark::lumatrope::Fbo> makeEngineFbo(glm::ivec2 size, bool float32) {
    Renderer* renderer = Renderer::getInstance();
    if (renderer == nullptr)
        throw std::runtime_error("no renderer exists yet");
    if (float32)
        return renderer->createFbo(size);
    // These are the same field values as engine8BitFormat, so keep the two in step when changing
    // either.
    return renderer->createFbo(size, TextureFormat{false, false, WrapMode::ClampToEdge, 1});
}
