/*
 * Test helpers that tick a Lumatrope application until a condition holds. They use that to walk
 * its Live link, against a fake peer, through registration, the control surface's introduction,
 * the refresh of the set and the mirrored master track.
 */
#include "tests/app/support/LinkedApplication.h"

#include <chrono>
#include <thread>

namespace quenlark::lumatrope::testing {

using foundation::testing::PeerOutMessage;

bool updateUntil(Lumatrope& application, const std::function<bool()>& condition) {
    // The steady clock keeps the deadline unaffected by changes to the wall clock.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        application.update();
        // The condition is checked after each update, so even a condition that already holds costs
        // one tick.
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

bool linkWithSet(Lumatrope& application, foundation::testing::FakeLivePeer& peer,
                 const std::function<void(int port)>& describeSet) {
    const auto heard = [&peer](const char* address) {
        // Collects what the peer has received so far before looking for the address.
        peer.collect();
        return !peer.receivedWithAddress(address).empty();
    };
    if (!updateUntil(application, [&] { return heard("/quenlark/register"); }))
        return false;
    // The receive port is known only once registration has been heard; every message the peer
    // sends goes to it.
    const int port = application.getConnection().getReceivePort();
    peer.send(port, PeerOutMessage("/quenlark/controlsurface").s("version").s("2.3.2"));
    peer.send(port, PeerOutMessage("/quenlark/controlsurface").s("time").f(1.0f));
    if (!updateUntil(application, [&] { return heard("/quenlark/refresh"); }))
        return false;
    describeSet(port);
    peer.send(port, PeerOutMessage("/quenlark/controlsurface").s("refreshdone"));
    // The link is done once the mirrored state exists and has a master track; until then the
    // ticking goes on.
    return updateUntil(application, [&] {
        const auto state = application.getConnection().getLiveState();
        return state != nullptr && state->getMasterTrack() != nullptr;
    });
}

} // namespace quenlark::lumatrope::testing
