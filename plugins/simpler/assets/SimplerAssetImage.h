#pragma once

#include "plugins/simpler/assets/SimplerAsset.h"

namespace quenlark::lumatrope {

// A still image played as 600 frames at 30 frames a second. The file is not looked at here:
// whether it loads is seen only when its texture is made.
class SimplerAssetImage : public SimplerAsset {
  public:
    explicit SimplerAssetImage(std::string imagePath) : path(std::move(imagePath)) {}

    std::string getPath() const override { return path; }
    bool isValid() const override { return true; }
    float getFps() const override { return 30.0f; }
    int getFrameCount() const override { return 600; }
    double getDuration() const override { return getFrameCount() / getFps(); }
    bool providesNoFrames() const override { return false; }
    bool isStill() const override { return true; }

  private:
    std::string path;
};

} // namespace quenlark::lumatrope
