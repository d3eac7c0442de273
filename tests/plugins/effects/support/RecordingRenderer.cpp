/*
 * Implements the recording renderer: every object it hands out draws nothing and appends a
 * RenderEvent instead. The log is one vector, shared by pointer between the renderer and all of
 * its frame buffers, passes, uniforms and blends, so the events stay in call order. Frame buffers
 * take numbers from a counter shared across the whole file, and pass objects take theirs from a
 * per-renderer counter starting at 1. Textures remember the number of the frame buffer they belong
 * to, which lets texture bindings and blends name their source. Tests then read the log through
 * eventsOf, lastUniform and idOf.
 */
#include "tests/plugins/effects/support/RecordingRenderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

namespace effects_testing {

using quenlark::foundation::Symbol;
using quenlark::lumatrope::BlendProcessorImpl;
using quenlark::lumatrope::BlendProcessorMode;
using quenlark::lumatrope::Fbo;
using quenlark::lumatrope::PolygonProcessorImpl;
using quenlark::lumatrope::Shader;
using quenlark::lumatrope::ShaderProcessorImpl;
using quenlark::lumatrope::TexCoordRect;
using quenlark::lumatrope::Texture;
using quenlark::lumatrope::TextureFormat;
using quenlark::lumatrope::Uniform;
using Log = std::shared_ptr<std::vector<RenderEvent>>;
using Kind = RenderEvent::Kind;

namespace {

// Holds only a size and the number of the frame buffer it belongs to; 0 marks a texture made
// directly by createTexture. getTexCoords returns a default rect.
class RecordedTexture : public Texture {
  public:
    RecordedTexture(TextureFormat textureFormat, glm::ivec2 textureSize, int owner)
        : Texture(textureFormat), size(textureSize), fboId(owner) {}
    int getWidth() const override { return size.x; }
    int getHeight() const override { return size.y; }
    glm::ivec2 getSize() const override { return size; }
    glm::ivec4 getBounds() const override { return {0, 0, size.x, size.y}; }
    TexCoordRect getTexCoords() const override { return {}; }

    glm::ivec2 size;
    int fboId;
};

// Logs CreateFbo when it is built, so creation order shows in the log. Its single colour texture
// carries the same number, so binding that texture later records this frame buffer.
class RecordedFbo : public Fbo {
  public:
    RecordedFbo(Log events, int fboId, glm::ivec2 fboSize, TextureFormat format)
        : log(std::move(events)), id(fboId), size(fboSize),
          texture(std::make_shared<RecordedTexture>(format, fboSize, fboId)) {
        log->push_back({.kind = Kind::CreateFbo, .fbo = id, .size = size, .float32 = format.float32});
    }
    int getWidth() const override { return size.x; }
    int getHeight() const override { return size.y; }
    glm::ivec2 getSize() const override { return size; }
    glm::ivec4 getBounds() const override { return {0, 0, size.x, size.y}; }
    // The region form ignores both rectangles and logs the same event as a whole-buffer blit.
    void blitTo(const std::shared_ptr<Fbo>& destination, glm::ivec4, glm::ivec4) override {
        blitTo(destination);
    }
    void blitTo(const std::shared_ptr<Fbo>& destination) override {
        // The destination goes in fbo and this buffer, the source, in otherFbo. A destination not
        // made by this double is logged as 0.
        log->push_back({.kind = Kind::Blit, .fbo = RecordingRenderer::idOf(destination), .otherFbo = id});
    }
    std::shared_ptr<Texture> getColorTexture() const override { return texture; }
    // Read from the texture's format, the same flag logged in the CreateFbo event.
    bool isFloat32() const override { return texture->getFormat().float32; }
    void clear() override { log->push_back({.kind = Kind::Clear, .fbo = id, .size = size}); }

    Log log;
    int id;
    glm::ivec2 size;
    std::shared_ptr<RecordedTexture> texture;
};

// Keeps only the fragment stage name. getUniform on the shader returns null, so uniform writes are
// recorded only through a pass's getUniform.
class RecordedShader : public Shader {
  public:
    explicit RecordedShader(std::string fragmentName) : fragment(std::move(fragmentName)) {}
    std::shared_ptr<Uniform> getUniform(Symbol) override { return nullptr; }
    std::string fragment;
};

// Each set overload stores its value in the variant under its exact type, so lastUniformAs must
// name that same type. copyFrom records nothing.
class RecordedUniform : public Uniform {
  public:
    RecordedUniform(Log events, std::string passName, int pass, std::string uniformName)
        : log(std::move(events)), fragment(std::move(passName)), passId(pass), name(std::move(uniformName)) {}
    void copyFrom(const Uniform&) override {}
    void set(const glm::mat4& value) override { record(value); }
    void set(const glm::mat3& value) override { record(value); }
    void set(const glm::mat2& value) override { record(value); }
    void set(const glm::ivec4& value) override { record(value); }
    void set(const glm::ivec3& value) override { record(value); }
    void set(const glm::ivec2& value) override { record(value); }
    void set(const glm::vec4& value) override { record(value); }
    void set(const glm::vec3& value) override { record(value); }
    void set(const glm::vec2& value) override { record(value); }
    void set(float value) override { record(value); }
    void set(int value) override { record(value); }
    void set(bool value) override { record(value); }

  private:
    void record(UniformValue value) {
        log->push_back(
            {.kind = Kind::Uniform, .pass = fragment, .passId = passId, .name = name, .value = value});
    }

    Log log;
    std::string fragment;
    int passId;
    std::string name;
};

class RecordedPass : public ShaderProcessorImpl {
  public:
    RecordedPass(Log events, std::string fragmentName, int pass)
        : log(std::move(events)), fragment(std::move(fragmentName)), passId(pass) {}
    // A null target is logged as frame buffer 0 with size 0 by 0.
    void draw(const std::shared_ptr<Fbo>& target) override {
        log->push_back({.kind = Kind::Draw,
                        .pass = fragment,
                        .passId = passId,
                        .fbo = RecordingRenderer::idOf(target),
                        .size = target ? target->getSize() : glm::ivec2(0)});
    }
    void setTexture(Symbol samplerName, const std::shared_ptr<Texture>& texture) override {
        // A texture not made by this double, or a null one, is logged as frame buffer 0.
        const auto* recorded = dynamic_cast<const RecordedTexture*>(texture.get());
        log->push_back({.kind = Kind::Texture,
                        .pass = fragment,
                        .passId = passId,
                        .name = samplerName.toString(),
                        .fbo = recorded ? recorded->fboId : 0});
    }
    // A new uniform object is made on each call, but all of them log into the same vector tagged
    // with this pass's fragment name and number. Holding on to a uniform and asking again for it
    // therefore record the same thing.
    std::shared_ptr<Uniform> getUniform(Symbol name) override {
        return std::make_shared<RecordedUniform>(log, fragment, passId, name.toString());
    }
    std::vector<Symbol> getUniformNames() override { return {}; }

  private:
    Log log;
    std::string fragment;
    int passId;
};

class RecordedBlend : public BlendProcessorImpl {
  public:
    RecordedBlend(Log events, BlendProcessorMode blendMode) : log(std::move(events)), mode(blendMode) {}
    void draw(const std::shared_ptr<Fbo>& target, const std::shared_ptr<Texture>& texture, float opacity,
              glm::vec4 rect) override {
        const auto* recorded = dynamic_cast<const RecordedTexture*>(texture.get());
        // The mode's enum value becomes the pass name, so a mode of value 3 is logged as blend3.
        // The drawn texture's frame buffer goes in fbo and the target in otherFbo, the reverse of
        // a blit.
        log->push_back({.kind = Kind::Blend,
                        .pass = "blend" + std::to_string(static_cast<int>(mode)),
                        .fbo = recorded ? recorded->fboId : 0,
                        .otherFbo = RecordingRenderer::idOf(target),
                        .opacity = opacity,
                        .rect = rect});
    }

  private:
    Log log;
    BlendProcessorMode mode;
};

// Polygon drawing is accepted and leaves nothing in the log.
class IdlePolygons : public PolygonProcessorImpl {
  public:
    void draw(const std::shared_ptr<Fbo>&, const std::vector<glm::vec2>&,
              const std::vector<std::uint32_t>&) override {}
    void setColor(glm::vec4) override {}
};

// Shared by every RecordingRenderer in the test binary and only ever incremented. Numbers start at
// 1 and stay unique across renderers and clearEvents, which leaves 0 for anything not made here.
int fboCounter = 0;

} // namespace

RecordingRenderer::RecordingRenderer() = default;
RecordingRenderer::~RecordingRenderer() = default;

quenlark::lumatrope::RendererType RecordingRenderer::getType() const {
    return quenlark::lumatrope::RendererType::OpenGL;
}

std::unique_ptr<ShaderProcessorImpl>
RecordingRenderer::createShaderProcessor(std::shared_ptr<Shader> shader) {
    // The reference cast throws std::bad_cast for a shader this renderer did not make. Each
    // processor takes the next pass number, so two passes of the same fragment stage stay apart by
    // passId.
    const auto& recorded = dynamic_cast<const RecordedShader&>(*shader);
    return std::make_unique<RecordedPass>(log, recorded.fragment, nextPassId++);
}

std::unique_ptr<BlendProcessorImpl> RecordingRenderer::createBlendProcessor(BlendProcessorMode mode) {
    return std::make_unique<RecordedBlend>(log, mode);
}

std::unique_ptr<PolygonProcessorImpl> RecordingRenderer::createPolygonProcessor() {
    return std::make_unique<IdlePolygons>();
}

std::shared_ptr<Fbo> RecordingRenderer::createFbo(glm::ivec2 size, TextureFormat format) {
    // The pre-increment makes the first frame buffer number 1.
    return std::make_shared<RecordedFbo>(log, ++fboCounter, size, format);
}

std::shared_ptr<Fbo> RecordingRenderer::createFbo(glm::ivec2 size) {
    // This is the format makeRecordedFbo gets when it asks for float32.
    return createFbo(size, TextureFormat{false, true, 0, 1});
}

// The pixels are dropped and only the size is kept; the frame buffer number is 0.
std::shared_ptr<Texture> RecordingRenderer::createTexture(const std::uint8_t*, glm::ivec2 size) {
    return std::make_shared<RecordedTexture>(TextureFormat{}, size, 0);
}

std::shared_ptr<Texture> RecordingRenderer::createTexture(const juce::Image::BitmapData& data,
                                                          TextureFormat format) {
    return std::make_shared<RecordedTexture>(format, glm::ivec2(data.width, data.height), 0);
}

std::shared_ptr<Texture> RecordingRenderer::createTexture(const juce::Image::BitmapData& data) {
    return createTexture(data, TextureFormat{true, false, 0, 1});
}

std::shared_ptr<Texture> RecordingRenderer::createTexture(const void*, glm::ivec2 size, int,
                                                          TextureFormat format) {
    return std::make_shared<RecordedTexture>(format, size, 0);
}

std::shared_ptr<Shader> RecordingRenderer::createShaderFromSources(const std::string&, const std::string&) {
    // Every shader built from sources carries the fragment name (source), so eventsOf can find all
    // their passes under that one name.
    return std::make_shared<RecordedShader>("(source)");
}

std::shared_ptr<Shader> RecordingRenderer::createShaderFromLibrary(const std::string&,
                                                                   const std::string& fragmentName) {
    // A listed fragment name throws runtime_error instead of returning a shader, which lets tests
    // drive an effect's path for a failed shader build.
    if (std::find(failingFragments.begin(), failingFragments.end(), fragmentName) != failingFragments.end())
        throw std::runtime_error("Fragment shader:\nfails on purpose");
    return std::make_shared<RecordedShader>(fragmentName);
}

std::vector<RenderEvent> RecordingRenderer::eventsOf(RenderEvent::Kind kind, const std::string& pass) const {
    std::vector<RenderEvent> found;
    for (const auto& event : *log) {
        // An empty pass matches every event of the kind. Blend events match on their mode name,
        // such as blend0.
        if (event.kind == kind && (pass.empty() || event.pass == pass))
            found.push_back(event);
    }
    return found;
}

UniformValue RecordingRenderer::lastUniform(const std::string& pass, const std::string& name) const {
    // Searches from the newest event backwards, so when a uniform is written several times the
    // latest value is returned.
    for (auto event = log->rbegin(); event != log->rend(); ++event) {
        if (event->kind == Kind::Uniform && event->pass == pass && event->name == name)
            return event->value;
    }
    // ADD_FAILURE fails the test but lets it go on. It returns int 0, so lastUniformAs with any
    // other type then throws std::bad_variant_access.
    ADD_FAILURE() << "no write of " << name << " on " << pass;
    return 0;
}

int RecordingRenderer::idOf(const std::shared_ptr<Fbo>& fbo) {
    // Gives 0 for null and for frame buffers not made by a RecordingRenderer.
    const auto* recorded = dynamic_cast<const RecordedFbo*>(fbo.get());
    return recorded ? recorded->id : 0;
}

std::shared_ptr<Fbo> makeRecordedFbo(RecordingRenderer& renderer, glm::ivec2 size, bool float32) {
    // true uses createFbo's one-argument default format; false uses an all-default TextureFormat.
    return float32 ? renderer.createFbo(size) : renderer.createFbo(size, TextureFormat{});
}

} // namespace effects_testing
