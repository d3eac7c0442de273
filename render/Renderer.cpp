/*
 * Keeps the current renderer in one pointer: each construction overwrites it, and only the current
 * renderer's destruction clears it.
 */
#include "render/Renderer.h"

namespace quenlark::lumatrope {

namespace {

Renderer* currentRenderer = nullptr;

} // namespace

Renderer* Renderer::getInstance() {
    return currentRenderer;
}

Renderer::Renderer() {
    currentRenderer = this;
}

Renderer::~Renderer() {
    if (currentRenderer == this)
        currentRenderer = nullptr;
}

} // namespace quenlark::lumatrope
