// The sampler instrument: what it tells its device while it opens and loads a file, how it
// reads its parameters, and how notes and the transport reach its voices.
#include "plugins/simpler/assets/SimplerAssetImage.h"
#include "plugins/simpler/instrument/Simpler.h"
#include "plugins/simpler/textures/SimplerRamTextureProvider.h"
#include "tests/foundation/live/support/ConsoleRecorder.h"
#include "tests/foundation/live/support/RecordingSender.h"
#include "tests/plugins/simpler/support/FakeTexture.h"
#include "tests/plugins/simpler/support/SamplerFixtures.h"
#include "tests/plugins/simpler/support/SteppedDecodingClock.h"
#include "tests/render/RenderTestSupport.h"

#include "foundation/live/model/AbletonDeviceRepresentation.h"

#include <gtest/gtest.h>

#include <limits>
#include <sstream>
#include <stdexcept>

namespace quenlark::lumatrope {
namespace {

using foundation::Symbol;
using foundation::live::AbletonDeviceRepresentation;
using foundation::live::DeviceParamValue;
using foundation::live::OscOutValue;
using testing::SamplerFixtures;

// One message as "field t:value ...", t the OSC type (i, f or s), so that a test sees the
// argument types the device receives.
std::string describe(const RecordingSender::DeviceMessage& message) {
    // Formats the message as its field, then " i:", " f:" or " s:" followed by each value.
    std::ostringstream text;
    text << message.field;
    for (const auto& value : message.values) {
        std::visit(
            [&](const auto& each) {
                using T = std::decay_t<decltype(each)>;
                // int32 maps to i and float to f; every other alternative is written as s with its
                // stream output.
                text << (std::is_same_v<T, std::int32_t> ? " i:"
                         : std::is_same_v<T, float>      ? " f:"
                                                         : " s:")
                     << each;
            },
            value.get());
    }
    return text.str();
}

// The clock is the third argument and whether the transport plays the last; the other arguments
// are fixed.
TransportState clockAt(double clock, bool playing = false) {
    return TransportState(0.0, 120.0, clock, 0.0, playing);
}

// An asset that opens but gives nothing to play, so no engine can be made for it.
class FramelessAsset : public SimplerAssetImage {
  public:
    using SimplerAssetImage::SimplerAssetImage;
    // Reports that it has no frames, so the instrument makes no engine for it.
    bool providesNoFrames() const override { return true; }
};

// A video of 100 frames at 25 frames a second that is never decoded here.
class HundredFrameVideo : public SimplerAssetImage {
  public:
    using SimplerAssetImage::SimplerAssetImage;
    // Not a still, with 100 frames at 25 fps, so the region and slices are bounded by 100 frames
    // and 4 s.
    bool isStill() const override { return false; }
    float getFps() const override { return 25.0f; }
    int getFrameCount() const override { return 100; }
};

class SimplerInstrumentTest : public ::testing::Test {
  protected:
    // The sampler is released first, and then the shared asset maker is restored, so a test that
    // replaced it cannot affect the next test.
    ~SimplerInstrumentTest() override {
        sampler.reset();
        Simpler::setAssetMaker(createSimplerAsset);
    }

    // The id 7 here is the id that sent() checks on every message.
    Simpler& make(int version) {
        device->setId(7);
        device->setVersion(version);
        // Each call replaces the previous sampler with a new one on the same device.
        sampler = std::make_shared<Simpler>(device);
        return *sampler;
    }

    void set(const std::string& name, std::vector<DeviceParamValue> values) {
        // Stores the values on the device's parameter, using a default transport.
        device->getOrCreateParam(Symbol(name))->setValues(std::move(values), TransportState());
    }
    void setPath(const std::string& path) { set("path", {Symbol(path)}); }

    // One frame as the program runs it: the samplers' decoding, every parameter, update.
    void frame(double clock) {
        // Decoding runs first, so the parameters and the update see the frames delivered in this
        // frame.
        SimplerTextureBuffer::updateAll();
        // Every parameter is passed on each frame, changed or not.
        for (const auto& parameter : device->getParams())
            sampler->parameterChanged(parameter->getName(), parameter);
        sampler->update(clockAt(clock));
    }

    // The messages sent since the last call.
    std::vector<std::string> sent() {
        std::vector<std::string> texts;
        for (const auto& message : sender.deviceMessages) {
            EXPECT_EQ(message.deviceId, 7);
            texts.push_back(describe(message));
        }
        // Cleared so that each call returns only what was sent since the previous call.
        sender.deviceMessages.clear();
        return texts;
    }

    bool haveRenderer = testing::makeHeadlessRendererCurrent();
    RecordingSender sender;
    std::shared_ptr<AbletonDeviceRepresentation> device = std::make_shared<AbletonDeviceRepresentation>();
    std::shared_ptr<Simpler> sampler;
};

using Messages = std::vector<std::string>;

Messages join(Messages first, const Messages& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

TEST_F(SimplerInstrumentTest,
       AStillImageReportsItsFileAndLoadsAtTheFirstCheckAndTheSamePathOnlyResendsTheInfo) {
    const auto png = SamplerFixtures::get().png().string();
    ASSERT_FALSE(png.empty());
    make(3);
    // Nothing is sent before a path is set.
    EXPECT_EQ(sent(), Messages{}) << "no path yet";
    set("region", {1, 600});
    setPath(png);
    // Setting the path alone brings the integer 0 report, before any frame runs.
    EXPECT_EQ(sent(), Messages{"percentageLoaded i:0"});

    frame(1.0);
    // A still opens and loads in one frame: 600 frames from the region, 30 fps, then a float 0 and
    // a float 100 at once.
    EXPECT_EQ(sent(), (Messages{"percentageLoaded i:0", "frames s:" + png + " i:600", "fps f:30",
                                "fileInfo s:" + png + " i:600 f:30", "percentageLoaded f:0",
                                "percentageLoaded f:100"}));
    const auto engine = sampler->getEngine();
    ASSERT_TRUE(engine);
    frame(2.0);
    EXPECT_EQ(sent(), Messages{}) << "loaded: no more checks";

    // The same path set again: nothing is sent until the next frame, which resends the file info
    // and the final 100 without loading again.
    setPath(png);
    EXPECT_EQ(sent(), Messages{});
    frame(3.0);
    EXPECT_EQ(sent(), (Messages{"frames s:" + png + " i:600", "fps f:30", "fileInfo s:" + png + " i:600 f:30",
                                "percentageLoaded f:100"}));
    EXPECT_EQ(sampler->getEngine(), engine) << "nothing was loaded again";
}

TEST_F(SimplerInstrumentTest, AnSvgDocumentPlaysButItsPercentageStaysAtZero) {
    const auto svg = SamplerFixtures::get().svg().string();
    ASSERT_FALSE(svg.empty());
    make(4);
    set("region", {1, 600});
    setPath(svg);
    sent();
    for (const double clock : {1.0, 1.2, 1.4})
        frame(clock);
    // Across three frames the percentage stays at the float 0 and never reaches 100, yet an engine
    // exists.
    EXPECT_EQ(sent(), (Messages{"percentageLoaded i:0", "frames s:" + svg + " i:600", "fps f:30",
                                "fileInfo s:" + svg + " i:600 f:30", "percentageLoaded f:0"}));
    EXPECT_TRUE(sampler->getEngine());
}

TEST_F(SimplerInstrumentTest, AVideoReportsRisingFloatPercentagesAtMostEveryTenthOfASecondUpToOneHundred) {
    const auto clip = SamplerFixtures::get().frameIndexedClip().string();
    ASSERT_FALSE(clip.empty());
    // Version 2 reports progress under "state", and version 4 under "percentageLoaded".
    for (const auto& [version, field] : {std::pair{2, "state"}, std::pair{4, "percentageLoaded"}}) {
        SCOPED_TRACE(version);
        // Three of the clip's 100 frames fit in each frame's budget.
        testing::SteppedDecodingClock clock(100.0, 0.003);
        make(version);
        set("region", {1, 100});
        setPath(clip);
        std::vector<std::pair<double, float>> reports;
        // At most 60 frames of 40 ms, stopping once a report reaches 100.
        for (int index = 0; index < 60 && (reports.empty() || reports.back().second < 100.0f); ++index) {
            const double now = 100.0 + index * 0.04;
            clock.set(now);
            frame(now);
            for (const auto& message : sender.deviceMessages) {
                // Only float values count, which leaves out the integer 0 sent on opening.
                if (message.field == field && std::holds_alternative<float>(message.values.at(0).get()))
                    reports.emplace_back(now, std::get<float>(message.values.at(0).get()));
            }
            sender.deviceMessages.clear();
        }
        ASSERT_GE(reports.size(), 3u);
        EXPECT_EQ(reports.back().second, 100.0f);
        for (std::size_t index = 1; index < reports.size(); ++index) {
            EXPECT_GT(reports[index].second, reports[index - 1].second);
            // Each gap between reports is longer than the check interval, so several 40 ms frames
            // pass between reports.
            EXPECT_GT(reports[index].first - reports[index - 1].first, Simpler::percentageCheckInterval);
        }
        // Released before the next version, so each version starts from a new sampler.
        sampler.reset();
    }
}

TEST_F(SimplerInstrumentTest, ClearingThePathIsReportedByVersionAndOnlyOnce) {
    // The exact messages each version sends when the path is cleared, strings included; version 2
    // sends a different set from versions 3 and 4.
    const std::vector<std::pair<int, Messages>> cases{
        {2, {"percentageLoaded i:0", "state i:0", "frames s:n", "fps i:30"}},
        {3, {"percentageLoaded i:0", "fileInfo s:ull"}},
        {4, {"percentageLoaded i:0", "fileInfo s:ull"}},
    };
    for (const auto& [version, expected] : cases) {
        SCOPED_TRACE(version);
        make(version);
        setPath("/clips/a.png");
        sent();
        // "none" clears the stored path.
        setPath("none");
        EXPECT_EQ(sent(), expected);
        setPath("none");
        EXPECT_EQ(sent(), Messages{}) << "the stored path is already empty";
    }
}

TEST_F(SimplerInstrumentTest, AFileThatDoesNotOpenIsReportedEveryFrameButProbedOnlyEveryTwoSeconds) {
    foundation::testing::ConsoleRecorder console;
    int probes = 0;
    // Counts each probe and fails it with an exception, as a missing file would.
    Simpler::setAssetMaker([&probes](const std::string& path) -> std::shared_ptr<SimplerAsset> {
        ++probes;
        throw std::runtime_error("File at path " + path + " does not exist");
    });
    make(3);
    setPath("/missing/clip.mov");
    sent();
    // Frames every half second: the failure is reported on every frame.
    for (const double clock : {10.0, 10.5, 11.0, 11.5, 12.0, 12.5}) {
        frame(clock);
        EXPECT_EQ(sent(), Messages{"fileInfo s:/missing/clip.mov s:notFound"}) << clock;
    }
    // Probes run only at 10 s and 12 s, two seconds apart.
    EXPECT_EQ(probes, 2) << "at 10 and at 12 seconds";
    // The same error is logged once, at level 2, although it was thrown twice.
    EXPECT_EQ(console.count(2, "File at path /missing/clip.mov does not exist"), 1);

    setPath("/missing/other.mov");
    frame(12.6);
    // A different path is probed at 12.6 s, without waiting out the two seconds.
    EXPECT_EQ(probes, 3) << "a new path is probed at once";
}

TEST_F(SimplerInstrumentTest, AnEngineThatCannotBeMadeIsReportedOnceUntilTheRegionChanges) {
    // Every path opens as an asset with no frames, so no engine can be made.
    Simpler::setAssetMaker([](const std::string& path) { return std::make_shared<FramelessAsset>(path); });
    for (const auto& [version, failure] :
         {std::pair{2, "state i:-1"}, std::pair{3, "percentageLoaded i:-1"}}) {
        SCOPED_TRACE(version);
        make(version);
        setPath("/clips/empty.png");
        set("region", {1, 10});
        sent();
        // The file opens and reports its info, then the version's failure value -1.
        const Messages opened{"frames s:/clips/empty.png i:600", "fps f:30",
                              "fileInfo s:/clips/empty.png i:600 f:30", "percentageLoaded f:0", failure};
        frame(1.0);
        EXPECT_EQ(sent(), join({"percentageLoaded i:0"}, opened));
        frame(2.0);
        // The failure is not reported again while nothing changes.
        EXPECT_EQ(sent(), Messages{});
        EXPECT_FALSE(sampler->getEngine());
        set("region", {2, 10});
        frame(3.0);
        EXPECT_EQ(sent(), join({"percentageLoaded i:0"}, opened));
    }
}

TEST_F(SimplerInstrumentTest, ParametersFillTheEngineSettingsByTheDeviceVersion) {
    using Check = std::function<void(const SimplerEngineProperties&)>;
    struct Case {
        int version;
        std::string name;
        // Sent in turn, each taken in by the instrument before the next.
        std::vector<std::vector<DeviceParamValue>> sends;
        Check check;
    };
    // NaN and infinity are sent second in some cases, to check that an invalid value keeps the
    // earlier one.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Worked cases: region start 5 becomes 4 and starts 1 and 0 both become 0; percentages become
    // fractions (25 gives 0.25); milliseconds become seconds (250 gives 0.25); out-of-range modes
    // give 0; opavel is clamped to between 0 and 1; version 4 turns quarterTurns 3 into 1, and
    // version 3 keeps it; useMs sets seconds on version 3 and useBeats 0 sets them on version 4;
    // an empty bpm gives 120, while 0, negative and infinite values keep 90.
    const std::vector<Case> cases{
        {3,
         "region",
         {{5, 100}},
         [](auto& p) { EXPECT_EQ(std::pair(p.timing.regionStart, p.timing.regionEnd), std::pair(4, 100)); }},
        {3,
         "region",
         {{1, 100}},
         [](auto& p) { EXPECT_EQ(std::pair(p.timing.regionStart, p.timing.regionEnd), std::pair(0, 100)); }},
        {3,
         "region",
         {{0, 100}},
         [](auto& p) { EXPECT_EQ(std::pair(p.timing.regionStart, p.timing.regionEnd), std::pair(0, 100)); }},
        {3, "loopstart", {{25.0f}}, [](auto& p) { EXPECT_FLOAT_EQ(p.loop.loopStart, 0.25f); }},
        {3, "looplength", {{50}}, [](auto& p) { EXPECT_FLOAT_EQ(p.loop.loopLength, 0.5f); }},
        {3, "length", {{80.0f}}, [](auto& p) { EXPECT_FLOAT_EQ(p.loop.length, 0.8f); }},
        {3, "loop", {{1}}, [](auto& p) { EXPECT_TRUE(p.loop.loop); }},
        {3, "loop", {{2}}, [](auto& p) { EXPECT_FALSE(p.loop.loop); }},
        {3, "voices", {{6}}, [](auto& p) { EXPECT_EQ(p.voices, 6); }},
        {3, "blending", {{Symbol("Additive")}}, [](auto& p) { EXPECT_EQ(p.blending, 0); }},
        {3, "blending", {{Symbol("Normal")}}, [](auto& p) { EXPECT_EQ(p.blending, 2); }},
        {3, "blending", {{Symbol("Alpha")}}, [](auto& p) { EXPECT_EQ(p.blending, 2); }},
        {3,
         "blending",
         {{Symbol("Alpha")}, {Symbol("Screen")}},
         [](auto& p) { EXPECT_EQ(p.blending, 2) << "unchanged"; }},
        {3, "blending", {{Symbol("Alpha")}, {4}}, [](auto& p) { EXPECT_EQ(p.blending, 2) << "unchanged"; }},
        {3, "retrigger", {{2}}, [](auto& p) { EXPECT_TRUE(p.retrigger); }},
        {3,
         "useMs",
         {{1}},
         [](auto& p) { EXPECT_TRUE(p.envelopeTimes.timeInSeconds && p.fadeTimes.timeInSeconds); }},
        {4,
         "useMs",
         {{1}},
         [](auto& p) { EXPECT_FALSE(p.envelopeTimes.timeInSeconds || p.fadeTimes.timeInSeconds); }},
        {4,
         "useBeats",
         {{0}},
         [](auto& p) { EXPECT_TRUE(p.envelopeTimes.timeInSeconds && p.fadeTimes.timeInSeconds); }},
        {3,
         "useBeats",
         {{0}},
         [](auto& p) { EXPECT_FALSE(p.envelopeTimes.timeInSeconds || p.fadeTimes.timeInSeconds); }},
        {3, "attack", {{1.5f}}, [](auto& p) { EXPECT_FLOAT_EQ(p.envelopeTimes.attackBeats, 1.5f); }},
        {3, "release", {{2.0f}}, [](auto& p) { EXPECT_FLOAT_EQ(p.envelopeTimes.releaseBeats, 2.0f); }},
        {3, "attackMs", {{250.0f}}, [](auto& p) { EXPECT_FLOAT_EQ(p.envelopeTimes.attackSeconds, 0.25f); }},
        {3, "releaseMs", {{1500}}, [](auto& p) { EXPECT_FLOAT_EQ(p.envelopeTimes.releaseSeconds, 1.5f); }},
        {3, "playbackMode", {{2}}, [](auto& p) { EXPECT_EQ(p.playbackMode, 2); }},
        {3, "playbackMode", {{5}}, [](auto& p) { EXPECT_EQ(p.playbackMode, 0); }},
        {3, "fadeInTime", {{0.5f}}, [](auto& p) { EXPECT_FLOAT_EQ(p.fadeTimes.fadeInBeats, 0.5f); }},
        {3, "fadeOutTime", {{1}}, [](auto& p) { EXPECT_FLOAT_EQ(p.fadeTimes.fadeOutBeats, 1.0f); }},
        {3, "fadeInTimeMs", {{100.0f}}, [](auto& p) { EXPECT_FLOAT_EQ(p.fadeTimes.fadeInSeconds, 0.1f); }},
        {3, "fadeOutTimeMs", {{40.0f}}, [](auto& p) { EXPECT_FLOAT_EQ(p.fadeTimes.fadeOutSeconds, 0.04f); }},
        {3, "opavel", {{40.0f}}, [](auto& p) { EXPECT_FLOAT_EQ(p.opacityByVelocity, 0.4f); }},
        {3,
         "opavel",
         {{250.0f}},
         [](auto& p) { EXPECT_FLOAT_EQ(p.opacityByVelocity, 1.0f) << "at most 100 %"; }},
        {3, "opavel", {{-10.0f}}, [](auto& p) { EXPECT_FLOAT_EQ(p.opacityByVelocity, 0.0f); }},
        {3,
         "opavel",
         {{40.0f}, {nan}},
         [](auto& p) { EXPECT_FLOAT_EQ(p.opacityByVelocity, 0.4f) << "kept"; }},
        {3, "stretchmode", {{2}}, [](auto& p) { EXPECT_EQ(p.stretchMode, StretchMode::Stretch); }},
        {4, "quarterTurns", {{3}}, [](auto& p) { EXPECT_EQ(p.quarterTurns, 1); }},
        {3, "quarterTurns", {{3}}, [](auto& p) { EXPECT_EQ(p.quarterTurns, 3); }},
        {3,
         "triggerMode",
         {{0}},
         [](auto& p) { EXPECT_EQ(std::pair(p.triggerMode, p.sliceTriggerMode), std::pair(0, 0)); }},
        {3,
         "triggerMode",
         {{7}},
         [](auto& p) { EXPECT_EQ(std::pair(p.triggerMode, p.sliceTriggerMode), std::pair(0, 0)); }},
        {3, "warp", {{1}}, [](auto& p) { EXPECT_TRUE(p.timing.warp); }},
        {3, "bpm", {{90.0f}}, [](auto& p) { EXPECT_FLOAT_EQ(p.timing.bpm, 90.0f); }},
        {3, "bpm", {{90.0f}, {}}, [](auto& p) { EXPECT_FLOAT_EQ(p.timing.bpm, 120.0f); }},
        {3,
         "bpm",
         {{90.0f}, {0.0f}},
         [](auto& p) { EXPECT_FLOAT_EQ(p.timing.bpm, 90.0f) << "no tempo: kept"; }},
        {3, "bpm", {{90.0f}, {-60}}, [](auto& p) { EXPECT_FLOAT_EQ(p.timing.bpm, 90.0f) << "kept"; }},
        {3, "bpm", {{90.0f}, {inf}}, [](auto& p) { EXPECT_FLOAT_EQ(p.timing.bpm, 90.0f) << "kept"; }},
        {3, "slicePlayback", {{2}}, [](auto& p) { EXPECT_EQ(p.slicePlayback, 2); }},
        {3, "slicePlayback", {{3}}, [](auto& p) { EXPECT_EQ(p.slicePlayback, 0); }},
        {3, "unknown", {{5}}, [](auto& p) { EXPECT_EQ(p.voices, 0); }},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name + " on version " + std::to_string(each.version));
        // A fresh device for each case, so parameters from earlier cases do not carry over.
        device = std::make_shared<AbletonDeviceRepresentation>();
        make(each.version);
        const auto parameter = device->getOrCreateParam(Symbol(each.name));
        for (const auto& values : each.sends) {
            // Each value set is stored and then passed to the instrument before the next one is
            // sent.
            parameter->setValues(values, TransportState());
            sampler->parameterChanged(parameter->getName(), parameter);
        }
        each.check(sampler->getProperties());
    }
}

TEST_F(SimplerInstrumentTest, TheSameRegionAgainResetsNothing) {
    make(3);
    set("region", {1, 100});
    const auto region = device->getOrCreateParam(Symbol("region"));
    sampler->parameterChanged(region->getName(), region);
    // The first region change brings the integer 0 report.
    EXPECT_EQ(sent(), Messages{"percentageLoaded i:0"});
    set("region", {0, 100});
    sampler->parameterChanged(region->getName(), region);
    // Region {0, 100} maps to the same start of 0 as {1, 100}, so nothing is reset or sent.
    EXPECT_EQ(sent(), Messages{}) << "the start never goes below 0, so the pair is the same";
}

TEST_F(SimplerInstrumentTest, SlicesAreComputedOnceTheEngineExistsAndAgainWhenTheirSettingsChange) {
    const auto png = SamplerFixtures::get().png().string();
    make(3);
    set("region", {1, 600});
    set("sliceBy", {1});
    set("sliceRegions", {4});
    setPath(png);
    frame(1.0);
    // The still's 600 frames at 30 fps last 20 s, so four slices are 5 s each.
    EXPECT_EQ(sampler->getProperties().slices, (std::vector<float>{0.0f, 5.0f, 10.0f, 15.0f, 20.0f}));
    set("sliceRegions", {2});
    frame(1.1);
    // With two slices, the same 20 s is cut into two halves of 10 s.
    EXPECT_EQ(sampler->getProperties().slices, (std::vector<float>{0.0f, 10.0f, 20.0f}));
}

// "region" and "sliceRegions" come from the device as any int: the engine plays the part
// of the region the file has, and cuts it into no more slices than it has frames. A
// region left from a longer file is cut down the same way.
TEST_F(SimplerInstrumentTest, RegionsAndSlicesStayWithinTheFramesOfTheFile) {
    // Each path opens as the 100-frame video, so the asked values are far larger than the file.
    Simpler::setAssetMaker([](const std::string& path) { return std::make_shared<HundredFrameVideo>(path); });
    make(3);
    set("region", {1, 50'000'000});
    set("sliceBy", {1});
    set("sliceRegions", {std::numeric_limits<int>::max()});
    set("playbackMode", {2});
    setPath("/clips/hundred.mov");
    frame(1.0);
    const auto engine = sampler->getEngine();
    ASSERT_TRUE(engine);
    const auto* factory = dynamic_cast<SimplerRamTextureProviderFactory*>(engine->getFactory().get());
    ASSERT_NE(factory, nullptr);
    // The factory keeps frames 0 to 100, though the region asked for 50,000,000.
    EXPECT_EQ(factory->getKeptFrames(), std::make_pair(0, 100));
    const auto& timing = sampler->getProperties().timing;
    EXPECT_EQ(std::make_pair(timing.regionStart, timing.regionEnd), std::make_pair(0, 100));
    const auto& slices = sampler->getProperties().slices;
    // INT_MAX slices become one a frame: 100 slices of 1 / 25 = 0.04 s, given as 101 bounds ending
    // at 4 s.
    ASSERT_EQ(slices.size(), 101u) << "one slice a frame, and the end";
    EXPECT_FLOAT_EQ(slices[1], 0.04f);
    EXPECT_FLOAT_EQ(slices.back(), 4.0f);

    set("region", {90, std::numeric_limits<int>::max()});
    // The region from 90 to INT_MAX becomes frames 89 to 100, that is 11 frames, so 11 slices and
    // 12 bounds.
    frame(1.1);
    ASSERT_TRUE(sampler->getEngine());
    EXPECT_EQ(sampler->getProperties().timing.regionEnd, 100);
    EXPECT_EQ(sampler->getProperties().slices.size(), 12u);
}

// Past its memory budget the region plays only the frames it keeps: the played region and
// its slices are cut to them once the cost of a frame is known.
TEST_F(SimplerInstrumentTest, PastItsBudgetTheRegionAndItsSlicesAreCutToTheKeptFrames) {
    foundation::testing::ConsoleRecorder console;
    // Ten fake frames plus one byte, so only ten frames fit; the old budget is restored at the
    // end.
    const auto previousBudget = SimplerRamTextureProviderFactory::setRegionBudget(
        10 * SimplerTexture{testing::makeFakeTexture()}.byteSize() + 1);
    Simpler::setAssetMaker([](const std::string& path) { return std::make_shared<HundredFrameVideo>(path); });
    make(3);
    set("region", {1, 100});
    set("sliceBy", {1});
    set("sliceRegions", {4});
    setPath("/clips/budget.mov");
    frame(1.0);
    ASSERT_TRUE(sampler->getEngine());
    // Before the cut: 100 frames at 25 fps are 4 s, cut into four slices of 1 s.
    EXPECT_EQ(sampler->getProperties().slices, (std::vector<float>{0.0f, 1.0f, 2.0f, 3.0f, 4.0f}));

    // The buffer the sampler's frames go into: the live one of the path.
    SimplerTextureBuffer::getOrCreate(std::make_shared<HundredFrameVideo>("/clips/budget.mov"))
        ->deliverFrame(0.0f, testing::makeFakeTexture());
    // One delivered frame makes the cost known, so the region is cut to 10 frames (0.4 s) and the
    // slices to 0.1 s each.
    frame(1.1);
    EXPECT_EQ(sampler->getProperties().timing.regionEnd, 10);
    EXPECT_EQ(sampler->getProperties().slices, (std::vector<float>{0.0f, 0.1f, 0.2f, 0.3f, 0.4f}));
    // The cut is logged once, at level 1.
    EXPECT_EQ(
        console.count(1, "Simpler: the region of /clips/budget.mov needs 0 MB of decoded frames, more than "
                         "the 0 MB a sampler keeps: only its first 10 frames are played"),
        1);
    SimplerRamTextureProviderFactory::setRegionBudget(previousBudget);
}

TEST_F(SimplerInstrumentTest, NotesPlayOnceTheEngineExistsAndAJumpWhileStoppedSilencesThem) {
    const auto png = SamplerFixtures::get().png().string();
    make(3);
    set("region", {1, 600});
    set("voices", {2});
    setPath(png);
    const auto playNote = [&](double clock) {
        // The note is passed in directly and timed at the same clock.
        sampler->processNotes(clockAt(clock), {std::make_shared<Note>(60, 127, clockAt(clock))});
    };
    // This note comes before the first frame has made the engine.
    playNote(0.5);
    frame(1.0);
    const auto shows = [&](double clock, bool playing = false) {
        // Renders into a 16 × 12 target and checks whether the centre pixel has any alpha.
        auto target = testing::makeFbo({16, 12});
        sampler->render(clockAt(clock, playing), target, {});
        return testing::pixelAt(target, 8, 6).a > 0;
    };
    EXPECT_FALSE(shows(1.0)) << "the note before the engine was dropped";

    playNote(1.0);
    EXPECT_TRUE(shows(1.5));
    // A jump while the transport plays leaves the notes sounding, while a jump while stopped
    // silences them.
    sampler->transportJumped(clockAt(1.5, true));
    EXPECT_TRUE(shows(1.6)) << "a jump while playing changes nothing";
    sampler->transportJumped(clockAt(1.6));
    EXPECT_FALSE(shows(1.7));

    // A note sent while stopped, followed by two transport starts; only the second start silences
    // it.
    playNote(2.0);
    sampler->transportStarted(clockAt(2.1, true));
    EXPECT_TRUE(shows(2.2, true)) << "the note was not used while playing";
    sampler->transportStarted(clockAt(2.3, true));
    EXPECT_FALSE(shows(2.4, true)) << "now it was";
}

} // namespace
} // namespace quenlark::lumatrope
