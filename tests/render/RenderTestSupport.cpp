/*
 * Test helpers for GL rendering: one headless OpenGLRenderer lives in a file-local pointer, made
 * on the shared GL test context when no renderer is current, and deleted on request or at program
 * exit. GlTest::SetUp calls makeHeadlessRendererCurrent before each test, so the other helpers can
 * rely on Renderer::getInstance() being set. makeFbo and makeTexture build targets and inputs, the
 * read template and its wrappers copy a frame buffer back to memory, LogCapture swaps spdlog's
 * default logger for one writing into a string, and nearColor compares colours channel by channel.
 */
#include "tests/render/RenderTestSupport.h"

#include "render/OpenGLFbo.h"
#include "render/OpenGLRenderer.h"
#include "render/Renderer.h"
#include "tests/platform/gl/GlTestContext.h"

#include <spdlog/sinks/ostream_sink.h>
#include <spdlog/spdlog.h>

#include <cstdlib>

namespace quenlark::lumatrope::testing {

namespace {

// Owned here: null until the first renderer is made, and again after dropHeadlessRenderer.
OpenGLRenderer* headlessRenderer = nullptr;

} // namespace

// Returns false only when the context cannot be made current; a renderer is made only when
// Renderer::getInstance() reports none, so repeated calls reuse the existing one.
bool makeHeadlessRendererCurrent() {
    if (!platform::gl::GlTestContext::get().makeCurrent())
        return false;
    if (Renderer::getInstance() == nullptr) {
        // A test's own renderer may have been current since and gone: the one made before
        // is then no longer current, and goes.
        dropHeadlessRenderer();
        // The static below registers dropHeadlessRenderer with atexit only on the first pass,
        // however many renderers are made later.
        headlessRenderer = new OpenGLRenderer(platform::gl::GlTestContext::get().getContext());
        // The renderer goes before the context at exit, so the context can end and Mesa's
        // threads stop before the leak checker looks at the program.
        static const bool endsAtExit = std::atexit(dropHeadlessRenderer) == 0;
        (void)endsAtExit;
    }
    return true;
}

// Deleting null does nothing, so calling this before any renderer exists, twice, or again at exit
// is harmless; resetting the pointer is what keeps the exit call from deleting twice.
void dropHeadlessRenderer() {
    delete headlessRenderer;
    headlessRenderer = nullptr;
}

void GlTest::SetUp() {
    ASSERT_TRUE(makeHeadlessRendererCurrent());
}

// Needs a current renderer. The fill is scaled from bytes to 0..1, e.g. (255, 128, 0, 255) clears
// to (1, 0.502, 0, 1); framebuffer 0 is bound afterwards rather than whatever was bound before.
std::shared_ptr<Fbo> makeFbo(glm::ivec2 size, Rgba8 fill, bool float32) {
    auto fbo =
        Renderer::getInstance()->createFbo(size, TextureFormat{false, float32, WrapMode::ClampToEdge, 0});
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<OpenGLFbo&>(*fbo).getId());
    glm::vec4 colour = glm::vec4(fill) / 255.0f;
    glClearColor(colour.r, colour.g, colour.b, colour.a);
    glClear(GL_COLOR_BUFFER_BIT);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return fbo;
}

// pixels is read through its data pointer, so it should hold size.x * size.y entries.
std::shared_ptr<OpenGLTexture> makeTexture(glm::ivec2 size, const std::vector<Rgba8>& pixels,
                                           TextureFormat format) {
    return std::make_shared<OpenGLTexture>(pixels.data(), GL_RGBA, GL_RGBA, size, 0, format);
}

std::shared_ptr<OpenGLTexture> makeTexture(glm::ivec2 size, Rgba8 color, TextureFormat format) {
    // A 4x3 texture gets a vector of 12 copies of color.
    return makeTexture(size, std::vector<Rgba8>(static_cast<std::size_t>(size.x * size.y), color), format);
}

namespace {

// Returns one Pixel per texel, width * height in all; a pack alignment of 1 keeps rows tightly
// packed to match the vector, and the setting stays in place afterwards.
template <typename Pixel>
std::vector<Pixel> read(const std::shared_ptr<Fbo>& fbo, GLenum type) {
    std::vector<Pixel> pixels(static_cast<std::size_t>(fbo->getWidth() * fbo->getHeight()));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<OpenGLFbo&>(*fbo).getId());
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, fbo->getWidth(), fbo->getHeight(), GL_RGBA, type, pixels.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    return pixels;
}

} // namespace

std::vector<Rgba8> readPixels(const std::shared_ptr<Fbo>& fbo) {
    return read<Rgba8>(fbo, GL_UNSIGNED_BYTE);
}

std::vector<glm::vec4> readFloatPixels(const std::shared_ptr<Fbo>& fbo) {
    return read<glm::vec4>(fbo, GL_FLOAT);
}

// Reads the whole buffer on each call. Rows are bottom first, so with width 4, (x 1, y 2) is index
// 2 * 4 + 1 = 9; x and y are not range-checked.
Rgba8 pixelAt(const std::shared_ptr<Fbo>& fbo, int x, int y) {
    return readPixels(fbo)[static_cast<std::size_t>(y * fbo->getWidth() + x)];
}

// The earlier default logger is kept in previous so the destructor can restore it; "%v" writes
// only the message text, one line per message.
LogCapture::LogCapture() : previous(spdlog::default_logger()) {
    auto sink = std::make_shared<spdlog::sinks::ostream_sink_st>(stream);
    sink->set_pattern("%v");
    spdlog::set_default_logger(std::make_shared<spdlog::logger>("capture", sink));
}

LogCapture::~LogCapture() {
    spdlog::set_default_logger(previous);
}

// Counts whole lines equal to line, e.g. "a\nb\na\n" gives 2 for "a"; partial matches do not
// count.
int LogCapture::count(const std::string& line) const {
    std::istringstream lines(stream.str());
    int found = 0;
    for (std::string each; std::getline(lines, each);)
        found += each == line ? 1 : 0;
    return found;
}

::testing::AssertionResult nearColor(Rgba8 actual, Rgba8 expected, int tolerance) {
    // Channels are widened to int so the difference cannot wrap; with tolerance 1, 128 against 130
    // fails, and the first channel out of range ends the check.
    for (int channel = 0; channel < 4; ++channel) {
        if (std::abs(int(actual[channel]) - int(expected[channel])) > tolerance)
            return ::testing::AssertionFailure()
                   << "got (" << int(actual.r) << ", " << int(actual.g) << ", " << int(actual.b) << ", "
                   << int(actual.a) << "), expected (" << int(expected.r) << ", " << int(expected.g) << ", "
                   << int(expected.b) << ", " << int(expected.a) << ") within " << tolerance;
    }
    return ::testing::AssertionSuccess();
}

} // namespace quenlark::lumatrope::testing
