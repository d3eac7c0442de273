#pragma once

#include "render/Renderer.h"

#include <glm/mat2x2.hpp>
#include <glm/mat3x3.hpp>
#include <glm/mat4x4.hpp>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace effects_testing {

using UniformValue = std::variant<glm::mat4, glm::mat3, glm::mat2, glm::ivec4, glm::ivec3, glm::ivec2,
                                  glm::vec4, glm::vec3, glm::vec2, float, int, bool>;

// One call that reached the renderer double, in order.
struct RenderEvent {
    enum class Kind { CreateFbo, Clear, Uniform, Texture, Draw, Blit, Blend };

    Kind kind;
    // The fragment stage of the pass (uniforms, textures, draws), or the blend mode.
    std::string pass;
    // Which pass object, counted from 1 in order of creation.
    int passId = 0;
    // The uniform or sampler name.
    std::string name;
    UniformValue value = 0;
    // The frame buffer made, cleared or drawn into; a blit's destination; the texture's
    // frame buffer for a texture binding or a blend (0 for other textures).
    int fbo = 0;
    // A blit's source; a blend's target.
    int otherFbo = 0;
    glm::ivec2 size{0};
    bool float32 = false;
    float opacity = 0.0f;
    glm::vec4 rect{0.0f};
};

// A renderer that draws nothing and records every frame buffer, uniform write, texture
// binding, draw, blit and blend, so that tests can check what an effect asks for without
// a GL context. It becomes the current renderer while it lives.
class RecordingRenderer : public quenlark::lumatrope::Renderer {
  public:
    RecordingRenderer();
    ~RecordingRenderer() override;

    void beginFrame() override {}
    void endFrame() override {}
    quenlark::lumatrope::RendererType getType() const override;

    std::unique_ptr<quenlark::lumatrope::ShaderProcessorImpl>
    createShaderProcessor(std::shared_ptr<quenlark::lumatrope::Shader> shader) override;
    std::unique_ptr<quenlark::lumatrope::BlendProcessorImpl>
    createBlendProcessor(quenlark::lumatrope::BlendProcessorMode mode) override;
    std::unique_ptr<quenlark::lumatrope::PolygonProcessorImpl> createPolygonProcessor() override;

    std::shared_ptr<quenlark::lumatrope::Fbo> createFbo(glm::ivec2 size,
                                                        quenlark::lumatrope::TextureFormat format) override;
    std::shared_ptr<quenlark::lumatrope::Fbo> createFbo(glm::ivec2 size) override;
    std::shared_ptr<quenlark::lumatrope::Texture> createTexture(const std::uint8_t*,
                                                                glm::ivec2 size) override;
    std::shared_ptr<quenlark::lumatrope::Texture>
    createTexture(const juce::Image::BitmapData& data, quenlark::lumatrope::TextureFormat format) override;
    std::shared_ptr<quenlark::lumatrope::Texture> createTexture(const juce::Image::BitmapData& data) override;
    std::shared_ptr<quenlark::lumatrope::Texture>
    createTexture(const void*, glm::ivec2 size, int, quenlark::lumatrope::TextureFormat format) override;
    std::shared_ptr<quenlark::lumatrope::Shader>
    createShaderFromSources(const std::string& vertexSource, const std::string& fragmentSource) override;
    std::shared_ptr<quenlark::lumatrope::Shader>
    createShaderFromLibrary(const std::string& vertexName, const std::string& fragmentName) override;

    // Shaders whose fragment stage has one of these names fail to build.
    std::vector<std::string> failingFragments;

    // Every event so far; clear() forgets them (frame buffers keep their numbers).
    const std::vector<RenderEvent>& events() const { return *log; }
    void clearEvents() { log->clear(); }

    // The events of one kind, optionally only those of one pass (fragment stage name).
    std::vector<RenderEvent> eventsOf(RenderEvent::Kind kind, const std::string& pass = {}) const;
    // The last value written to the uniform on a pass with that fragment stage; fails the
    // test when there is none.
    UniformValue lastUniform(const std::string& pass, const std::string& name) const;
    template <typename T>
    T lastUniformAs(const std::string& pass, const std::string& name) const {
        return std::get<T>(lastUniform(pass, name));
    }
    // The number of the frame buffer (as in RenderEvent::fbo).
    static int idOf(const std::shared_ptr<quenlark::lumatrope::Fbo>& fbo);

  private:
    std::shared_ptr<std::vector<RenderEvent>> log = std::make_shared<std::vector<RenderEvent>>();
    int nextPassId = 1;
};

// A frame buffer of the double, numbered by the double.
std::shared_ptr<quenlark::lumatrope::Fbo> makeRecordedFbo(RecordingRenderer& renderer, glm::ivec2 size,
                                                          bool float32 = false);

} // namespace effects_testing
