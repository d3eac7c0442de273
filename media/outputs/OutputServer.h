#pragma once

#include "foundation/util/Symbol.h"
#include "platform/framesharing/FrameSender.h"
#include "render/BlendAndResizeProcessor.h"
#include "render/Fbo.h"
#include "render/ShaderProcessor.h"

#include <memory>
#include <string>

namespace quenlark::lumatrope {

// One picture published to other programs under "Lumatrope " and a name. Pictures are
// drawn in during a frame's render step (the first draw of a frame starts from an empty
// picture, later ones go on top) and sent once at its end by the OutputManager.
// Message thread only, with the GL context current.
class OutputServer {
  public:
    static constexpr const char* senderNamePrefix = "Lumatrope ";

    explicit OutputServer(const foundation::Symbol& name);
    // Withdraws the sender at once.
    ~OutputServer();

    OutputServer(const OutputServer&) = delete;
    OutputServer& operator=(const OutputServer&) = delete;

    // Draws the source in at its own size: composited keeping its alpha, or opaque with
    // its colour premultiplied and scaled by `opacity`. A source of another size than the
    // last replaces the picture first. An empty source, or one without pixels, is not drawn.
    void draw(const std::shared_ptr<Fbo>& source, float opacity, bool keepAlpha);
    // Sends the picture when there is one, drawn in this frame or not, and starts a new frame.
    void send();

    std::string getSenderName() const { return sender.getName(); }

  private:
    void drawOpaque(const std::shared_ptr<Texture>& texture, glm::ivec2 size, float opacity);

    platform::framesharing::FrameSender sender;
    std::shared_ptr<Fbo> fbo;
    BlendAndResizeProcessor alphaBlend{1};
    ShaderProcessor opaquePass{"pass2.vert", "alphaToOne.frag"};
    bool drawn = false;
};

} // namespace quenlark::lumatrope
