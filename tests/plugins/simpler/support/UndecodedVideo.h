#pragma once

#include "plugins/simpler/assets/SimplerAssetImage.h"

namespace quenlark::lumatrope::testing {

// A sampler asset that stands for a video file nothing has decoded yet.
class UndecodedVideo : public SimplerAssetImage {
  public:
    using SimplerAssetImage::SimplerAssetImage;
    bool isStill() const override { return false; }
};

} // namespace quenlark::lumatrope::testing
