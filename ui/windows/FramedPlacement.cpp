#include "ui/windows/FramedPlacement.h"

namespace quenlark::foundation {

namespace {

using namespace std::chrono_literals;

constexpr int checkIntervalMs = 20;
// A window manager that has not framed the window by then will not; the window stays
// where it is. A busy desktop may take seconds to frame a window: the bound is generous, as
// only a window manager that never does reaches it.
constexpr auto settleTime = 20s;
// A move the window manager has not carried out yet is not asked for again at once.
constexpr auto moveAnswerTime = 250ms;
constexpr int maximumMoves = 3;

} // namespace

FramedPlacement::FramedPlacement(juce::ResizableWindow& placedWindow, std::function<void()> settled)
    : window(placedWindow), onSettled(std::move(settled)) {}

FramedPlacement::~FramedPlacement() {
    stopTimer();
}

void FramedPlacement::keep(juce::Rectangle<int> bounds) {
    if (!window.isUsingNativeTitleBar() || !framing.windowManagerFramesWindows())
        return;
    target = bounds;
    moves = 0;
    nextMoveAt = {};
    giveUpAt = std::chrono::steady_clock::now() + settleTime;
    startTimer(checkIntervalMs);
}

void FramedPlacement::timerCallback() {
    const auto now = std::chrono::steady_clock::now();
    auto* peer = window.getPeer();
    if (now >= giveUpAt || peer == nullptr || !window.isUsingNativeTitleBar()) {
        settle();
        return;
    }
    // The toolkit asks the X server for the pointer's state: a round trip on its connection,
    // after which the server has every request the toolkit made before the question below.
    juce::ModifierKeys::getCurrentModifiersRealtime();
    const auto shownAt =
        framing.framedContentPosition(reinterpret_cast<unsigned long>(peer->getNativeHandle()));
    if (!shownAt)
        return;
    const auto& displays = juce::Desktop::getInstance().getDisplays();
    if (*shownAt == displays.logicalToPhysical(target->getPosition())) {
        settle();
        return;
    }
    // The toolkit makes up for the frame once it knows it.
    if (peer->getFrameSizeIfPresent() && moves < maximumMoves && now >= nextMoveAt) {
        ++moves;
        nextMoveAt = now + moveAnswerTime;
        moveToTarget();
    }
}

// The toolkit may not have heard yet where the window manager put the window and still
// believe it is where it was asked to be: moved away and back, it asks again.
void FramedPlacement::moveToTarget() {
    const auto bounds = *target;
    if (window.getBounds() == bounds)
        window.setBounds(bounds.translated(0, 1));
    window.setBounds(bounds);
}

void FramedPlacement::settle() {
    stopTimer();
    target.reset();
    if (onSettled)
        onSettled();
}

} // namespace quenlark::foundation
