#pragma once

#include "render/Texture.h"

#include <memory>

namespace quenlark::lumatrope {

// A picture from outside the program (a capture device, another program's shared frames)
// that any number of devices show at once.
class InputResource {
  public:
    InputResource() = default;
    virtual ~InputResource() = default;

    InputResource(const InputResource&) = delete;
    InputResource& operator=(const InputResource&) = delete;

    // The current frame; empty while there is none. Message thread, GL context current.
    virtual std::shared_ptr<Texture> getTexture() = 0;

  protected:
    std::shared_ptr<Texture> texture;
};

} // namespace quenlark::lumatrope
