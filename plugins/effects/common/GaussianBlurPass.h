#pragma once

#include "render/Fbo.h"
#include "render/ShaderProcessor.h"

#include <cstdint>
#include <glm/vec2.hpp>
#include <memory>
#include <string>

// A wide, smooth blur built from pairs of seven-tap directional draws: each pair blurs
// along two perpendicular axes, every further pair turned by an eighth of a half turn
// and 1.843 times wider than the one before. Colour is weighted by alpha, so transparent
// pixels do not darken their neighbours. Works in two frame buffers of its own, at the
// source's size or a third of it.
class GaussianBlurPass {
  public:
    // More pairs than this would stall the frame (and 1.843^n overflows); more are clamped.
    static constexpr std::uint64_t maxPasses = 16;

    // With "GaussianBlurPass.frag".
    GaussianBlurPass();
    // With another directional draw taking the same uniforms.
    explicit GaussianBlurPass(const std::string& fragmentName);

    GaussianBlurPass(const GaussianBlurPass&) = delete;
    GaussianBlurPass& operator=(const GaussianBlurPass&) = delete;

    void setPasses(std::uint64_t count);
    // Extent per axis in equidistant units (2 spans the longer side of the image).
    void setSize(glm::vec2 extent) { size = extent; }
    void setSize(float extent) { size = glm::vec2(extent); }
    // Turn of the blur axes, radians.
    void setAngle(float radians) { angle = radians; }
    void setFloatBuffers(bool float32) { floatBuffers = float32; }
    void setFullResolution(bool full) { fullResolution = full; }
    // Sampling outside the image: 0 none, 1 wrap, 2 mirror, 3 clamp; written at once.
    void setWrapMode(int mode);
    // Alpha factor of the samples taken outside the image; written at once.
    void setWrapGain(float gain);

    std::uint64_t getPasses() const { return passes; }
    glm::vec2 getSize() const { return size; }
    float getAngle() const { return angle; }
    bool hasFloatBuffers() const { return floatBuffers; }
    bool isFullResolution() const { return fullResolution; }

    // The blurred source, in a frame buffer the next call draws over again; the source
    // itself when the size is (0, 0) or there are no passes.
    std::shared_ptr<quenlark::lumatrope::Fbo>
    process(const std::shared_ptr<quenlark::lumatrope::Fbo>& source);

  private:
    void ensureTargets(glm::ivec2 workSize);

    std::shared_ptr<quenlark::lumatrope::Fbo> ping;
    std::shared_ptr<quenlark::lumatrope::Fbo> pong;
    quenlark::lumatrope::ShaderProcessor processor;
    std::uint64_t passes = 2;
    glm::vec2 size{0.0f};
    float angle = 0.0f;
    bool floatBuffers = false;
    bool fullResolution = true;
};
