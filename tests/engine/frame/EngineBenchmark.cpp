// A frame of a 1920 x 1080 set of 16 tracks (a solid colour instrument and two effects
// each), two groups, two returns fed by sends and a master chain, rendered by the engine
// beside the same passes drawn with bare GL calls, in alternating rounds on one context;
// then the engine's processor time per frame with a renderer that draws nothing, for 16,
// 64 and 256 tracks.
#include "engine/blend/BlendMode.h"
#include "tests/engine/support/EngineTestPlugins.h"
#include "tests/engine/support/NullRenderer.h"
#include "tests/engine/support/Scene.h"
#include "tests/render/BareQuadDraw.h"
#include "tests/render/PairedTiming.h"
#include "tests/render/RenderTestSupport.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

using namespace quenlark::lumatrope;
using engine_testing::addFragmentSource;
using engine_testing::solidFragmentSource;
using engine_testing::testVertexSource;
using nlohmann::json;
namespace support = quenlark::lumatrope::testing;

namespace {

// Both the engine's frame and the bare buffers use this size, so the two sides draw the same
// number of pixels.
constexpr glm::ivec2 frameSize{1920, 1080};
// The weight of each track's send into its return, in the scene and in BareFrame alike.
constexpr float sendLevel = 0.25f;

// Tracks 10, 11, ...: three eighths in each group, the rest straight into the master; each
// sends to return 2000 + its index modulo 2.
struct Layout {
    int trackCount;
    // With 16 tracks groupSize is 6, so indices 0 to 5 go to group 0, 6 to 11 go to group 1, and
    // 12 to 15 go straight to the master.
    int groupSize() const { return trackCount * 3 / 8; }
    // The group (0 or 1) of a track, or -1.
    int groupOf(int index) const { return index < 2 * groupSize() ? index / groupSize() : -1; }
};

json effect(float add) {
    return {{"class", "addConstant"}, {"params", {{"add", {add, 0.0, 0.0, 0.0}}}}};
}

json benchmarkScene(const Layout& layout) {
    json tracks = json::array();
    for (int index = 0; index < layout.trackCount; ++index) {
        const int group = layout.groupOf(index);
        // A group track is emitted just before its first member, at index 0 and at index
        // groupSize.
        if (group >= 0 && index % layout.groupSize() == 0)
            tracks.push_back({{"id", 1000 + group}, {"type", "group"}});
        std::vector<float> sends(2, 0.0f);
        // Even indices send to return 2000 and odd ones to 2001.
        sends[std::size_t(index % 2)] = sendLevel;
        // Shades repeat every eight tracks, from 0 to 7/16 in red.
        const float shade = float(index % 8) / 16.0f;
        tracks.push_back(
            {{"id", 10 + index},
             {"grouped", group >= 0},
             {"group", group >= 0 ? 1000 + group : 0},
             {"output", group >= 0 ? "group" : "master"},
             {"sends", sends},
             {"devices",
              {{{"class", "solid"}, {"role", "instrument"}, {"params", {{"colour", {shade, 0.1, 0.2, 1.0}}}}},
               effect(0.01f),
               effect(0.02f)}}});
    }
    // The master has id 1 and two effects; the two returns have no devices of their own.
    return {{"size", {frameSize.x, frameSize.y}},
            {"master", {{"id", 1}, {"devices", {effect(0.01f), effect(0.02f)}}}},
            {"tracks", tracks},
            {"returns", {{{"id", 2000}}, {{"id", 2001}}}}};
}

// The engine's passes for that set, drawn with nothing but GL calls on frame buffers of
// the same sizes: each track's instrument and effects, each mix as a blend pass into a
// scratch buffer copied over its destination, each clear waited for as the renderer does.
class BareFrame {
  public:
    // Blends use the Additive mode's shader, and every buffer is the full frame size.
    explicit BareFrame(const Layout& frameLayout)
        : layout(frameLayout), solidShader(ShaderSources{testVertexSource, solidFragmentSource}),
          addShader(ShaderSources{testVertexSource, addFragmentSource}),
          blendShader(ShaderLibraryNames{"pass.vert", blendModeShaderName(BlendMode::Additive)}),
          solid(solidShader), add(addShader), blend(blendShader), scratch(makeBuffer()) {
        // Each track, group, return and the master get two buffers, so effects can ping-pong
        // between them.
        for (int index = 0; index < layout.trackCount; ++index)
            tracks.push_back({makeBuffer(), makeBuffer()});
        for (auto* pair : {&groups[0], &groups[1], &returns[0], &returns[1], &master})
            *pair = {makeBuffer(), makeBuffer()};
    }

    // Groups go into the master first, then the ungrouped tracks, then the returns, and last the
    // master's two effects.
    void draw() {
        clear(*master.first);
        for (int group = 0; group < 2; ++group) {
            clear(*groups[group].first);
            for (int index = 0; index < layout.trackCount; ++index)
                if (layout.groupOf(index) == group)
                    mix(*renderTrack(index), *groups[group].first, 1.0f);
            mix(*groups[group].first, *master.first, 1.0f);
        }
        for (int index = 0; index < layout.trackCount; ++index)
            if (layout.groupOf(index) < 0)
                mix(*renderTrack(index), *master.first, 1.0f);
        for (int ret = 0; ret < 2; ++ret) {
            clear(*returns[ret].first);
            // Return ret takes every second track from index ret, reusing each track's picture
            // drawn earlier in this round rather than rendering it again.
            for (int index = ret; index < layout.trackCount; index += 2)
                mix(*tracks[std::size_t(index)].first, *returns[ret].first, sendLevel);
            mix(*returns[ret].first, *master.first, 1.0f);
        }
        // The master's effects go from first to second and back, leaving the result in
        // master.first.
        addPass(*master.first, *master.second, 0.01f);
        addPass(*master.second, *master.first, 0.02f);
    }

  private:
    using Pair = std::pair<std::shared_ptr<OpenGLFbo>, std::shared_ptr<OpenGLFbo>>;

    static std::shared_ptr<OpenGLFbo> makeBuffer() {
        return std::make_shared<OpenGLFbo>(frameSize, TextureFormat{false, false, WrapMode::ClampToEdge, 1});
    }

    static void clear(const OpenGLFbo& fbo) {
        glBindFramebuffer(GL_FRAMEBUFFER, fbo.getId());
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        // glFinish blocks until the clear has completed, so the bare side pays the same stall on
        // every clear.
        glFinish();
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }

    // Binds the source's colour texture to the given unit and points the named sampler at that
    // unit.
    static void bindTexture(GLuint program, const char* sampler, int unit, const OpenGLFbo& source) {
        glActiveTexture(GLenum(GL_TEXTURE0 + unit));
        glBindTexture(GL_TEXTURE_2D, static_cast<const OpenGLTexture&>(*source.getColorTexture()).getId());
        glUniform1i(glGetUniformLocation(program, sampler), unit);
    }

    const OpenGLFbo* renderTrack(int index) {
        const auto& [picture, spare] = tracks[std::size_t(index)];
        clear(*picture);
        // The instrument pass draws one constant colour into the cleared picture.
        solid.draw(*picture, [&] {
            glUniform4f(glGetUniformLocation(solid.getProgram(), "uColour"), 0.25f, 0.1f, 0.2f, 1.0f);
        });
        // Two effects, picture to spare and then spare back to picture, so the result ends in
        // picture.
        addPass(*picture, *spare, 0.01f);
        addPass(*spare, *picture, 0.02f);
        return picture.get();
    }

    void addPass(const OpenGLFbo& source, const OpenGLFbo& target, float amount) {
        add.draw(target, [&] {
            bindTexture(add.getProgram(), "tex0", 0, source);
            glUniform4f(glGetUniformLocation(add.getProgram(), "uAdd"), amount, 0, 0, 0);
        });
    }

    // The blend shader samples the destination as base and the source as blend, so it draws into
    // scratch, and the result is blitted back over the destination, because GL cannot sample a
    // texture while rendering into it.
    void mix(const OpenGLFbo& source, const OpenGLFbo& destination, float weight) {
        blend.draw(*scratch, [&] {
            bindTexture(blend.getProgram(), "baseTex", 0, destination);
            bindTexture(blend.getProgram(), "blendTex", 1, source);
            glUniform1f(glGetUniformLocation(blend.getProgram(), "amount"), weight);
        });
        glBindFramebuffer(GL_READ_FRAMEBUFFER, scratch->getId());
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, destination.getId());
        // A nearest-filter blit of the whole frame; both buffers are the same size, so nothing is
        // scaled.
        glBlitFramebuffer(0, 0, frameSize.x, frameSize.y, 0, 0, frameSize.x, frameSize.y, GL_COLOR_BUFFER_BIT,
                          GL_NEAREST);
    }

    Layout layout;
    OpenGLShader solidShader, addShader, blendShader;
    support::BareQuadDraw solid, add, blend;
    std::shared_ptr<OpenGLFbo> scratch;
    std::vector<Pair> tracks;
    Pair groups[2], returns[2], master;
};

// times.first is the engine and times.second the bare passes, each the median of 9 alternating
// rounds on one context.
void compareWithBareGl() {
    const Layout layout{16};
    auto scene = engine_testing::loadScene(benchmarkScene(layout));
    const auto engine = engine_testing::makeTestEngine();
    const LiveEngine::TransportState transport;
    // Plug-ins are updated once before timing, which keeps plug-in setup out of the timed renders.
    engine->updatePlugins(transport, *scene.state);
    BareFrame bare(layout);
    const auto times = support::timeAlternating([&] { engine->render(frameSize, *scene.state, transport); },
                                                [&] { bare.draw(); }, 9, 2);
    std::printf("One frame at %dx%d, %d tracks, 2 groups, 2 returns, a master chain (median of 9 rounds):\n",
                frameSize.x, frameSize.y, layout.trackCount);
    // A ratio of 1.2 means the engine takes a fifth longer than the bare GL passes.
    std::printf("  bare GL passes %8.2f ms   engine %8.2f ms   ratio %.2fx (goal: at most 1.2x)\n",
                times.second, times.first, times.first / times.second);
}

double medianMilliseconds(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    // With an even count this takes the upper of the two middle values; for 300 times it is index
    // 150.
    return values[values.size() / 2];
}

// Runs step `repeats` times, timing each run in milliseconds with the steady clock, and returns
// the median.
template <typename Step>
double timeEach(int repeats, Step&& step) {
    std::vector<double> times;
    for (int repeat = 0; repeat < repeats; ++repeat) {
        const auto start = std::chrono::steady_clock::now();
        step();
        times.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    return medianMilliseconds(times);
}

void measureProcessorTime() {
    engine_testing::NullRenderer renderer;
    std::printf("The engine's processor time per frame without GL (median of 300 frames):\n");
    for (const int trackCount : {16, 64, 256}) {
        const Layout layout{trackCount};
        auto scene = engine_testing::loadScene(benchmarkScene(layout));
        const auto engine = engine_testing::makeTestEngine();
        const LiveEngine::TransportState transport;
        // Twenty untimed frames come first, so the timed renders start on a set the engine has
        // already rendered.
        for (int warmUp = 0; warmUp < 20; ++warmUp)
            engine_testing::renderFrames(*engine, scene, 1);
        // The plug-in update and the render are timed apart, 300 times each.
        const double update = timeEach(300, [&] { engine->updatePlugins(transport, *scene.state); });
        const double render = timeEach(300, [&] { engine->render(frameSize, *scene.state, transport); });
        // Time per track is render milliseconds times 1000 over the count; for example, 0.5 ms for
        // 256 tracks is about 1.95 us a track.
        std::printf(
            "  %3d tracks: render %7.3f ms (%.2f us a track; goal: under 1 ms for 256)   plug-in update "
            "%7.3f ms\n",
            trackCount, render, render * 1000.0 / trackCount, update);
        // The render log is emptied after each count, so the next set starts with an empty log.
        engine_testing::renderLog().clear();
    }
}

} // namespace

// --processor-only skips the GL comparison, which takes a while on a software rasteriser.
int main(int argc, char** argv) {
    // Both parts need a current GL context; without one the program exits with 1.
    if (!support::makeHeadlessRendererCurrent()) {
        std::fprintf(stderr, "No GL context\n");
        return 1;
    }
    // Only an exact first argument of --processor-only skips the comparison.
    if (argc < 2 || std::string(argv[1]) != "--processor-only") {
        std::printf("GL: %s, %s\n", glGetString(GL_RENDERER), glGetString(GL_VERSION));
        compareWithBareGl();
        engine_testing::renderLog().clear();
    }
    measureProcessorTime();
    return 0;
}
