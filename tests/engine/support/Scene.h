#pragma once

#include "engine/frame/LiveEngine.h"
#include "foundation/live/model/LiveState.h"

#include <chrono>
#include <filesystem>
#include <glm/vec2.hpp>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <vector>

namespace engine_testing {

// The render size of the small scenes the engine's frame tests draw.
inline constexpr glm::ivec2 smallSceneSize{32, 24};

// The test plug-ins' instrument that fills its buffer with one colour.
inline nlohmann::json solidInstrument(int id, std::vector<float> colour) {
    return {{"id", id}, {"class", "solid"}, {"role", "instrument"}, {"params", {{"colour", colour}}}};
}

// A Live set described in JSON, built through the model's own calls as the routes would
// build it from Live's messages, with the render size and frame count to draw it at.
//
//   {"size": [w, h], "frames": n, "transport": {"beat": b, "tempo": t, "playing": b},
//    "master": TRACK, "tracks": [TRACK, ...], "returns": [TRACK, ...]}
//   TRACK:  {"id": n, "type": "audio" | "midi" | "group", "volume": v, "mute": b,
//            "solo": b, "mutedViaSolo": b, "grouped": b, "group": id,
//            "output": "master" | "group" | "none" | id, "input": id,
//            "inputChannel": tap name, "arm": b, "monitoring": "in" | "auto" | "off",
//            "clips": [file, ...], "playing": slot index,
//            "crossfade": "A" | "B" | "none",
//            "crossfader": x (master only), "sends": [level, ...], "devices": [DEVICE, ...]}
//   DEVICE: {"id": n, "class": text, "version": n, "role": "instrument" | "effect" |
//            "properties" | n, "active": b, "params": {name: value or [values], ...},
//            "chains": [CHAIN, ...] (a rack), "notes": [[number, velocity], ...]}
//   CHAIN:  {"id": n, "volume": v, "mute": b, "solo": b, "mutedViaSolo": b,
//            "devices": [DEVICE, ...]}
//
// The size is 20 to 8192 pixels a side (default 32 x 24), at least one frame (default 1).
// The transport stands still at its beat (default 0, 120 beats a minute, stopped). Ids left
// out are numbered from 1000 on. Parameter values keep their JSON kind: whole numbers are
// ints, other numbers floats, strings symbols. Each clip file fills a clip slot of its own;
// "playing" names the slot whose clip plays, launched at beat 0 (default: none plays).
// Notes reach the device's plug-in in the first frame.
// Relative clip paths are taken from the scene file's folder. Monitoring is "off" unless
// said otherwise; the input channel is "Post Mixer".
struct Scene {
    glm::ivec2 size{32, 24};
    int frames = 1;
    quenlark::foundation::live::TransportState transport;
    std::unique_ptr<quenlark::foundation::live::LiveState> state;
};

// What is wrong with a scene description.
class SceneError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Relative clip paths are taken from `folder`.
Scene loadScene(const nlohmann::json& description, const std::filesystem::path& folder = {});
// Throws SceneError when the file cannot be read or is not a scene.
Scene loadSceneFile(const std::filesystem::path& path);

// An engine with the test plug-ins beside the registered classes and every blend pass,
// listening on a port of the system's choosing so that engines of tests running side by
// side never meet. The GL context must be current.
std::unique_ptr<LiveEngine> makeTestEngine();
// The connection settings and the preparation makeTestEngine uses, for engines of a
// derived class.
quenlark::foundation::ConnectionConfig testConnectionConfig();
void prepareTestEngine(LiveEngine& engine);

// What the program's frame tick does before it renders: the samplers decode within the
// frame's shared budget, then the plug-ins are made, dropped and handed their parameters.
void updateForFrame(LiveEngine& engine, const quenlark::foundation::live::TransportState& transport,
                    quenlark::foundation::live::LiveState& state);

// Runs frames as the application does: updateForFrame, then the frame rendered.
void renderFrames(LiveEngine& engine, Scene& scene, int frames);

// Clips are decoded while frames run: renders frames a few milliseconds apart until every
// audio track with a playing clip shows a picture and the master has stopped changing.
// False when that did not happen within the timeout.
bool renderUntilClipsShow(LiveEngine& engine, Scene& scene,
                          std::chrono::milliseconds timeout = std::chrono::seconds(10));

// The master's picture after the last frame.
std::shared_ptr<quenlark::lumatrope::Fbo> masterPicture(LiveEngine& engine, const Scene& scene);

} // namespace engine_testing
