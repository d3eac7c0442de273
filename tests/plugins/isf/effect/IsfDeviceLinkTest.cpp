// An "isf" device driven over loopback UDP by a peer that speaks OSC through liblo: what the
// device sends reaches the effect, and the effect's replies come back with their exact types.
#include "engine/registry/PluginRegistrations.h"
#include "engine/registry/PluginRegistry.h"
#include "foundation/files/Watchdog.h"
#include "foundation/live/model/LiveState.h"
#include "tests/foundation/live/support/ConnectionHarness.h"
#include "tests/foundation/support/TemporaryFolder.h"
#include "tests/render/RenderTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>

namespace quenlark::foundation {
namespace {

using testing::configFor;
using testing::ConnectionHarness;
using testing::FakeLivePeer;
using testing::PeerMessage;
using testing::PeerOutMessage;

// The id that every peer message names; replies are checked to carry it as their first value.
constexpr int deviceId = 42;

// The shader reads TIME, so the effect reports that it uses time. Its float, bool and long inputs
// each give a description with a different type-tag pattern.
const char* const shader = R"isf(/*{
    "CREDIT": "Peer test",
    "CATEGORIES": ["Test"],
    "INPUTS": [
        {"NAME": "inputImage", "TYPE": "image"},
        {"NAME": "amount", "TYPE": "float", "MIN": 0.0, "MAX": 2.0, "DEFAULT": 1.0},
        {"NAME": "flag", "TYPE": "bool", "DEFAULT": true},
        {"NAME": "choice", "TYPE": "long", "VALUES": [3, 5], "LABELS": ["three", "five"], "DEFAULT": 5}
    ]
}*/
void main() {
    gl_FragColor = flag ? IMG_THIS_PIXEL(inputImage) * amount * float(choice) : vec4(TIME);
}
)isf";

// The fixture joins a fake peer to the connection over loopback UDP and lets the registered
// plugins make effects from the resulting live state.
class IsfDeviceLinkTest : public ::testing::Test {
  protected:
    // The renderer must be current before any effect compiles. The shader file is written before
    // the test sends its path.
    void SetUp() override {
        ASSERT_TRUE(lumatrope::testing::makeHeadlessRendererCurrent());
        link.start(configFor(peer));
        registerEnginePlugins(manager);
        std::ofstream(shaderPath) << shader;
    }
    // Effects are cleared first, then queued console messages are delivered, and the file watcher
    // is shut down last.
    void TearDown() override {
        manager.clear();
        link.console.deliverPending();
        Watchdog::shutdown();
    }

    // The effect's replies to the device that arrived on the first device port, in order.
    std::vector<PeerMessage> replies() {
        std::vector<PeerMessage> found;
        // A reply is kept only if it arrived on the first device port, has at least two values,
        // and its second value begins with "isf_". Other responses on the same address are
        // skipped.
        for (const auto& message : peer.receivedWithAddress("/quenlark/response"))
            if (message.receivedOnPort == peer.ports().deviceA && message.typeTags.size() > 1 &&
                message.stringAt(1).starts_with("isf_"))
                found.push_back(message);
        return found;
    }

    // Waits until a reply with that field has arrived on the first device port.
    bool waitForField(const std::string& field, std::size_t count = 1) {
        // The predicate ignores the message it is handed and recounts every reply so far. It
        // therefore finishes as soon as the total for the field reaches count, and it returns
        // false if the wait gives up first.
        return peer
            .waitFor([&](const PeerMessage&) {
                std::size_t seen = 0;
                for (const auto& reply : replies())
                    seen += reply.typeTags.size() > 1 && reply.stringAt(1) == field;
                return seen >= count;
            })
            .has_value();
    }

    FakeLivePeer peer;
    ConnectionHarness link;
    // The manager accepts only the app ids listed in acceptedAppIds, so the device must announce
    // one of them.
    PluginManager manager{{acceptedAppIds.begin(), acceptedAppIds.end()}};
    testing::TemporaryFolder folder;
    std::string shaderPath = (folder / "PeerShader.fs").string();
};

TEST_F(IsfDeviceLinkTest, APeerLoadsAShaderAndHearsItsDescriptionThenAReloadAfterAnEdit) {
    const int port = link.connection->getReceivePort();
    // Each device message begins with two floats and the device id. What follows sets app, role,
    // version, class and the file path in turn.
    peer.send(port, PeerOutMessage("/quenlark/device").f(0).f(0).i(deviceId).s("app").i(1));
    peer.send(port, PeerOutMessage("/quenlark/device").f(0).f(0).i(deviceId).s("role").s("effect"));
    peer.send(port, PeerOutMessage("/quenlark/device").f(0).f(0).i(deviceId).s("version").i(2));
    peer.send(port, PeerOutMessage("/quenlark/device").f(0).f(0).i(deviceId).s("class").s("isf"));
    peer.send(
        port,
        PeerOutMessage("/quenlark/device").f(0).f(0).i(deviceId).s("params").s("isfPath").s(shaderPath));
    peer.send(port, PeerOutMessage("/quenlark/song").f(0).f(0).s("tracks").i(3));
    // The song needs three tracks before chain 3 can hold the device, and only an active device in
    // a chain is made into an effect.
    peer.send(port, PeerOutMessage("/quenlark/chain").f(0).f(0).i(3).s("devices").i(deviceId));
    peer.send(port, PeerOutMessage("/quenlark/native_device").f(0).f(0).i(deviceId).s("is_active").i(1));
    const auto state = [&] { return link.connection->getLiveState(); };
    // tickUntil pumps the connection until the state shows all three conditions; on failure it
    // prints the link's diagnostics.
    ASSERT_TRUE(link.tickUntil([&] {
        const auto device = state()->getOrCreateDevice(deviceId);
        return device->isActive() && !device->getOrCreateParam(Symbol("isfPath"))->getValues().empty() &&
               !state()->getLiveChains().empty();
    })) << ::testing::PrintToString(link.diagnostics);
    // This update makes the effect from the live state, and the effect then replies to the peer.
    manager.update(live::TransportState(), *state());
    // Made for a device that already names a file, the effect loads it, then loads it again
    // when its "reset" observer first runs: the device hears the description twice.
    ASSERT_TRUE(waitForField("isf_categories", 2));

    struct Expected {
        std::string field;
        std::string typeTags;
    };
    // The first value is the device id, then the field, then the field's own values. The four
    // isf_inputs rows are the float, bool and long inputs and a closing "done", whose pattern is
    // "iss".
    const std::vector<Expected> expected{
        {"isf_new", "is"},          {"isf_path", "iss"},
        {"isf_name", "iss"},        {"isf_filtertype", "iss"},
        {"isf_uses_time", "isi"},   {"isf_inputs", "issssfff"},
        {"isf_inputs", "issssi"},   {"isf_inputs", "issssiiissssii"},
        {"isf_inputs", "iss"},      {"isf_credit", "iss"},
        {"isf_description", "iss"}, {"isf_categories", "iss"},
    };
    const auto received = replies();
    // The description is sent twice, so the same twelve fields repeat in the same order.
    ASSERT_EQ(received.size(), 2 * expected.size());
    for (std::size_t i = 0; i < 2 * expected.size(); ++i) {
        // i % expected.size() maps the second round, 12 to 23, back onto the same expectations.
        const auto& [field, typeTags] = expected[i % expected.size()];
        EXPECT_EQ(received[i].intAt(0), deviceId) << i;
        EXPECT_EQ(received[i].stringAt(1), field) << i;
        EXPECT_EQ(received[i].typeTags, typeTags) << field;
    }
    EXPECT_EQ(received[1].stringAt(2), shaderPath);
    EXPECT_EQ(received[2].stringAt(2), "PeerShader");
    EXPECT_EQ(received[3].stringAt(2), "filter");
    EXPECT_EQ(received[4].intAt(2), 1);
    // In the float row, values after the id and field run as type, name, label, minimum, maximum
    // and default, so index 6 is MAX 2.0.
    EXPECT_EQ(received[5].stringAt(3), "amount");
    EXPECT_FLOAT_EQ(received[5].floatAt(6), 2.0f);
    EXPECT_EQ(received[7].stringAt(9), "three");
    EXPECT_EQ(received[7].intAt(13), 5);
    EXPECT_EQ(received[8].stringAt(2), "done");
    EXPECT_EQ(received[9].stringAt(2), "Peer test");
    // The shader has no DESCRIPTION, and a missing text is sent as "-".
    EXPECT_EQ(received[10].stringAt(2), "-");
    EXPECT_EQ(received[11].stringAt(2), "Test");

    // An edit of the file: the watcher's reload, then the next frame's update, says it anew.
    Watchdog::waitForNextPoll();
    const auto before = std::filesystem::last_write_time(shaderPath);
    std::ofstream(shaderPath) << shader << "// edited\n";
    // The file time moves two seconds past the earlier one, so a coarse file clock still shows it
    // as newer.
    std::filesystem::last_write_time(shaderPath, before + std::chrono::seconds(2));
    Watchdog::waitForNextPoll();
    // deliverPending runs the reload that the watcher queued; nothing reaches the peer until the
    // following update.
    link.console.deliverPending();
    manager.update(live::TransportState(), *state());
    ASSERT_TRUE(waitForField("isf_categories", 3));
    EXPECT_EQ(replies().size(), 3 * expected.size());
    // The third round begins at index 24 with isf_new, so the edit produced a complete fresh
    // description.
    EXPECT_EQ(replies()[2 * expected.size()].stringAt(1), "isf_new");

    // A broken edit reaches the peer as an error with its flag and text.
    std::ofstream(shaderPath) << "/*{\"INPUTS\": [}*/\n";
    // Four seconds keeps this write newer than the edit before it.
    std::filesystem::last_write_time(shaderPath, before + std::chrono::seconds(4));
    Watchdog::waitForNextPoll();
    link.console.deliverPending();
    manager.update(live::TransportState(), *state());
    ASSERT_TRUE(waitForField("isf_error"));
    const auto error = replies().back();
    // The error carries the id, the field, a flag and the text. Flag 1 marks a shader that failed
    // to parse, as against 0 for a missing file.
    EXPECT_EQ(error.typeTags, "isis");
    EXPECT_EQ(error.intAt(2), 1);
    EXPECT_EQ(error.stringAt(3).rfind("Failed to create shader 'PeerShader'\nError parsing metadata: ", 0),
              0u)
        << error.stringAt(3);
}

} // namespace
} // namespace quenlark::foundation
