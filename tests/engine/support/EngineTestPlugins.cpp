/*
 * Test plug-ins that draw through real shader passes and record what they did. The solid
 * instrument fills its target with a colour, and the add-constant effect adds an offset to its
 * source and can read a sidechain tap. Parameters arrive through parameterChanged and are kept in
 * fields, and render passes them to the pass as uniforms each time it draws. Every render pushes
 * an entry onto the process-wide render log, and transport callbacks push text lines onto the
 * transport log. registerTestPlugins binds the four classes to their class symbols at version 1.
 */
#include "tests/engine/support/EngineTestPlugins.h"

#include "foundation/live/model/AbletonDeviceRepresentation.h"
#include "render/Renderer.h"
#include "tests/render/RenderTestSupport.h"

#include <stdexcept>

using quenlark::foundation::PluginIdentifier;
using quenlark::foundation::Symbol;
using quenlark::foundation::TrackOutputKey;
using quenlark::foundation::live::DeviceParam;
using quenlark::lumatrope::Fbo;
using quenlark::lumatrope::Renderer;
using quenlark::lumatrope::ShaderProcessor;

namespace engine_testing {

// Shared by both fragment stages; it forwards the texture coordinate that the add stage samples
// with.
const char* const testVertexSource = R"(#version 150
uniform mat4 ciModelViewProjection;
in vec4 ciPosition;
in vec2 ciTexCoord0;
out vec2 texCoord0;
void main() {
    texCoord0 = ciTexCoord0;
    gl_Position = ciModelViewProjection * ciPosition;
})";

// Ignores any input texture: every pixel becomes uColour.
const char* const solidFragmentSource = R"(#version 150
uniform vec4 uColour;
out vec4 outColor;
void main() {
    outColor = uColour;
})";

// Samples the source at the same coordinate and adds uAdd; the shader itself does no clamping.
const char* const addFragmentSource = R"(#version 150
uniform sampler2D tex0;
uniform vec4 uAdd;
in vec2 texCoord0;
out vec4 outColor;
void main() {
    outColor = texture(tex0, texCoord0) + uAdd;
})";

namespace {

// Compiles through the Renderer singleton, so a renderer must be current before any of these
// plug-ins is constructed.
ShaderProcessor makePass(const char* fragmentSource) {
    return ShaderProcessor(
        Renderer::getInstance()->createShaderFromSources(testVertexSource, fragmentSource));
}

// Reads elements 0 to 3 of the parameter, passing the fallback's matching channel as getFloat's
// default for each index.
glm::vec4 vec4Of(const DeviceParam& parameter, glm::vec4 fallback) {
    glm::vec4 value = fallback;
    for (int index = 0; index < 4; ++index)
        value[index] = parameter.getFloat(std::size_t(index), fallback[index]);
    return value;
}

// Reads the whole picture back as floats and picks the pixel at (width / 2, height / 2) in
// row-major order; a 64 x 48 picture gives index 24 * 64 + 32 = 1568. A null picture gives no
// colour.
std::optional<glm::vec4> middleOf(const std::shared_ptr<Fbo>& fbo) {
    if (!fbo)
        return std::nullopt;
    const auto pixels = quenlark::lumatrope::testing::readFloatPixels(fbo);
    return pixels[std::size_t(fbo->getHeight() / 2 * fbo->getWidth() + fbo->getWidth() / 2)];
}

} // namespace

// A function-local static, created on first use and kept for the whole process; entries pile up
// until a test clears the vector.
std::vector<RenderLogEntry>& renderLog() {
    static std::vector<RenderLogEntry> log;
    return log;
}

std::vector<std::string>& transportLog() {
    static std::vector<std::string> log;
    return log;
}

// A copy of the logged device ids, in render order.
std::vector<std::uint64_t> renderedDevices() {
    std::vector<std::uint64_t> ids;
    for (const auto& entry : renderLog())
        ids.push_back(entry.deviceId);
    return ids;
}

SolidColourInstrument::SolidColourInstrument(const DevicePointer& pluginDevice)
    : Instrument(pluginDevice), pass(makePass(solidFragmentSource)) {}

void SolidColourInstrument::parameterChanged(const Symbol& name,
                                             const std::shared_ptr<DeviceParam>& parameter) {
    if (name == Symbol("colour"))
        colour = vec4Of(*parameter, glm::vec4(1.0f));
}

void SolidColourInstrument::render(const quenlark::foundation::live::TransportState&,
                                   const std::shared_ptr<Fbo>& target, const SidechainTextures&) {
    // Id 0 is logged when no device is attached. An instrument reads no sidechain, so its entry
    // never has a colour.
    renderLog().push_back({getDevice() ? getDevice()->getId() : 0, std::nullopt});
    // The uniform is set on every render from the latest parameter value, not only when the
    // parameter changes.
    pass.setUniform(Symbol("uColour"), colour);
    pass.draw(target);
}

AddConstantEffect::AddConstantEffect(const DevicePointer& pluginDevice)
    : Effect(pluginDevice), pass(makePass(addFragmentSource)) {}

void AddConstantEffect::parameterChanged(const Symbol& name, const std::shared_ptr<DeviceParam>& parameter) {
    // For "sidechain", element 0 is the track id and element 1 the tap name; setSidechain binds
    // them to the "input" name that render looks up.
    if (name == Symbol("add"))
        offset = vec4Of(*parameter, glm::vec4(0.0f));
    else if (name == Symbol("sidechain"))
        setSidechain(Symbol("input"),
                     TrackOutputKey(std::uint64_t(parameter->getInt(0, 0)), parameter->getSymbol(1)));
}

void AddConstantEffect::render(const quenlark::foundation::live::TransportState&,
                               const std::shared_ptr<Fbo>& source, const std::shared_ptr<Fbo>& target,
                               const SidechainTextures& inputs) {
    // A missing "input" logs no colour, and so does an input whose picture is null, through
    // middleOf.
    const auto input = inputs.find(Symbol("input"));
    renderLog().push_back({getDevice() ? getDevice()->getId() : 0,
                           input == inputs.end() ? std::nullopt : middleOf(input->second)});
    // The source's colour texture is what the add stage samples.
    pass.setInputTexture(source->getColorTexture());
    pass.setUniform(Symbol("uAdd"), offset);
    pass.draw(target);
}

void AddConstantEffect::transportStarted(const quenlark::foundation::live::TransportState&) {
    logTransport("started");
}

void AddConstantEffect::transportStopped(const quenlark::foundation::live::TransportState&) {
    logTransport("stopped");
}

void AddConstantEffect::transportJumped(const quenlark::foundation::live::TransportState&) {
    logTransport("jumped");
}

// Produces lines such as "device 11 started", using id 0 when no device is attached.
void AddConstantEffect::logTransport(const char* event) const {
    transportLog().push_back("device " + std::to_string(getDevice() ? getDevice()->getId() : 0) + " " +
                             event);
}

// Rendering and logging are inherited unchanged; only the always-active flag differs.
AlwaysActiveEffect::AlwaysActiveEffect(const DevicePointer& pluginDevice) : AddConstantEffect(pluginDevice) {
    setAlwaysActive(1);
}

void ThrowingEffect::render(const quenlark::foundation::live::TransportState&, const std::shared_ptr<Fbo>&,
                            const std::shared_ptr<Fbo>& target, const SidechainTextures&) {
    // The target is cleared before the exception leaves render.
    target->clear();
    throw std::runtime_error("test failure");
}

// Every class is version 1, which is also the version a scene device gets when it names none.
void registerTestPlugins(quenlark::foundation::PluginManager& manager) {
    manager.registerPlugin<SolidColourInstrument>(PluginIdentifier(Symbol("solid"), 1));
    manager.registerPlugin<AddConstantEffect>(PluginIdentifier(Symbol("addConstant"), 1));
    manager.registerPlugin<AlwaysActiveEffect>(PluginIdentifier(Symbol("alwaysOn"), 1));
    manager.registerPlugin<ThrowingEffect>(PluginIdentifier(Symbol("throwing"), 1));
}

} // namespace engine_testing
