/*
 * Receives another program's shared frames. The impl connects a frame receiver to the named
 * sender. Each `receive` makes a frame buffer at the sender's size when there is none or the
 * receiver reports an update, then copies the newest frame into its colour texture. `getTexture`
 * stores the result in the base class's `texture`.
 */
#include "media/inputs/SyphonInputResource.h"

#include "render/Renderer.h"

namespace quenlark::lumatrope {

// The application name is not used here.
SyphonInputResourceImpl::SyphonInputResourceImpl(const std::string&, const std::string& senderName) {
    receiver.setActiveSender(senderName.c_str());
    receiver.connect();
}

SyphonInputResourceImpl::~SyphonInputResourceImpl() {
    receiver.releaseReceiver();
}

std::shared_ptr<Texture> SyphonInputResourceImpl::receive() {
    if (!receiver.isConnected())
        return {};
    // The receiver's update flag is treated as a size change, so the frame buffer is rebuilt at
    // the sender's current size.
    bool resized = receiver.isUpdated();
    if (receivedTexture == nullptr || resized) {
        glm::ivec2 size(static_cast<int>(receiver.getSenderWidth()),
                        static_cast<int>(receiver.getSenderHeight()));
        auto* renderer = Renderer::getInstance();
        // A zero width or height, or no renderer, gives no frame for this call.
        if (size.x == 0 || size.y == 0 || renderer == nullptr)
            return {};
        fbo = renderer->createFbo(size, TextureFormat{true, false, WrapMode::ClampToEdge, 1});
        receivedTexture = std::dynamic_pointer_cast<OpenGLTexture>(fbo->getColorTexture());
        // If the frame buffer's colour texture is not an OpenGLTexture, no frame is returned.
        if (receivedTexture == nullptr)
            return {};
    }
    // The frame is copied into the existing texture, found by its GL ID and target.
    receiver.receiveTexture(receivedTexture->getId(), receivedTexture->getTarget(), false, 0);
    return receivedTexture;
}

SyphonInputResource::SyphonInputResource(const std::string& applicationName, const std::string& senderName)
    : impl(std::make_shared<SyphonInputResourceImpl>(applicationName, senderName)) {}

std::shared_ptr<Texture> SyphonInputResource::getTexture() {
    texture = impl->receive();
    return texture;
}

} // namespace quenlark::lumatrope
