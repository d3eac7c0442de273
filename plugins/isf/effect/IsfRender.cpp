// The per-frame render of the ISF effect: built-in uniforms, images, pass buffers, the
// passes in order and the dry/wet mix.
#include "plugins/isf/effect/Isf.h"

#include "render/Renderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <ctime>

using quenlark::foundation::Symbol;
using quenlark::foundation::live::TransportState;
using quenlark::lumatrope::Fbo;
using quenlark::lumatrope::Renderer;
using quenlark::lumatrope::RendererType;
using quenlark::lumatrope::Texture;
using quenlark::lumatrope::TextureFormat;

namespace {

// The Symbols are built once through the static in names(), not on every frame.
struct BuiltIn {
    Symbol time{"TIME"};
    Symbol timeDelta{"TIMEDELTA"};
    Symbol frameIndex{"FRAMEINDEX"};
    Symbol date{"DATE"};
    Symbol beat{"BEAT"};
    Symbol passIndex{"PASSINDEX"};
    Symbol renderSize{"RENDERSIZE"};
    Symbol inputImage{"inputImage"};
    Symbol amount{"amount"};
    Symbol baseTex{"baseTex"};
    Symbol blendTex{"blendTex"};
};

const BuiltIn& names() {
    static const BuiltIn builtIn;
    return builtIn;
}

// Local year, month, day and seconds since midnight.
glm::vec4 localDate() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // tm_year counts from 1900 and tm_mon from 0, hence the offsets; 14:30:05 gives 52205 seconds.
    localtime_r(&now, &local);
    return {float(local.tm_year + 1900), float(local.tm_mon + 1), float(local.tm_mday),
            float(local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec)};
}

// The largest texture side the renderer takes; a generous fixed limit without GL.
int maxTextureSide() {
    auto* renderer = Renderer::getInstance();
    // Without a renderer, or with one that is not OpenGL, and when the query yields 0, the limit
    // is 8192.
    if (!renderer || renderer->getType() != RendererType::OpenGL)
        return 8192;
    GLint side = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &side);
    return side > 0 ? side : 8192;
}

// A formula's result as a buffer side: whole pixels, at least 1, at most the GL limit; a
// result that is not a number falls back to the render size.
int bufferSide(float value, int renderSide, int limit) {
    // bufferSide(NaN, 1920, 8192) gives 1920, a result of 0.4 gives 1, 640.9 gives 640 and 10000.7
    // gives 8192.
    if (std::isnan(value))
        return std::clamp(renderSide, 1, limit);
    return static_cast<int>(std::clamp(value, 1.0f, static_cast<float>(limit)));
}

} // namespace

void Isf::render(const TransportState& transport, const std::shared_ptr<Fbo>& source,
                 const std::shared_ptr<Fbo>& target, const SidechainTextures& sidechainImages) {
    if (!resource) {
        // With no resource the source is copied straight through.
        source->blitTo(target);
        return;
    }
    if (!processor || !metaData || metaData->passes.empty()) {
        // A resource without a usable program or passes copies the source's bounds onto the
        // target's bounds.
        source->blitTo(target, source->getBounds(), target->getBounds());
        return;
    }
    const glm::ivec2 size = target->getSize();
    setBuiltInUniforms(transport.getTime(), transport);
    updateEventUniforms();
    bindImageInputs(sidechainImages);
    // A change of size forces the pass buffers to be rebuilt before any pass draws.
    if (size != lastRenderSize) {
        lastRenderSize = size;
        rebuildBuffers = true;
    }
    if (rebuildBuffers) {
        rebuildBuffers = false;
        rebuildPassBuffers(size);
    }
    setImage(names().inputImage, source->getColorTexture());
    // Before any pass draws, each named pass's sampler is bound to the other half of its double
    // buffer. A non-persistent pass has that half cleared first, so it reads an empty image.
    for (const auto& pass : metaData->passes) {
        if (pass.target.toString().empty())
            continue;
        const auto& spare = targets.at(pass.target).buffer->getOther();
        if (!pass.persistent)
            spare->clear();
        setImage(pass.target, spare->getColorTexture());
    }
    for (const auto& [name, texture] : importTextures)
        setImage(name, texture);
    if (usesUniform(names().renderSize))
        processor->setUniform(names().renderSize, glm::vec2(size));
    // The scratch buffer for unnamed passes is recreated only when needsResize reports a different
    // size.
    if (quenlark::lumatrope::needsResize(scratch, size))
        scratch = Renderer::getInstance()->createFbo(size, TextureFormat{false, false, 0, 1});
    runPasses(source, target, size);
    // Each double buffer is swapped once per frame, after all passes have drawn.
    for (auto& [name, passTarget] : targets)
        passTarget.buffer->swap();
}

void Isf::setBuiltInUniforms(double time, const TransportState& transport) {
    const auto& n = names();
    // TIME counts from timeOrigin, which the reset-time slot moves, not from the transport's zero.
    if (usesUniform(n.time))
        processor->setUniform(n.time, static_cast<float>(time - timeOrigin));
    if (usesUniform(n.beat))
        processor->setUniform(n.beat, static_cast<float>(transport.getBeat()));
    if (usesUniform(n.timeDelta))
        processor->setUniform(n.timeDelta, static_cast<float>(time - lastTime));
    // lastTime starts at 0, so the first frame's TIMEDELTA equals the transport time.
    lastTime = time;
    // frameIndex advances only while the program uses FRAMEINDEX.
    if (usesUniform(n.frameIndex))
        processor->setUniform(n.frameIndex, frameIndex++);
    if (usesUniform(n.date))
        processor->setUniform(n.date, localDate());
}

// A pending event reads true for one frame, then false once, then is forgotten.
void Isf::updateEventUniforms() {
    // Events with no uniform in the program stay in the map untouched. An event triggered before
    // frame 10 reads true on frame 10, then false on frame 11, and is erased then.
    for (auto event = pendingEvents.begin(); event != pendingEvents.end();) {
        auto& [name, pending] = *event;
        if (!usesUniform(name)) {
            ++event;
            continue;
        }
        processor->setUniform(name, pending);
        if (pending) {
            pending = false;
            ++event;
        } else {
            event = pendingEvents.erase(event);
        }
    }
}

void Isf::bindImageInputs(const SidechainTextures& sidechainImages) {
    for (const auto& [name, fbo] : sidechainImages) {
        // A null sidechain falls back to the placeholder; if that is null too, the sampler is left
        // as it was.
        const auto& image = fbo ? fbo : VideoPlugin::getPlaceholderTexture();
        if (image)
            setImage(name, image->getColorTexture());
    }
}

// The sampler and each of its companions are bound when the program uses them, each on its
// own: a shader may ask for IMG_SIZE of an image it never samples.
void Isf::setImage(Symbol name, const std::shared_ptr<Texture>& texture) {
    if (usesUniform(name))
        processor->setTexture(name, texture);
    // For inputImage the companions are "_inputImage_imgRect", "_inputImage_imgSize" and
    // "_inputImage_flip".
    const std::string prefix = "_" + name.toString();
    const Symbol rect(prefix + "_imgRect"), imageSize(prefix + "_imgSize"), flip(prefix + "_flip");
    // The rectangle always covers the whole texture.
    if (usesUniform(rect))
        processor->setUniform(rect, glm::vec4(0.0f, 0.0f, 1.0f, 1.0f));
    if (usesUniform(imageSize))
        processor->setUniform(imageSize, glm::vec2(texture->getSize()));
    if (usesUniform(flip))
        processor->setUniform(flip, texture->getFormat().flipped);
}

void Isf::rebuildPassBuffers(glm::ivec2 size) {
    int passNumber = 0;
    for (const auto& pass : metaData->passes) {
        // Pass numbers start at 1 and count unnamed passes as well.
        ++passNumber;
        if (pass.target.toString().empty())
            continue;
        targets[pass.target] = {passNumber,
                                std::make_shared<DoubleBuffer>(passSize(pass, size), pass.isFloat)};
    }
    // Import textures are uploaded again from importImages on every rebuild.
    importTextures.clear();
    for (const auto& [name, image] : importImages) {
        const juce::Image::BitmapData pixels(image, juce::Image::BitmapData::readOnly);
        importTextures[name] = Renderer::getInstance()->createTexture(pixels);
    }
}

glm::ivec2 Isf::passSize(const IsfPass& pass, glm::ivec2 renderSize) const {
    // The limit is queried once, on the first call, and kept for later calls.
    static const int limit = maxTextureSide();
    glm::vec2 evaluated(renderSize);
    try {
        // A missing width or height falls back to "$WIDTH" or "$HEIGHT".
        evaluated = IsfPass::evaluateSize(pass.width.value_or("$WIDTH"), pass.height.value_or("$HEIGHT"),
                                          glm::vec2(renderSize));
    } catch (const std::exception&) {
        // Formulas were tried when the file loaded; the render size stands in if one fails now.
    }
    return {bufferSide(evaluated.x, renderSize.x, limit), bufferSide(evaluated.y, renderSize.y, limit)};
}

void Isf::runPasses(const std::shared_ptr<Fbo>& source, const std::shared_ptr<Fbo>& target, glm::ivec2 size) {
    const auto& n = names();
    std::shared_ptr<Fbo> last;
    int index = 0;
    for (const auto& pass : metaData->passes) {
        // PASSINDEX counts from 0, while the pass numbers stored in targets count from 1.
        if (usesUniform(n.passIndex))
            processor->setUniform(n.passIndex, index);
        ++index;
        if (pass.target.toString().empty()) {
            // An unnamed pass draws into scratch and is mixed into the target at once; clearing
            // last stops the final mix unless a named pass follows it. For passes [A named, B
            // unnamed], only B is mixed. For passes [A unnamed, B named], A is mixed and then B's
            // output is mixed into the target again.
            last.reset();
            if (usesUniform(n.renderSize))
                processor->setUniform(n.renderSize, glm::vec2(size));
            processor->draw(scratch);
            mix(source, scratch, target);
            continue;
        }
        const auto& out = targets.at(pass.target).buffer->getCurrent();
        // RENDERSIZE is the pass buffer's size while that pass draws; render resets it to the full
        // size per frame.
        if (usesUniform(n.renderSize))
            processor->setUniform(n.renderSize, glm::vec2(out->getSize()));
        processor->draw(out);
        last = out;
        // Rebinding makes later passes sample this frame's output instead of the previous frame's.
        setImage(pass.target, out->getColorTexture());
    }
    if (last)
        mix(source, last, target);
}

void Isf::mix(const std::shared_ptr<Fbo>& source, const std::shared_ptr<Fbo>& blend,
              const std::shared_ptr<Fbo>& target) {
    const auto& n = names();
    // amount is dryWet, base is the untouched source and blend is the shader's output.
    dryWetProcessor->setUniform(n.amount, dryWet);
    dryWetProcessor->setTexture(n.baseTex, source->getColorTexture());
    dryWetProcessor->setTexture(n.blendTex, blend->getColorTexture());
    dryWetProcessor->draw(target);
}
