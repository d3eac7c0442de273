#pragma once

#include "platform/media/FfmpegHandles.h"

namespace quenlark::platform::media {

// The threads one open decoder decodes with, borrowed from a bound that all decoders of the
// process share and given back when the decoder goes: many clips open at once never start
// more threads than the bound, however many there are. A decoder that finds the bound used
// up decodes on its caller's thread alone, as small pictures always do.
class DecodingThreads {
  public:
    // Threads all open decoders may start together: four times what one decoder takes at
    // most (the cores this process may use, and one more). A clip whose pictures stand alone
    // holds two lots while it plays forward (slices for jumps, a pipeline for playing on), so
    // that is enough for two large clips at full speed while one replaces another.
    static int limit();
    // Threads the open decoders hold now.
    static int lent();

    // Threads for pictures of the stream's size: one for each 1280 x 720 pixels of picture,
    // one more than the cores at most, and what the bound still has.
    static DecodingThreads borrowFor(const AVCodecParameters& stream);

    DecodingThreads() = default;
    DecodingThreads(DecodingThreads&& other) noexcept;
    DecodingThreads& operator=(DecodingThreads&& other) noexcept;
    ~DecodingThreads();

    // Threads the decoder decodes with; 1 is its caller's thread alone.
    int count() const { return borrowed > 0 ? borrowed : 1; }
    // Sets the count and the kind of threading on a context not yet opened: slices of one
    // picture for codecs whose pictures all stand alone (no delay after a seek), else
    // several pictures at once, or slices where the codec cannot do that.
    void applyTo(AVCodecContext& context) const;
    // Whether an opened decoder gives each picture out of its own packet at once: pictures
    // that stand alone, decoded without a delay of its own or of frame threads.
    static bool picturesComeAlone(const AVCodecContext& opened);

  private:
    explicit DecodingThreads(int threads) : borrowed(threads) {}
    void giveBack();

    int borrowed = 0;
};

} // namespace quenlark::platform::media
