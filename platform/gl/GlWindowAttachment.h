#pragma once

#include "platform/gl/X11WindowSurface.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>

namespace quenlark::platform::gl {

class GlContext;

// Gives a component a GL surface of its own covering it inside its window. Follows the
// component: a new native window (full screen, title bar switch) gets a new surface on the
// same context, moves and resizes move the surface, hiding hides it. Until the native
// window exists on the X server the surface is made a little later. Holds the context.
// Message thread only.
class GlWindowAttachment : private juce::ComponentMovementWatcher, private juce::Timer {
  public:
    GlWindowAttachment(juce::Component& component, GlContext& context);
    ~GlWindowAttachment() override;

    // False, without a GL call or a report, when there is no usable surface. A native
    // window that changed unnoticed is followed first.
    bool makeCurrent();
    bool swapBuffers();
    bool hasSurface() const { return surface != nullptr && surface->isValid(); }
    glm::ivec2 getSurfaceSize() const;
    // Number of surfaces made so far, one per native window.
    int getSurfaceGeneration() const { return surfaceGeneration; }

  private:
    void componentMovedOrResized(bool wasMoved, bool wasResized) override;
    void componentPeerChanged() override;
    void componentVisibilityChanged() override;
    void timerCallback() override;

    void attachToPeer();
    bool peerWindowExists(unsigned long window) const;
    juce::Rectangle<int> boundsInPeerPixels() const;

    juce::Component& component;
    std::shared_ptr<GlContext> context;
    const juce::ComponentPeer* attachedPeer = nullptr;
    std::unique_ptr<X11WindowSurface> surface;
    int surfaceGeneration = 0;
};

} // namespace quenlark::platform::gl
