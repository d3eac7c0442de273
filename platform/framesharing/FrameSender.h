#pragma once

#include "platform/framesharing/FrameWriter.h"
#include "platform/gl/GlContextHold.h"

#include <cstdint>
#include <epoxy/gl.h>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quenlark::platform::framesharing {

// Shares the pictures of GL textures with other programs under a sender name. GL calls
// run on the thread whose context holds the textures.
class FrameSender {
  public:
    FrameSender() = default;
    ~FrameSender();

    FrameSender(const FrameSender&) = delete;
    FrameSender& operator=(const FrameSender&) = delete;

    // Names the sender before its first frame; receivers find it under this name. False
    // for a name that cannot be shared (empty or longer than 255 bytes): such a sender
    // sends nothing.
    bool setSenderName(const char* name);
    // Reads the texture's picture back and publishes it at that size, making or resizing
    // the sender as needed. `invert` flips it vertically, so a GL texture (bottom row
    // first) reaches receivers upright. Leaves `hostFbo` bound. False when nothing was sent
    // (no name, a bad size, the texture unreadable, or the name held by another program).
    bool sendTexture(GLuint texture, GLenum target, unsigned width, unsigned height, bool invert,
                     GLuint hostFbo);
    // Withdraws the sender at once; a later frame shares it again.
    void releaseSender();

    std::string getName() const { return writer ? writer->getSenderName() : std::string(); }

  private:
    void makeFramebuffers();
    bool attach(GLuint texture, GLenum target);
    void readRows(std::byte* rows, int width, int height, bool topRowFirst);

    std::unique_ptr<FrameWriter> writer;
    std::optional<gl::GlContextHold> contextHold;
    GLuint readFramebuffer = 0;
    // GL can hand rows back top row first itself (Mesa's pack-invert); else they are
    // swapped in place after reading.
    bool packInvert = false;
    std::vector<std::byte> rowSwap;
};

} // namespace quenlark::platform::framesharing
