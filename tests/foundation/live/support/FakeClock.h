#pragma once

#include "foundation/live/model/BaseClock.h"

// A clock the test sets by hand, compensated like the real one.
class FakeClock : public quenlark::foundation::live::BaseClock {
  public:
    explicit FakeClock(double start) : time(start) {}
    double now() override { return time; }
    double nowCompensated() override { return time - compensationSeconds; }

    static constexpr double compensationSeconds = 0.01;
    double time;
};
