/*
 * Installs a frame-source maker that wraps each real reader so every read advances a shared atomic
 * clock by a fixed cost. The same clock feeds the application's time source while this object
 * lives. The test moves the clock with set, and decoding moves it further. The destructor puts
 * back the maker found at construction.
 */
#include "tests/plugins/simpler/support/SteppedDecodingClock.h"

#include "plugins/simpler/textures/SimplerFrameReader.h"

namespace quenlark::lumatrope::testing {

namespace {

// The FFmpeg reader, each frame read costing the clock `cost`.
class CostlyFrameSource : public SimplerFrameSource {
  public:
    CostlyFrameSource(std::unique_ptr<SimplerFrameSource> reader, std::atomic<double>& time, double cost)
        : inner(std::move(reader)), clock(time), readCost(cost) {}

    // The cost is added after every read, including reads that return no texture.
    std::shared_ptr<Texture> readFrame(float& time) override {
        auto texture = inner->readFrame(time);
        clock = clock + readCost;
        return texture;
    }
    bool isDone() const override { return inner->isDone(); }
    void extendRun(std::int64_t end) override { inner->extendRun(end); }
    bool isAtEndOfStream() const override { return inner->isAtEndOfStream(); }

  private:
    std::unique_ptr<SimplerFrameSource> inner;
    std::atomic<double>& clock;
    double readCost;
};

} // namespace

SteppedDecodingClock::SteppedDecodingClock(double startSeconds, double secondsPerDecodedFrame)
    : now(startSeconds), decodeCost(secondsPerDecodedFrame), source([this] { return now.load(); }) {
    // Keeps the maker this one replaces, for the destructor to restore.
    previousMaker = SimplerTextureBuffer::setFrameSourceMaker(
        [this](const std::string& path, std::int64_t start,
               std::int64_t end) -> std::unique_ptr<SimplerFrameSource> {
            return std::make_unique<CostlyFrameSource>(std::make_unique<SimplerFrameReader>(path, start, end),
                                                       now, decodeCost);
        });
}

SteppedDecodingClock::~SteppedDecodingClock() {
    // Restores the earlier maker. Clocks that nest must be destroyed in reverse order of creation.
    SimplerTextureBuffer::setFrameSourceMaker(std::move(previousMaker));
}

} // namespace quenlark::lumatrope::testing
