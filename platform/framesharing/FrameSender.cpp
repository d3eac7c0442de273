/*
 * Reads GL textures back into a FrameWriter's shared rows. One framebuffer, made on the first
 * send, gets the texture attached, and glReadPixels fills the writer's frame between beginFrame
 * and endFrame. The attachment is then cleared before the caller's framebuffer is bound again.
 * Rows come out top row first, either through Mesa's pack-invert setting or by swapping them in
 * place after reading.
 */
#include "platform/framesharing/FrameSender.h"

#include "platform/framesharing/RowOrder.h"
#include "platform/framesharing/SegmentHeader.h"
#include "platform/framesharing/SegmentNames.h"

namespace quenlark::platform::framesharing {

FrameSender::~FrameSender() {
    releaseSender();
    // The framebuffer belongs to the context that was held when it was made, so it is deleted
    // through that hold.
    if (readFramebuffer != 0 && contextHold)
        contextHold->release([this] { glDeleteFramebuffers(1, &readFramebuffer); });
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
    makeFramebuffers();
    bool attached = attach(texture, target);
    // endFrame is called only after a non-null beginFrame, so the writer's counter goes odd and
    // back to even in pairs.
    std::byte* rows = attached ? writer->beginFrame(w, h) : nullptr;
    if (rows != nullptr) {
        readRows(rows, w, h, invert);
        writer->endFrame();
    }
    glBindFramebuffer(GL_FRAMEBUFFER, readFramebuffer);
    // Detaching stops the read framebuffer from holding on to the caller's texture between sends.
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, target, 0, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, hostFbo);
    return rows != nullptr;
}

void FrameSender::releaseSender() {
    if (writer != nullptr)
        writer->release();
}

void FrameSender::makeFramebuffers() {
    if (readFramebuffer != 0)
        return;
    contextHold.emplace();
    glGenFramebuffers(1, &readFramebuffer);
    packInvert = epoxy_has_gl_extension("GL_MESA_pack_invert");
}

// Leaves the texture's frame buffer bound.
bool FrameSender::attach(GLuint texture, GLenum target) {
    glBindFramebuffer(GL_FRAMEBUFFER, readFramebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, target, texture, 0);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

void FrameSender::readRows(std::byte* rows, int width, int height, bool topRowFirst) {
    GLint packAlignment = 4;
    glGetIntegerv(GL_PACK_ALIGNMENT, &packAlignment);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    if (topRowFirst && packInvert)
        glPixelStorei(GL_PACK_INVERT_MESA, GL_TRUE);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rows);
    if (topRowFirst && packInvert)
        glPixelStorei(GL_PACK_INVERT_MESA, GL_FALSE);
    glPixelStorei(GL_PACK_ALIGNMENT, packAlignment);
    // Rows need swapping only when a flip was asked for and GL could not do it while reading.
    if (!topRowFirst || packInvert)
        return;
    reverseRowsInPlace(rows, static_cast<std::size_t>(width) * 4, height, rowSwap);
}

} // namespace quenlark::platform::framesharing
