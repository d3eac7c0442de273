/*
 * Pins down the key hashing that plug-in keys are built on, and how track-output keys and plug-in
 * identifiers combine their parts. Each key's value must equal a hand-built chain of hashCombine
 * calls that starts from 0. Equal parts must give equal keys, and any differing part must give a
 * different key.
 */
#include "foundation/live/plugins/KeyHashing.h"
#include "foundation/live/plugins/PluginIdentifier.h"
#include "foundation/live/plugins/TrackOutputKey.h"

#include <gtest/gtest.h>

#include <unordered_map>

namespace quenlark::foundation {
namespace {

TEST(KeyHashing, Fnv1aAndCombineFollowTheReferenceValues) {
    EXPECT_EQ(fnv1a64("", 0), 0xcbf29ce484222325ULL);
    EXPECT_EQ(fnv1a64("a", 1), 0xaf63dc4c8601ec8cULL);
    const unsigned char one[8] = {1, 0, 0, 0, 0, 0, 0, 0};
    // The little-endian form hashes the integer's bytes lowest first, so 1 as 64 bits equals
    // hashing the bytes 1, 0, 0, 0, 0, 0, 0, 0.
    EXPECT_EQ(fnv1a64LittleEndian(std::uint64_t{1}), fnv1a64(one, sizeof one));
    // With a seed of 0 the shifted seed terms vanish, leaving just the value plus the constant.
    EXPECT_EQ(hashCombine(0, 5), 5 + 0x9e3779b9ULL);
    // With a value of 0 and a seed of 4, (4 << 6) = 256 and (4 >> 2) = 1 are added to the constant
    // before the XOR.
    EXPECT_EQ(hashCombine(4, 0), 4 ^ (0x9e3779b9ULL + (4 << 6) + (4 >> 2)));
}

TEST(TrackOutputKey, CombinesTheTrackIdWithTheTap) {
    const Symbol tap("Post FX");
    const TrackOutputKey key(7, tap);
    EXPECT_EQ(key.getValue(),
              hashCombine(hashCombine(0, fnv1a64LittleEndian(std::uint64_t{7})), std::hash<Symbol>{}(tap)));
    EXPECT_EQ(std::hash<TrackOutputKey>{}(key), key.getValue());
    EXPECT_TRUE(key.namesSource());
    // A default key names no source, while one built from a track and tap does.
    EXPECT_FALSE(TrackOutputKey().namesSource());
}

TEST(TrackOutputKey, KeysTheTapsOfTracksApart) {
    std::unordered_map<TrackOutputKey, int> taps;
    taps[TrackOutputKey(1, "Pre FX"_sym)] = 1;
    taps[TrackOutputKey(1, "Post FX"_sym)] = 2;
    taps[TrackOutputKey(2, "Pre FX"_sym)] = 3;
    // Three keys stay apart when they share a track but not a tap, or a tap but not a track.
    EXPECT_EQ(taps.size(), 3u);
    EXPECT_EQ(taps.at(TrackOutputKey(1, Symbol("Post FX"))), 2);
    EXPECT_NE(TrackOutputKey(1, "Pre FX"_sym), TrackOutputKey(2, "Pre FX"_sym));
}

TEST(PluginIdentifier, CombinesTheClassWithTheVersion) {
    const PluginIdentifier identifier("blur"_sym, 2);
    EXPECT_EQ(identifier.getValue(), hashCombine(hashCombine(0, std::hash<Symbol>{}("blur"_sym)),
                                                 fnv1a64LittleEndian(std::int32_t{2})));
    EXPECT_EQ(identifier, PluginIdentifier(Symbol("blur"), 2));
    EXPECT_NE(identifier, PluginIdentifier("blur"_sym, 1));
    EXPECT_NE(identifier, PluginIdentifier("mirror"_sym, 2));
}

} // namespace
} // namespace quenlark::foundation
