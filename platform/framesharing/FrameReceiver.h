#pragma once

#include "platform/framesharing/FrameReader.h"

#include <cstdint>
#include <epoxy/gl.h>
#include <memory>
#include <string>
#include <vector>

namespace quenlark::platform::framesharing {

// Receives the frames of one sender by name into GL textures.
class FrameReceiver {
  public:
    // Chooses the sender to receive from; a name that cannot be shared never connects.
    void setActiveSender(const char* name);
    // Tries to connect to the chosen sender, without GL; true when connected.
    bool connect();
    // True while connected to a running sender; follows a sender that was remade and
    // notices one that was withdrawn.
    bool isConnected();
    // True once after the first connection and after every change of the sender's size.
    bool isUpdated();
    unsigned getSenderWidth() const;
    unsigned getSenderHeight() const;
    // Copies the newest frame into the texture, which must be of the sender's size; rows
    // go in top row first (a texture marked flipped shows them upright), or bottom row
    // first when `invert`. A texture that already holds the newest frame is left alone.
    // Leaves `hostFbo` bound. False when not connected or the texture is of another size.
    bool receiveTexture(GLuint texture, GLenum target, bool invert, GLuint hostFbo);
    void releaseReceiver();

  private:
    bool upload(GLuint texture, GLenum target, bool invert);

    std::unique_ptr<FrameReader> reader;
    unsigned reportedWidth = 0;
    unsigned reportedHeight = 0;
    GLuint lastTexture = 0;
    std::vector<std::byte> staging;
};

} // namespace quenlark::platform::framesharing
