#pragma once

namespace quenlark::foundation::live {

// The clock a transport reads.
class BaseClock {
  public:
    virtual ~BaseClock() = 0;
    // Seconds.
    virtual double now() = 0;
    // Seconds, with the latency of the picture taken off.
    virtual double nowCompensated() = 0;
};

inline BaseClock::~BaseClock() = default;

// The application's monotonic clock (currentTimeSeconds), compensated by 10 milliseconds.
class RealtimeClock : public BaseClock {
  public:
    double now() override;
    double nowCompensated() override;

    static constexpr double compensationSeconds = 0.01;
};

} // namespace quenlark::foundation::live
