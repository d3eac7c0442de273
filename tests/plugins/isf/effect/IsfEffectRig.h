#pragma once

#include "foundation/diagnostics/Console.h"
#include "foundation/files/Watchdog.h"
#include "foundation/live/model/AbletonDeviceRepresentation.h"
#include "foundation/util/TimeSource.h"
#include "plugins/isf/effect/Isf.h"
#include "render/ShaderProcessor.h"
#include "tests/foundation/live/support/RecordingSender.h"
#include "tests/foundation/support/MessageLoop.h"
#include "tests/foundation/support/NewerFile.h"
#include "tests/foundation/support/TemporaryFolder.h"
#include "tests/render/RenderTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace isf_testing {

using quenlark::foundation::Symbol;
using quenlark::foundation::live::DeviceParamValue;
using quenlark::foundation::live::OscOutValue;
using quenlark::foundation::live::TransportState;

// One "isf" device with its effect on the headless context, shader files in a folder of
// its own, the device replies recorded, and the console and file watcher delivered by hand.
class IsfEffectRig : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(quenlark::lumatrope::testing::makeHeadlessRendererCurrent());
        device->setId(7);
        device->setClass(Symbol("isf"));
        device->setVersion(2);
        consoleListener = quenlark::foundation::Console::addMessageListener(
            [this](const quenlark::foundation::ConsoleMessage& message) { console.push_back(message.text); });
    }
    void TearDown() override {
        effect.reset();
        loop.runPending();
        quenlark::foundation::Console::removeMessageListener(consoleListener);
        quenlark::foundation::Watchdog::shutdown();
    }

    // Writes a shader file, later than any earlier version so that the watcher sees it.
    std::string write(const std::string& name, const std::string& text) {
        const auto file = folder / name;
        quenlark::foundation::testing::writeNewerFile(file, text);
        return file.string();
    }

    void make() { effect = std::make_shared<Isf>(device); }
    void set(const std::string& name, std::vector<DeviceParamValue> values) {
        device->getOrCreateParam(Symbol(name))->setValues(std::move(values), TransportState());
    }
    bool hasParam(const std::string& name) const {
        for (const auto& param : device->getParams())
            if (param->getName() == Symbol(name))
                return true;
        return false;
    }

    // The fields of the replies so far, in order; the record is emptied.
    std::vector<std::string> takeFields() {
        std::vector<std::string> fields;
        for (const auto& message : sender.deviceMessages)
            fields.push_back(message.field);
        sender.deviceMessages.clear();
        return fields;
    }
    std::vector<OscOutValue> firstValuesOf(const std::string& field) const {
        for (const auto& message : sender.deviceMessages)
            if (message.field == field)
                return message.values;
        return {};
    }

    // The file watcher's next poll and the reload it queued, then the console lines.
    void deliverFileChanges() {
        quenlark::foundation::Watchdog::waitForNextPoll();
        ASSERT_TRUE(loop.runPending());
    }
    void deliverConsole() { ASSERT_TRUE(loop.runPending()); }

    // The per-frame calls and render of one frame at the given clock time.
    void renderFrame(const std::shared_ptr<quenlark::lumatrope::Fbo>& source,
                     const std::shared_ptr<quenlark::lumatrope::Fbo>& target, double time = 0.0,
                     const SidechainTextures& images = {}) {
        const TransportState transport(0.0, 120.0, time, 0.0, false);
        effect->clearSidechains();
        effect->update(transport);
        effect->render(transport, source, target, images);
    }

    quenlark::foundation::testing::MessageLoop loop;
    quenlark::foundation::testing::TemporaryFolder folder;
    RecordingSender sender;
    std::shared_ptr<quenlark::foundation::live::AbletonDeviceRepresentation> device =
        std::make_shared<quenlark::foundation::live::AbletonDeviceRepresentation>();
    std::shared_ptr<Isf> effect;
    std::vector<std::string> console;
    quenlark::foundation::Console::ListenerId consoleListener = 0;
};

// An 8-bit picture whose pixels all differ: red across, green up, some alpha below 1.
inline std::shared_ptr<quenlark::lumatrope::Fbo> patternFbo(glm::ivec2 size) {
    using quenlark::lumatrope::testing::Rgba8;
    std::vector<Rgba8> pixels;
    for (int y = 0; y < size.y; ++y)
        for (int x = 0; x < size.x; ++x)
            pixels.emplace_back(x * 255 / size.x, y * 255 / size.y, 100, y < size.y / 2 ? 255 : 160);
    auto fbo = quenlark::lumatrope::testing::makeFbo(size);
    quenlark::lumatrope::ShaderProcessor copy("pass.vert", "pass.frag");
    copy.setInputTexture(quenlark::lumatrope::testing::makeTexture(size, pixels, {false, false, 0, 0}));
    copy.draw(fbo);
    return fbo;
}

// Sends what std::cout receives into a text while it lives.
class CoutCapture {
  public:
    CoutCapture() : previous(std::cout.rdbuf(captured.rdbuf())) {}
    ~CoutCapture() { std::cout.rdbuf(previous); }
    std::string text() const { return captured.str(); }

  private:
    std::ostringstream captured;
    std::streambuf* previous;
};

} // namespace isf_testing
