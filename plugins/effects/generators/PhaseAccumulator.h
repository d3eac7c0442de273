#pragma once

#include "foundation/live/model/TransportState.h"

#include <glm/vec2.hpp>
#include <optional>

// Running values of the generator effects, counted in the clock time of the transport
// snapshots (not the song's beat), so that transport starts, stops and jumps leave them
// alone. A change of speed never makes a value jump: the value reached so far is kept as
// the offset and the new speed counts from that moment. Values wrap into a fixed range
// whose size the effect's shader repeats with, so the wrap does not show while the
// numbers handed to the shader stay small. All arithmetic is in double precision. A speed,
// direction, scale or value that is not finite (a NaN or infinity from a device) is ignored,
// so the running values keep their last good state and move on with the next good value.

// The value wrapped into [min, max); a value below min by an exact multiple of the range
// gives max. Returns min when min equals max.
double wrapToRange(double value, double min, double max);
float wrapToRange(float value, float min, float max);

// One running value.
class PhaseAccumulator {
  public:
    // The value at the snapshot's time; the first use anchors the count there. Outside
    // [-wrap, wrap] (strictly) it wraps, and the wrapped value becomes the new start.
    double getValue(const quenlark::foundation::live::TransportState& state);
    // Units per second from the snapshot's time on; the same speed again changes nothing.
    void setSpeed(const quenlark::foundation::live::TransportState& state, double unitsPerSecond);
    // Half-width of the range; 0 never wraps.
    void setWrap(double halfWidth) { wrap = halfWidth; }

    double getSpeed() const { return speed; }
    double getOffset() const { return offset; }
    std::optional<double> getAnchorTime() const;

    // Restarts the count at the snapshot from the value given; a value that is not finite
    // changes nothing.
    void restartAt(const quenlark::foundation::live::TransportState& state, double value);

  private:
    double elapsed(const quenlark::foundation::live::TransportState& state);

    double speed = 1.0;
    std::optional<quenlark::foundation::live::TransportState> anchor;
    double offset = 0.0;
    double wrap = 0.0;
};

// A 2D offset drifting in a direction, wrapped into a box of two half-widths that may be
// turned (so that a lattice whose axes are turned repeats across the wrap).
class PhaseAccumulator2D {
  public:
    struct Pair {
        double x = 0.0;
        double y = 0.0;
        glm::vec2 toVec2() const { return {static_cast<float>(x), static_cast<float>(y)}; }
    };

    Pair getValue(const quenlark::foundation::live::TransportState& state);
    void setSpeed(const quenlark::foundation::live::TransportState& state, double unitsPerSecond);
    void setDirection(const quenlark::foundation::live::TransportState& state, double radians);
    void setScale(const quenlark::foundation::live::TransportState& state, Pair factors);
    // Half-widths of the wrap box; (0, 0) never wraps.
    void setWrap(Pair halfWidths) { wrap = halfWidths; }
    void setWrapAngle(double radians) { wrapAngle = radians; }

    const PhaseAccumulator& getX() const { return x; }
    const PhaseAccumulator& getY() const { return y; }

  private:
    void applyComponentSpeeds(const quenlark::foundation::live::TransportState& state);

    PhaseAccumulator x;
    PhaseAccumulator y;
    Pair scale{1.0, 1.0};
    Pair wrap{0.0, 0.0};
    double speed = 1.0;
    double direction = 0.0;
    double wrapAngle = 0.0;
};

// A running offset handed to a shader as a coarse part on a 1/1024 grid and the rest in
// 1/1024 units; the shader adds them back only after its large terms have cancelled.
struct SplitOffset {
    glm::vec2 big;
    glm::vec2 small;
};
SplitOffset splitOffset(double x, double y);

// The running offset plus `delta` turned by `angle` and scaled per axis; the offset as it
// was when the sum is not finite (values past float range), so it never turns to NaN.
glm::vec2 addTurnedOffset(glm::vec2 offset, glm::vec2 delta, float angle, glm::vec2 scale);
