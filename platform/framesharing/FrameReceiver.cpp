/*
 * Connects a chosen sender's FrameReader to GL textures. Every query first calls refresh through
 * connect, so a sender that was remade or withdrawn is followed before sizes are reported or
 * frames copied. upload checks the texture against the reader's layout, then streams the rows the
 * reader hands back into it, flipping them through a staging buffer when asked.
 */
#include "platform/framesharing/FrameReceiver.h"

#include "platform/framesharing/SegmentNames.h"

#include <cstring>

namespace quenlark::platform::framesharing {

void FrameReceiver::setActiveSender(const char* name) {
    // The old reader goes first, so a bad name leaves none and every later query reports not
    // connected.
    releaseReceiver();
    if (name != nullptr && segmentNameFor(name))
        reader = std::make_unique<FrameReader>(name);
}

bool FrameReceiver::connect() {
    return reader != nullptr && reader->refresh();
}

bool FrameReceiver::isConnected() {
    return connect();
}

bool FrameReceiver::isUpdated() {
    if (!isConnected())
        return false;
    unsigned width = getSenderWidth();
    unsigned height = getSenderHeight();
    // Both start at zero, so the first connection reports true once, e.g. going from 0×0 to
    // 1280×720.
    if (width == reportedWidth && height == reportedHeight)
        return false;
    reportedWidth = width;
    reportedHeight = height;
    return true;
}

unsigned FrameReceiver::getSenderWidth() const {
    return reader ? static_cast<unsigned>(reader->getLayout().width) : 0;
}

unsigned FrameReceiver::getSenderHeight() const {
    return reader ? static_cast<unsigned>(reader->getLayout().height) : 0;
}

bool FrameReceiver::receiveTexture(GLuint texture, GLenum target, bool invert, GLuint hostFbo) {
    bool received = texture != 0 && isConnected() && upload(texture, target, invert);
    glBindFramebuffer(GL_FRAMEBUFFER, hostFbo);
    return received;
}

void FrameReceiver::releaseReceiver() {
    reader.reset();
    reportedWidth = 0;
    reportedHeight = 0;
    lastTexture = 0;
}

bool FrameReceiver::upload(GLuint texture, GLenum target, bool invert) {
    glBindTexture(target, texture);
    GLint width = 0;
    GLint height = 0;
    glGetTexLevelParameteriv(target, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(target, 0, GL_TEXTURE_HEIGHT, &height);
    const FrameLayout& layout = reader->getLayout();
    if (width != layout.width || height != layout.height) {
        glBindTexture(target, 0);
        return false;
    }
    // The reader skips a frame it already handed out, which is only right for the texture that got
    // it, so a different texture asks for the newest frame again.
    if (texture != lastTexture)
        reader->forgetLastFrame();
    lastTexture = texture;

    // The caller's unpack state is restored afterwards, so these settings do not leak into later
    // uploads.
    GLint rowLength = 0;
    GLint alignment = 4;
    glGetIntegerv(GL_UNPACK_ROW_LENGTH, &rowLength);
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    auto result = reader->read([&](const std::byte* rows, const FrameLayout& frame) {
        const std::byte* source = rows;
        std::size_t rowBytes = static_cast<std::size_t>(frame.width) * 4;
        if (invert) {
            staging.resize(rowBytes * static_cast<std::size_t>(frame.height));
            for (int row = 0; row < frame.height; ++row)
                std::memcpy(staging.data() + rowBytes * static_cast<std::size_t>(row),
                            rows + frame.stride * static_cast<std::size_t>(frame.height - 1 - row), rowBytes);
            source = staging.data();
        }
        // Staged rows are packed (row length 0). Shared rows lie stride/4 pixels apart, a whole
        // number because checked strides are multiples of 4.
        glPixelStorei(GL_UNPACK_ROW_LENGTH, invert ? 0 : static_cast<GLint>(frame.stride / 4));
        glTexSubImage2D(target, 0, 0, 0, frame.width, frame.height, GL_RGBA, GL_UNSIGNED_BYTE, source);
    });
    glPixelStorei(GL_UNPACK_ROW_LENGTH, rowLength);
    glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
    glBindTexture(target, 0);
    // NoNewFrame counts as success because the texture already holds the newest frame.
    return result != FrameReader::ReadResult::NotConnected;
}

} // namespace quenlark::platform::framesharing
