#include "platform/framesharing/FrameSender.h"

#include "platform/framesharing/SegmentHeader.h"
#include "platform/framesharing/SegmentNames.h"

#include <cstring>

namespace quenlark::platform::framesharing {

FrameSender::~FrameSender() {
    releaseSender();
    if (readFramebuffer != 0 && contextHold)
        contextHold->release([name = readFramebuffer] { glDeleteFramebuffers(1, &name); });
}

bool FrameSender::setSenderName(const char* name) {
    writer.reset();
    if (name == nullptr || !segmentNameFor(name))
        return false;
    writer = std::make_unique<FrameWriter>(name);
    return true;
}

bool FrameSender::sendTexture(GLuint texture, GLenum target, unsigned width, unsigned height, bool invert,
                              GLuint hostFbo) {
    if (writer == nullptr || texture == 0 || width < 1 || height < 1 || width > maxFrameDimension ||
        height > maxFrameDimension)
        return false;
    int w = static_cast<int>(width);
    int h = static_cast<int>(height);
    bool read = readBack(texture, target, w, h);
    glBindFramebuffer(GL_FRAMEBUFFER, hostFbo);
    return read && writer->publish(staging.data(), w, h, static_cast<std::size_t>(w) * 4, invert);
}

void FrameSender::releaseSender() {
    if (writer != nullptr)
        writer->release();
}

bool FrameSender::readBack(GLuint texture, GLenum target, int width, int height) {
    if (readFramebuffer == 0) {
        contextHold.emplace();
        glGenFramebuffers(1, &readFramebuffer);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, readFramebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, target, texture, 0);
    bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (complete) {
        staging.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
        GLint packAlignment = 4;
        glGetIntegerv(GL_PACK_ALIGNMENT, &packAlignment);
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        glReadBuffer(GL_COLOR_ATTACHMENT0);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, staging.data());
        glPixelStorei(GL_PACK_ALIGNMENT, packAlignment);
    }
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, target, 0, 0);
    return complete;
}

} // namespace quenlark::platform::framesharing
