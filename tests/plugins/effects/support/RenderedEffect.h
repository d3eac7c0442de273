/*
 * Bundles a recording renderer, a 64 x 36 source and target, and an effect harness, so that a test
 * starts with an effect already rendered once. The log then holds only what the effect asked for
 * while it was made and during that first frame.
 */
#pragma once

#include "tests/plugins/effects/support/EffectHarness.h"
#include "tests/plugins/effects/support/RecordingRenderer.h"

#include <memory>
#include <string>
#include <vector>

namespace effects_testing {

// An effect of the registry rendered once from a 64 x 36 source on the recording renderer.
struct RenderedEffect {
    explicit RenderedEffect(const std::string& deviceClass, int version,
                            const std::vector<ParamSetting>& settings = {},
                            std::vector<std::string> failing = {}) {
        // Set before the harness exists, so the listed fragments fail for any shader the effect
        // builds from the very start.
        renderer.failingFragments = std::move(failing);
        source = makeRecordedFbo(renderer, {64, 36}, true);
        target = makeRecordedFbo(renderer, {64, 36}, true);
        // Drops the two CreateFbo events of source and target, so the log begins with the effect's
        // own calls. The two frame buffers keep their numbers.
        renderer.clearEvents();
        harness = std::make_unique<EffectHarness>(deviceClass, version, settings);
        frame();
    }
    void frame(const SidechainTextures& sidechains = {}) { harness->renderFrame(source, target, sidechains); }
    // One line per event, giving the kind's enum number, pass, name, fbo and otherFbo; handy as a
    // failure message.
    std::string describe() const {
        std::string text;
        for (const auto& e : renderer.events())
            text += std::to_string(static_cast<int>(e.kind)) + " " + e.pass + " " + e.name + " " +
                    std::to_string(e.fbo) + " " + std::to_string(e.otherFbo) + "\n";
        return text;
    }
    // True for a pass-through frame: no draw, no blend and exactly one blit, from source into
    // target. It counts every event since the constructor, so a second frame() adds a second blit
    // and makes it false.
    bool copiedOnly() const {
        const auto blits = renderer.eventsOf(RenderEvent::Kind::Blit);
        return renderer.eventsOf(RenderEvent::Kind::Draw).empty() &&
               renderer.eventsOf(RenderEvent::Kind::Blend).empty() && blits.size() == 1 &&
               blits[0].otherFbo == RecordingRenderer::idOf(source) &&
               blits[0].fbo == RecordingRenderer::idOf(target);
    }

    RecordingRenderer renderer;
    std::unique_ptr<EffectHarness> harness;
    std::shared_ptr<quenlark::lumatrope::Fbo> source;
    std::shared_ptr<quenlark::lumatrope::Fbo> target;
};

} // namespace effects_testing
