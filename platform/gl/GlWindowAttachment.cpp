/*
 * Keeps an X11WindowSurface matched to a component's native window. The watcher callbacks, the
 * timer and makeCurrent call attachToPeer whenever the peer may have changed. attachToPeer drops
 * the old surface and, once the peer's X window is visible on the context's own X connection,
 * makes a new one at the component's bounds in physical pixels. Until then a 20 ms timer retries.
 * Moves, resizes and visibility changes are passed on to the existing surface.
 */
#include "platform/gl/GlWindowAttachment.h"

#include "platform/gl/GlContext.h"
#include "platform/gl/X11Display.h"

#include <X11/Xlib.h>

namespace quenlark::platform::gl {

namespace {

constexpr int retryIntervalMs = 20;

unsigned long nativeWindowOf(const juce::ComponentPeer& peer) {
    // The peer's native handle carries its X window id, which is converted through uintptr_t to
    // the integer window type.
    return static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(peer.getNativeHandle()));
}

} // namespace

GlWindowAttachment::GlWindowAttachment(juce::Component& componentToCover, GlContext& glContext)
    : juce::ComponentMovementWatcher(&componentToCover), component(componentToCover),
      context(glContext.shared_from_this()) {
    attachToPeer();
}

GlWindowAttachment::~GlWindowAttachment() {
    stopTimer();
}

bool GlWindowAttachment::makeCurrent() {
    // A peer replaced without a callback is caught here by comparing peer pointers.
    if (component.getPeer() != attachedPeer)
        attachToPeer();
    return hasSurface() && context->makeCurrent(*surface);
}

bool GlWindowAttachment::swapBuffers() {
    return hasSurface() && context->swapBuffers(*surface);
}

glm::ivec2 GlWindowAttachment::getSurfaceSize() const {
    return hasSurface() ? surface->getSize() : glm::ivec2(0);
}

void GlWindowAttachment::componentMovedOrResized(bool, bool) {
    if (surface == nullptr)
        return;
    const auto bounds = boundsInPeerPixels();
    surface->setBounds({bounds.getX(), bounds.getY()}, {bounds.getWidth(), bounds.getHeight()});
}

void GlWindowAttachment::componentPeerChanged() {
    attachToPeer();
}

void GlWindowAttachment::componentVisibilityChanged() {
    if (surface != nullptr)
        surface->setVisible(component.isShowing());
}

void GlWindowAttachment::timerCallback() {
    attachToPeer();
}

// A context that failed has reported it already: its windows stay silent and surfaceless.
void GlWindowAttachment::attachToPeer() {
    stopTimer();
    // The old surface goes first, so a surface on a gone window never stays, even when the new
    // attach fails or must wait.
    surface.reset();
    juce::ComponentPeer* peer = component.getPeer();
    // The peer is recorded even when null or not yet usable, so makeCurrent does not reattach at
    // every call for the same peer; the timer handles retries.
    attachedPeer = peer;
    if (peer == nullptr || !context->isValid())
        return;
    const unsigned long parent = nativeWindowOf(*peer);
    if (!peerWindowExists(parent)) {
        startTimer(retryIntervalMs);
        return;
    }
    const auto bounds = boundsInPeerPixels();
    surface = std::make_unique<X11WindowSurface>(*context, parent, glm::ivec2(bounds.getX(), bounds.getY()),
                                                 glm::ivec2(bounds.getWidth(), bounds.getHeight()));
    surface->setVisible(component.isShowing());
    ++surfaceGeneration;
}

// The toolkit's connection may not have sent its window to the server yet.
bool GlWindowAttachment::peerWindowExists(unsigned long window) const {
    X11Display* x11 = context->getX11Display();
    if (x11 == nullptr || window == 0)
        return false;
    X11ErrorTrap trap(*x11);
    XWindowAttributes attributes{};
    // An unknown window raises BadWindow, which the trap catches; the window counts as existing
    // only when the query succeeded and the sync saw no error.
    const bool found = XGetWindowAttributes(x11->get(), window, &attributes) != 0;
    return trap.syncWithoutErrors() && found;
}

juce::Rectangle<int> GlWindowAttachment::boundsInPeerPixels() const {
    juce::ComponentPeer* peer = component.getPeer();
    if (peer == nullptr)
        return {};
    const double scale = peer->getPlatformScaleFactor();
    // Logical bounds are scaled to device pixels. Example: an area of 100x50 at scale 1.5 becomes
    // 150x75.
    return (peer->getAreaCoveredBy(component).toDouble() * scale).toNearestInt();
}

} // namespace quenlark::platform::gl
