#pragma once

#include "foundation/live/model/Clip.h"

#include <memory>

namespace quenlark::lumatrope {

// Tells the user once per launch that the file of the clip a track plays cannot be opened:
// the console error "Failed to load movie\n" and the clip's path, and the same in the log.
// Message thread only.
class LaunchFailureReport {
  public:
    // Once per frame with the clip the track plays (null for none) and whether its file is
    // known to be unreadable; a launch is the playing clip changing.
    void follow(const std::shared_ptr<foundation::live::Clip>& playing, bool unreadable);

  private:
    std::shared_ptr<foundation::live::Clip> launched;
    bool reported = false;
};

} // namespace quenlark::lumatrope
