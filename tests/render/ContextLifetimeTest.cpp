// The program's one GL context against the objects made in it, torn down in the wrong order.
#include "platform/gl/GlContext.h"
#include "render/OpenGLFbo.h"
#include "render/OpenGLRenderer.h"
#include "render/ShaderProcessor.h"
#include "tests/platform/gl/GlTestContext.h"
#include "tests/platform/gl/RecordingErrorReporter.h"

#include <gtest/gtest.h>

namespace quenlark::lumatrope {
namespace {

using platform::gl::GlContext;
using platform::gl::GlTestContext;
using platform::gl::RecordingErrorReporter;

// A texture of that name in the current context, made by asking for names until it comes.
GLuint makeTextureNamed(GLuint wanted, std::vector<GLuint>& made) {
    for (GLuint name = 0; name < wanted;) {
        glGenTextures(1, &name);
        glBindTexture(GL_TEXTURE_2D, name);
        made.push_back(name);
    }
    return made.back();
}

// The context's owner and its renderer go first, and another context is current when the
// objects go: they free their names in their own context, which lives until the last is gone.
TEST(ContextLifetimeTest, ObjectsOutlivingTheirContextsOwnerFreeTheirNamesInIt) {
    auto context = GlContext::createHeadless(std::make_shared<RecordingErrorReporter>());
    ASSERT_TRUE(context->makeCurrentWithoutSurface());
    auto renderer = std::make_unique<OpenGLRenderer>(*context);
    auto frameBuffer = renderer->createFbo({4, 4});
    auto pass = std::make_unique<ShaderProcessor>("pass.vert", "pass.frag");
    ASSERT_TRUE(pass->canDraw());
    pass->draw(frameBuffer);
    const auto textureName = static_cast<const OpenGLTexture&>(*frameBuffer->getColorTexture()).getId();

    const std::weak_ptr<GlContext> watched = context;
    renderer.reset();
    context.reset();
    EXPECT_FALSE(watched.expired());

    auto other = GlContext::createHeadless(std::make_shared<RecordingErrorReporter>());
    ASSERT_TRUE(other->makeCurrentWithoutSurface());
    std::vector<GLuint> otherTextures;
    ASSERT_EQ(makeTextureNamed(textureName, otherTextures), textureName);

    pass.reset();
    frameBuffer.reset();
    EXPECT_TRUE(watched.expired()) << "the context outlived its last object";
    ASSERT_TRUE(other->isCurrent()) << "ending the first context released the other";
    EXPECT_TRUE(glIsTexture(textureName)) << "the other context's texture was deleted in its place";
    glDeleteTextures(static_cast<GLsizei>(otherTextures.size()), otherTextures.data());
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_TRUE(GlTestContext::get().makeCurrent());
}

} // namespace
} // namespace quenlark::lumatrope
