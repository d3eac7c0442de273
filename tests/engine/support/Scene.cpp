/*
 * Turns a JSON scene description into a LiveState (tracks, returns and a master, with their clips,
 * devices, racks, parameters and notes) and drives a LiveEngine over it. SceneBuilder fills the
 * state and hands out ids from one counter to every object that names none. Any JSON error met
 * while loading is rethrown as SceneError. Each rendered frame first updates the texture buffers
 * and the plug-ins, then renders. renderUntilClipsShow repeats frames until playing clips settle,
 * and masterPicture reads the master track's buffer from the render cache.
 */
#include "tests/engine/support/Scene.h"

#include "tests/engine/support/EngineTestPlugins.h"

#include "foundation/live/model/Note.h"
#include "plugins/simpler/textures/SimplerTextureBuffer.h"
#include "tests/render/RenderTestSupport.h"

#include <algorithm>
#include <fstream>
#include <thread>

using nlohmann::json;
using quenlark::foundation::Symbol;
using namespace quenlark::foundation::live;

namespace engine_testing {

namespace {

// One builder serves a whole scene, so the nextId counter is shared by tracks, clip slots, clips,
// devices and chains, and generated ids follow the order in which they are requested.
class SceneBuilder {
  public:
    SceneBuilder(LiveState& liveState, std::filesystem::path clipFolder)
        : state(liveState), folder(std::move(clipFolder)) {}

    // An object without "id" takes the next counter value, so the first such object gets 1000. An
    // explicit 0 is refused.
    std::uint64_t idOf(const json& object) {
        if (!object.contains("id"))
            return nextId++;
        const auto id = object.at("id").get<std::uint64_t>();
        if (id == 0)
            throw SceneError("id 0 names nothing");
        return id;
    }

    // Absent fields take the defaults shown: a midi track at volume 0.85, routed to the master,
    // monitoring off. The group is set before setOutput because an output of "group" reads it, and
    // clips are built before playSlot because that indexes the slots.
    void buildTrack(Track& track, const json& description) {
        track.setType(trackType(description.value("type", std::string("midi"))));
        track.setVolume(description.value("volume", 0.85f));
        track.setMute(description.value("mute", false));
        track.setSolo(description.value("solo", false));
        track.setMutedViaSolo(description.value("mutedViaSolo", false));
        track.setIsGrouped(description.value("grouped", false));
        track.setGroupTrack(description.value("group", std::int64_t(0)));
        track.setCrossfadeAssign(crossfadeSide(description.value("crossfade", std::string("none"))));
        track.setCrossfader(description.value("crossfader", 0.0f));
        setOutput(track, description.value("output", json("master")));
        track.setInputRouting(description.value("input", std::int64_t(0)), 0);
        track.setInputRoutingChannel(Symbol(description.value("inputChannel", std::string("Post Mixer"))));
        track.setArm(description.value("arm", false));
        track.setMonitoringState(monitoringState(description.value("monitoring", std::string("off"))));
        buildClips(track, description.value("clips", json::array()));
        playSlot(track, description.value("playing", noSlotPlays));
        // Send i of the list sets send i of the track.
        const auto sends = description.value("sends", json::array());
        for (std::size_t index = 0; index < sends.size(); ++index)
            track.setSend(int(index), sends[index].get<float>());
        buildDevices(*track.getChain(), description.value("devices", json::array()));
    }

    // One clip slot per file, each holding a clip of that file.
    void buildClips(Track& track, const json& files) {
        // Each file uses two ids, one for the slot and one for its clip.
        std::vector<std::uint64_t> slotIds;
        for (const auto& file : files) {
            const auto slot = state.getOrCreateClipSlot(nextId++);
            const auto clip = state.getOrCreateClip(nextId++);
            clip->setFilePath(clipPath(file.get<std::string>()));
            slot->setClip(clip);
            slotIds.push_back(slot->getId());
        }
        track.setClipSlots(state, slotIds);
    }

    // The slot's clip plays, launched at beat 0.
    void playSlot(Track& track, int index) {
        // The index is stored even when it is the sentinel for no playing slot.
        track.setPlayingSlotIndex(index);
        if (index == noSlotPlays)
            return;
        const auto& slots = track.getClipSlots();
        // Only the sentinel means nothing plays; -1 or an index past the last slot throws. With
        // two clips, 0 and 1 are accepted.
        if (index < 0 || std::size_t(index) >= slots.size())
            throw SceneError("\"playing\" names no clip slot");
        // The clip is marked playing from beat 0.
        slots[std::size_t(index)]->getClip()->setStatus(ClipStatusPlaying, 0.0f);
    }

    void buildDevices(Chain& chain, const json& devices) {
        std::vector<std::uint64_t> ids;
        for (const auto& description : devices) {
            const auto id = idOf(description);
            buildDevice(*state.getOrCreateDevice(id), description);
            ids.push_back(id);
        }
        // The chain keeps the devices in description order.
        chain.setDevices(state, ids);
    }

  private:
    // Kept at -2 so that -1 is still refused as a slot index.
    static constexpr int noSlotPlays = -2;

    std::string clipPath(const std::string& file) const {
        const std::filesystem::path path(file);
        // A relative path is resolved against the scene's folder, while an absolute path, or any
        // path when no folder was given, is used as written.
        return path.is_relative() && !folder.empty() ? (folder / path).string() : file;
    }

    // Each text maps to a fixed number, and any other text throws.
    static int monitoringState(const std::string& text) {
        if (text == "in")
            return 0;
        if (text == "auto")
            return 1;
        if (text == "off")
            return 2;
        throw SceneError("unknown monitoring \"" + text + "\"");
    }

    static int trackType(const std::string& text) {
        if (text == "audio")
            return TrackTypeAudio;
        if (text == "midi")
            return TrackTypeMidi;
        if (text == "group")
            return TrackTypeGroup;
        throw SceneError("unknown track type \"" + text + "\"");
    }

    static int crossfadeSide(const std::string& text) {
        if (text == "A")
            return 0;
        if (text == "none")
            return 1;
        if (text == "B")
            return 2;
        throw SceneError("unknown crossfade side \"" + text + "\"");
    }

    // An integer role is passed through unchecked, and text must name one of the three roles.
    static int deviceRole(const json& role) {
        if (role.is_number_integer())
            return role.get<int>();
        const auto text = role.get<std::string>();
        if (text == "instrument")
            return RoleInstrument;
        if (text == "effect")
            return RoleEffect;
        if (text == "properties")
            return RoleProperties;
        throw SceneError("unknown device role \"" + text + "\"");
    }

    // An integer output routes to that track id with routing type 4. The texts pick the master,
    // the group set just before, or no output.
    static void setOutput(Track& track, const json& output) {
        if (output.is_number_integer()) {
            track.setOutputRouting(output.get<std::int64_t>(), 4);
            return;
        }
        const auto text = output.get<std::string>();
        if (text == "master")
            track.setOutputRouting(0, 0);
        else if (text == "group")
            track.setOutputRouting(track.getGroupTrack(), Track::feedsGroupRoutingType);
        else if (text == "none")
            track.setOutputRouting(0, 6);
        else
            throw SceneError("unknown output \"" + text + "\"");
    }

    // Integers are checked before other numbers because an integer also counts as a number: 3
    // becomes an int32 and 3.5 a float. Booleans become 0 or 1. Objects, nulls and lists inside
    // lists throw.
    static DeviceParamValue paramValue(const json& value) {
        if (value.is_number_integer())
            return std::int32_t(value.get<std::int64_t>());
        if (value.is_number())
            return value.get<float>();
        if (value.is_string())
            return Symbol(value.get<std::string>());
        if (value.is_boolean())
            return std::int32_t(value.get<bool>() ? 1 : 0);
        throw SceneError("a parameter value must be a number, a string or a list of them");
    }

    void buildDevice(AbletonDeviceRepresentation& device, const json& description) {
        // A device is a rack exactly when it has "chains".
        const bool isRack = description.contains("chains");
        device.setAppId(0);
        device.setActive(description.value("active", true));
        device.setRole(deviceRole(description.value("role", json("effect"))));
        // The default version 1 matches the version the test plug-ins are registered under.
        device.setVersion(description.value("version", 1));
        if (description.contains("class"))
            device.setClass(Symbol(description.at("class").get<std::string>()));
        device.setIsRack(isRack);
        const auto params = description.value("params", json::object());
        for (const auto& [name, value] : params.items()) {
            std::vector<DeviceParamValue> values;
            if (value.is_array())
                for (const auto& each : value)
                    values.push_back(paramValue(each));
            else
                values.push_back(paramValue(value));
            // Every parameter is set with a default transport state, even when it holds a single
            // value.
            device.getOrCreateParam(Symbol(name))->setValues(std::move(values), TransportState());
        }
        if (isRack)
            buildChains(device, description.at("chains"));
        // A note must be exactly two integers, a number and a velocity.
        for (const auto& note : description.value("notes", json::array())) {
            if (!note.is_array() || note.size() != 2 || !note[0].is_number_integer() ||
                !note[1].is_number_integer())
                throw SceneError("a note is [number, velocity]");
            device.addNote(std::make_shared<Note>(note[0].get<int>(), note[1].get<int>(), TransportState()));
        }
    }

    // Chains read their own "devices" through buildDevices, so racks can nest inside chains to any
    // depth.
    void buildChains(AbletonDeviceRepresentation& rack, const json& chains) {
        std::vector<std::uint64_t> ids;
        for (const auto& description : chains) {
            const auto id = idOf(description);
            const auto chain = state.getOrCreateChain(id);
            chain->setVolume(description.value("volume", 0.85f));
            chain->setMute(description.value("mute", false));
            chain->setSolo(description.value("solo", false));
            chain->setMutedViaSolo(description.value("mutedViaSolo", false));
            ids.push_back(id);
            if (description.contains("devices"))
                buildDevices(*chain, description.at("devices"));
        }
        rack.setChains(state, ids);
    }

    LiveState& state;
    std::filesystem::path folder;
    std::uint64_t nextId = 1000;
};

// All track ids are taken before any track is built, so unnamed tracks get consecutive ids: three
// tracks get 1000 to 1002, and their clips and devices start at 1003.
std::vector<std::uint64_t> buildTracks(SceneBuilder& builder, LiveState& state, const json& tracks) {
    std::vector<std::uint64_t> ids;
    for (const auto& description : tracks)
        ids.push_back(builder.idOf(description));
    for (std::size_t index = 0; index < ids.size(); ++index)
        builder.buildTrack(*state.getOrCreateTrack(ids[index]), tracks[index]);
    return ids;
}

// Beat, tempo and playing come from the description, and the two middle values are always 0.
TransportState transportOf(const json& description) {
    return TransportState(description.value("beat", 0.0),
                          description.value("tempo", TransportState::defaultTempo), 0.0, 0.0,
                          description.value("playing", false));
}

} // namespace

// Validation checks the size and frames first; absent fields keep Scene's defaults for size and 1
// frame. Returns use the same builder, so their ids continue the count. The master is built last,
// with the same track defaults as any other track.
Scene loadScene(const json& description, const std::filesystem::path& folder) {
    Scene scene;
    scene.state = std::make_unique<LiveState>();
    auto& state = *scene.state;
    try {
        if (!description.is_object())
            throw SceneError("a scene is a JSON object");
        if (description.contains("size"))
            scene.size = {description.at("size").at(0).get<int>(), description.at("size").at(1).get<int>()};
        scene.frames = description.value("frames", 1);
        if (scene.size.x < 20 || scene.size.y < 20 || scene.size.x > 8192 || scene.size.y > 8192)
            throw SceneError("the size must be between 20 and 8192 pixels on each side");
        if (scene.frames < 1)
            throw SceneError("a scene renders at least one frame");
        scene.transport = transportOf(description.value("transport", json::object()));
        SceneBuilder builder(state, folder);
        state.setTracks(buildTracks(builder, state, description.value("tracks", json::array())));
        const auto returns = description.value("returns", json::array());
        const auto returnIds = buildTracks(builder, state, returns);
        // After building, which set a track type: the list makes them returns.
        state.setReturnTracks(returnIds);
        const auto master = description.value("master", json::object());
        const auto masterId = builder.idOf(master);
        builder.buildTrack(*state.getOrCreateTrack(masterId), master);
        state.setMasterTrack(masterId);
    } catch (const json::exception& error) {
        throw SceneError(std::string("malformed scene: ") + error.what());
    }
    return scene;
}

// Parsing happens outside loadScene's catch, so only parse errors reach the handler here.
// loadScene has already turned every other JSON error into SceneError.
Scene loadSceneFile(const std::filesystem::path& path) {
    std::ifstream file(path);
    if (!file)
        throw SceneError("cannot read " + path.string());
    try {
        return loadScene(json::parse(file), path.parent_path());
    } catch (const json::parse_error& error) {
        throw SceneError(path.string() + " is not JSON: " + error.what());
    }
}

quenlark::foundation::ConnectionConfig testConnectionConfig() {
    quenlark::foundation::ConnectionConfig config;
    config.firstReceivePort = 0; // any free port
    // One port is enough for a test engine.
    config.receivePortCount = 1;
    return config;
}

// The test plug-ins are registered before any scene device needs a class to be made from.
void prepareTestEngine(LiveEngine& engine) {
    registerTestPlugins(engine.getPluginManager());
    engine.createBlendShaders();
}

std::unique_ptr<LiveEngine> makeTestEngine() {
    auto engine = std::make_unique<LiveEngine>(testConnectionConfig());
    prepareTestEngine(*engine);
    return engine;
}

// Texture buffers are updated before the plug-ins, for every frame.
void updateForFrame(LiveEngine& engine, const TransportState& transport, LiveState& state) {
    quenlark::lumatrope::SimplerTextureBuffer::updateAll();
    engine.updatePlugins(transport, state);
}

// Every frame gets the same transport, because the loop never advances the beat.
void renderFrames(LiveEngine& engine, Scene& scene, int frames) {
    for (int frame = 0; frame < frames; ++frame) {
        updateForFrame(engine, scene.transport, *scene.state);
        engine.render(scene.size, *scene.state, scene.transport);
    }
}

namespace {

// A picture counts as showing something if any pixel has non-zero alpha.
bool showsSomething(const std::shared_ptr<quenlark::lumatrope::Fbo>& picture) {
    const auto pixels = quenlark::lumatrope::testing::readPixels(picture);
    return std::any_of(pixels.begin(), pixels.end(), [](const auto& pixel) { return pixel.a > 0; });
}

// Only audio tracks with a slot index of 0 or more count as playing a clip.
bool playsClip(const Track& track) {
    return track.getType() == TrackTypeAudio && track.getPlayingSlotIndex() >= 0;
}

// Every track playing a clip must already have a buffer that shows something. Tracks that play
// nothing are skipped.
bool playingClipsShow(LiveEngine& engine, const LiveState& state) {
    for (const auto& track : state.getTrackList()) {
        if (!playsClip(*track))
            continue;
        const auto buffer = engine.getRenderCache().getTrackBuffer(track->getId());
        if (!buffer || !showsSomething(buffer->getCurrent()))
            return false;
    }
    return true;
}

} // namespace

// Returns true at once when no clip plays. Otherwise frames are rendered until five in a row match
// the previous master picture while every clip shows. The first frame is compared with an empty
// vector and never counts, so at least six frames render.
bool renderUntilClipsShow(LiveEngine& engine, Scene& scene, std::chrono::milliseconds timeout) {
    const auto& tracks = scene.state->getTrackList();
    if (std::none_of(tracks.begin(), tracks.end(), [](const auto& track) { return playsClip(*track); }))
        return true;
    constexpr int steadyFramesWanted = 5;
    const auto giveUp = std::chrono::steady_clock::now() + timeout;
    std::vector<quenlark::lumatrope::testing::Rgba8> last;
    int steadyFrames = 0;
    while (std::chrono::steady_clock::now() < giveUp) {
        renderFrames(engine, scene, 1);
        auto master = quenlark::lumatrope::testing::readPixels(masterPicture(engine, scene));
        // Any change, or any clip still blank, resets the count: after matches on frames 2 to 4, a
        // change on frame 5 puts the count back to 0.
        steadyFrames = master == last && playingClipsShow(engine, *scene.state) ? steadyFrames + 1 : 0;
        if (steadyFrames == steadyFramesWanted)
            return true;
        last = std::move(master);
        // There is a 5 ms wait between frames until the timeout passes.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

std::shared_ptr<quenlark::lumatrope::Fbo> masterPicture(LiveEngine& engine, const Scene& scene) {
    // Null when the master track has no buffer in the render cache yet, for instance before any
    // frame has rendered.
    const auto buffer = engine.getRenderCache().getTrackBuffer(scene.state->getMasterTrack()->getId());
    return buffer ? buffer->getCurrent() : nullptr;
}

} // namespace engine_testing
