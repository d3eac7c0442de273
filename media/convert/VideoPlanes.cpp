/*
 * Queries the device's largest texture side through GL, so it needs a current context.
 */
#include "media/convert/VideoPlanes.h"

#include <epoxy/gl.h>

namespace quenlark::lumatrope {

int maximumTextureSize() {
    GLint largest = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
    return largest;
}

} // namespace quenlark::lumatrope
