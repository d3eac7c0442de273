#include "tests/engine/support/Scene.h"

#include "tests/engine/support/EngineTestPlugins.h"

#include "foundation/live/model/Note.h"

#include <fstream>

using nlohmann::json;
using quenlark::foundation::Symbol;
using namespace quenlark::foundation::live;

namespace engine_testing {

namespace {

class SceneBuilder {
  public:
    explicit SceneBuilder(LiveState& liveState) : state(liveState) {}

    std::uint64_t idOf(const json& object) {
        if (!object.contains("id"))
            return nextId++;
        const auto id = object.at("id").get<std::uint64_t>();
        if (id == 0)
            throw SceneError("id 0 names nothing");
        return id;
    }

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
        buildClips(track, description.value("clips", json::array()));
        const auto sends = description.value("sends", json::array());
        for (std::size_t index = 0; index < sends.size(); ++index)
            track.setSend(int(index), sends[index].get<float>());
        buildDevices(*track.getChain(), description.value("devices", json::array()));
    }

    // One clip slot per file, each holding a clip of that file.
    void buildClips(Track& track, const json& files) {
        std::vector<std::uint64_t> slotIds;
        for (const auto& file : files) {
            const auto slot = state.getOrCreateClipSlot(nextId++);
            const auto clip = state.getOrCreateClip(nextId++);
            clip->setFilePath(file.get<std::string>());
            slot->setClip(clip);
            slotIds.push_back(slot->getId());
        }
        track.setClipSlots(state, slotIds);
    }

    void buildDevices(Chain& chain, const json& devices) {
        std::vector<std::uint64_t> ids;
        for (const auto& description : devices) {
            const auto id = idOf(description);
            buildDevice(*state.getOrCreateDevice(id), description);
            ids.push_back(id);
        }
        chain.setDevices(state, ids);
    }

  private:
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
        const bool isRack = description.contains("chains");
        device.setAppId(0);
        device.setActive(description.value("active", true));
        device.setRole(deviceRole(description.value("role", json("effect"))));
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
            device.getOrCreateParam(Symbol(name))->setValues(std::move(values), TransportState());
        }
        if (isRack)
            buildChains(device, description.at("chains"));
        for (const auto& note : description.value("notes", json::array())) {
            if (!note.is_array() || note.size() != 2 || !note[0].is_number_integer() ||
                !note[1].is_number_integer())
                throw SceneError("a note is [number, velocity]");
            device.addNote(std::make_shared<Note>(note[0].get<int>(), note[1].get<int>(), TransportState()));
        }
    }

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
    std::uint64_t nextId = 1000;
};

std::vector<std::uint64_t> buildTracks(SceneBuilder& builder, LiveState& state, const json& tracks) {
    std::vector<std::uint64_t> ids;
    for (const auto& description : tracks)
        ids.push_back(builder.idOf(description));
    for (std::size_t index = 0; index < ids.size(); ++index)
        builder.buildTrack(*state.getOrCreateTrack(ids[index]), tracks[index]);
    return ids;
}

} // namespace

Scene loadScene(const json& description) {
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
        SceneBuilder builder(state);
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

Scene loadSceneFile(const std::filesystem::path& path) {
    std::ifstream file(path);
    if (!file)
        throw SceneError("cannot read " + path.string());
    try {
        return loadScene(json::parse(file));
    } catch (const json::parse_error& error) {
        throw SceneError(path.string() + " is not JSON: " + error.what());
    }
}

std::unique_ptr<LiveEngine> makeTestEngine() {
    quenlark::foundation::ConnectionConfig config;
    config.firstReceivePort = 0; // any free port
    config.receivePortCount = 1;
    auto engine = std::make_unique<LiveEngine>(config);
    registerTestPlugins(engine->getPluginManager());
    engine->createBlendShaders();
    return engine;
}

void renderFrames(LiveEngine& engine, Scene& scene, int frames) {
    for (int frame = 0; frame < frames; ++frame) {
        const TransportState transport;
        engine.updatePlugins(transport, *scene.state);
        engine.render(scene.size, *scene.state, transport);
    }
}

std::shared_ptr<quenlark::lumatrope::Fbo> masterPicture(LiveEngine& engine, const Scene& scene) {
    const auto buffer = engine.getRenderCache().getTrackBuffer(scene.state->getMasterTrack()->getId());
    return buffer ? buffer->getCurrent() : nullptr;
}

} // namespace engine_testing
