/*
 * Tests for the Live-side model pieces: how DeviceParam reads values and notifies observers, the
 * class, parameter list and capped note buffer of AbletonDeviceRepresentation, the type names
 * DeviceModulator accepts, and how a Note measures elapsed time across transport stops and starts.
 * Each test builds its object directly, capturing the diagnostic sink where an overflow report is
 * expected.
 */
#include "foundation/live/model/AbletonDeviceRepresentation.h"
#include "foundation/live/osc/LinkDiagnostics.h"

#include <gtest/gtest.h>

using namespace quenlark::foundation;
using namespace quenlark::foundation::live;

TEST(DeviceParam, ReadsEachValueAsTheAskedType) {
    DeviceParam param("amount"_sym);
    // Five values of mixed types: getInt truncates floats toward zero (2.7 to 2, -2.7 to -2),
    // gives 0 for a symbol and clamps 1e20 to the int maximum; index 5 is past the end, so the
    // given default comes back.
    param.setValues({2.7f, -2.7f, "x"_sym, int32_t(3), 1.0e20f}, TransportState());
    EXPECT_EQ(param.getInt(0), 2);
    EXPECT_EQ(param.getInt(1), -2);
    EXPECT_EQ(param.getInt(2), 0);
    EXPECT_EQ(param.getInt(4), std::numeric_limits<int>::max()) << "out of the int range: limited";
    EXPECT_EQ(param.getFloat(2), 0.0f);
    EXPECT_EQ(param.getFloat(3), 3.0f);
    EXPECT_EQ(param.getSymbol(2), "x"_sym);
    EXPECT_TRUE(param.getSymbol(0).isNull());
    EXPECT_EQ(param.getInt(5, 9), 9);
    EXPECT_EQ(param.getFloat(5, 1.5f), 1.5f);
    EXPECT_EQ(param.getSymbol(5, "d"_sym), "d"_sym);
    EXPECT_TRUE(param.hasValue(4));
    EXPECT_FALSE(param.hasValue(5));
}

TEST(DeviceParam, NotifiesOnEveryNewListEvenAnUnchangedOne) {
    DeviceParam param("amount"_sym);
    int changes = 0;
    param.addObserver(
        [&](Observable*, ObservableEvent event) { changes += event == ObservableEvent::Changed; });
    const TransportState playing(8.0, 120.0, 3.0, 1.0, true);
    // The second call sets an identical list yet still notifies, so observers see one Changed
    // event per setValues call.
    param.setValues({1.0f}, playing);
    param.setValues({1.0f}, playing);
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(param.getTransportState().getBeat(), 8.0f);
}

TEST(Device, ANewClassEmptiesTheParametersTheSameClassKeepsThem) {
    AbletonDeviceRepresentation device;
    device.setClass("blur"_sym);
    const auto amount = device.getOrCreateParam("amount"_sym);
    EXPECT_EQ(device.getOrCreateParam("amount"_sym), amount);
    device.clearClassChanged();
    // Setting the same class again still flags a class change but keeps the existing parameter;
    // only a different class empties the list.
    device.setClass("blur"_sym);
    EXPECT_TRUE(device.hasClassChanged());
    EXPECT_EQ(device.getParams().size(), 1u);
    device.setClass("mirror"_sym);
    EXPECT_TRUE(device.getParams().empty());
    EXPECT_TRUE(device.isClassKnown());
    EXPECT_EQ(device.getClassName(), "mirror"_sym);
}

TEST(Device, RemovesParametersKeepingTheOrderOfTheRest) {
    AbletonDeviceRepresentation device;
    const auto a = device.getOrCreateParam("a"_sym);
    const auto b = device.getOrCreateParam("b"_sym);
    const auto c = device.getOrCreateParam("c"_sym);
    device.removeParams({b});
    EXPECT_EQ(device.getParams(), (std::vector<std::shared_ptr<DeviceParam>>{a, c}));
}

TEST(Device, DropsNotesPastTheBufferCap) {
    AbletonDeviceRepresentation device;
    const auto note = std::make_shared<Note>(60, 100, TransportState());
    for (std::size_t i = 0; i < AbletonDeviceRepresentation::maxBufferedNotes; ++i)
        device.addNote(note);
    // The sink is installed after filling, so only the two extra notes can report: both are
    // dropped, the buffer keeps the earlier notes, and one report is made.
    std::string output;
    setDiagnosticSink([&](const std::string& text) { output += text; });
    device.addNote(std::make_shared<Note>(61, 100, TransportState()));
    device.addNote(note);
    // The lambda holds a reference to output, which goes away when the test ends, so the sink is
    // reset here.
    setDiagnosticSink({});
    EXPECT_EQ(device.getNoteBuffer().size(), 1048576u);
    EXPECT_EQ(device.getNoteBuffer().back()->getNote(), 60);
    EXPECT_EQ(output, "Note buffer overflow in device . More than 1048576 notes in buffer")
        << "reported once";
    device.clearNoteBuffer();
    device.addNote(note);
    EXPECT_EQ(device.getNoteBuffer().size(), 1u);
}

TEST(DeviceModulator, KnowsTwoTypes) {
    DeviceModulator modulator;
    modulator.setType("lfo"_sym);
    EXPECT_EQ(modulator.getType(), DeviceModulator::LfoType);
    modulator.setType("adsr"_sym);
    EXPECT_EQ(modulator.getType(), DeviceModulator::AdsrType);
    try {
        modulator.setType("foo"_sym);
        FAIL() << "an unknown type throws";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Unknown Device Modulator type foo");
    }
    // After the failed setType the type reads as NotSet.
    EXPECT_EQ(modulator.getType(), DeviceModulator::NotSet);
    EXPECT_EQ(modulator.getOrCreateParam("rate"_sym), modulator.getOrCreateParam("rate"_sym));
}

TEST(TransportEvent, AgesInWallClockUntilPlayingThenInSongTime) {
    // Received while stopped at clock 100; the transport starts at 102 and plays on.
    Note note(60, 100, TransportState(0, 120, 100.0, 0.0, false));
    EXPECT_DOUBLE_EQ(note.getElapsedTime(TransportState(0, 120, 101.0, 0.0, false)), 1.0);
    EXPECT_FALSE(note.hasPlayingTime());
    EXPECT_DOUBLE_EQ(note.getElapsedTime(TransportState(0, 120, 102.0, 0.0, true)), 2.0);
    EXPECT_TRUE(note.hasPlayingTime());
    EXPECT_DOUBLE_EQ(note.getElapsedTime(TransportState(0, 120, 105.0, 3.0, true)), 5.0);
    EXPECT_DOUBLE_EQ(note.getElapsedTime(TransportState(0, 120, 109.0, 3.0, false)), 5.0)
        << "a stop freezes it";
    // A velocity of 0 makes a note a note-off.
    EXPECT_TRUE(Note(1, 0, TransportState()).isNoteOff());
    EXPECT_TRUE(note.isNoteOn());
}
