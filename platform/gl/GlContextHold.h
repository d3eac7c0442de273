#pragma once

#include <functional>
#include <memory>

namespace quenlark::platform::gl {

class GlContext;

// Held by every GL object: keeps the context that was current when the object was made
// alive while the object lives, and gives the object's names back in that context,
// whatever the program tore down first.
class GlContextHold {
  public:
    // Holds the context of ours current now; none when no context of ours is current.
    GlContextHold();

    // Runs the owner's GL deletes with the held context current (without a surface when it
    // was not current), then makes current again whatever was current before. Runs nothing
    // when no context was held or the held one cannot be made current.
    void release(const std::function<void()>& deletes) const;

  private:
    std::shared_ptr<GlContext> context;
};

} // namespace quenlark::platform::gl
