#pragma once

#include "media/inputs/InputResource.h"
#include "platform/framesharing/FrameReceiver.h"
#include "render/Fbo.h"
#include "render/OpenGLTexture.h"

#include <memory>
#include <string>

namespace quenlark::lumatrope {

// Receives another program's shared frames into a frame buffer of the sender's size.
class SyphonInputResourceImpl {
  public:
    // The application name only tells senders apart in the registry.
    SyphonInputResourceImpl(const std::string& applicationName, const std::string& senderName);
    ~SyphonInputResourceImpl();

    SyphonInputResourceImpl(const SyphonInputResourceImpl&) = delete;
    SyphonInputResourceImpl& operator=(const SyphonInputResourceImpl&) = delete;

    // The newest frame; empty while the sender is not running or has no size.
    std::shared_ptr<Texture> receive();

  private:
    std::shared_ptr<Fbo> fbo;
    std::shared_ptr<OpenGLTexture> receivedTexture;
    platform::framesharing::FrameReceiver receiver;
};

// Another program's shared frames as an input.
class SyphonInputResource : public InputResource {
  public:
    SyphonInputResource(const std::string& applicationName, const std::string& senderName);

    std::shared_ptr<Texture> getTexture() override;

  private:
    std::shared_ptr<SyphonInputResourceImpl> impl;
};

} // namespace quenlark::lumatrope
