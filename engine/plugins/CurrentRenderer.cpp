/*
 * Looks up the renderer singleton and turns its absence into an exception instead of a null
 * reference.
 */
#include "engine/plugins/CurrentRenderer.h"

#include <stdexcept>

quenlark::lumatrope::Renderer& currentRenderer() {
    auto* renderer = quenlark::lumatrope::Renderer::getInstance();
    if (renderer == nullptr)
        throw std::runtime_error("no renderer exists yet");
    return *renderer;
}
