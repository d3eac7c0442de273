#pragma once

#include "foundation/util/Symbol.h"
#include "render/Uniform.h"

#include <memory>
#include <vector>

namespace quenlark::lumatrope {

class Fbo;
class Texture;

// What a renderer makes for a ShaderProcessor: one program drawn over a whole frame buffer.
class ShaderProcessorImpl {
  public:
    virtual ~ShaderProcessorImpl() = default;

    virtual void draw(const std::shared_ptr<Fbo>& target) = 0;
    virtual void setTexture(foundation::Symbol samplerName, const std::shared_ptr<Texture>& texture) = 0;
    virtual std::shared_ptr<Uniform> getUniform(foundation::Symbol name) = 0;
    virtual std::vector<foundation::Symbol> getUniformNames() = 0;
};

// The pass of a shader that could not be built: draws nothing and accepts everything.
class NoopShaderProcessorImpl : public ShaderProcessorImpl {
  public:
    void draw(const std::shared_ptr<Fbo>&) override {}
    void setTexture(foundation::Symbol, const std::shared_ptr<Texture>&) override {}
    std::shared_ptr<Uniform> getUniform(foundation::Symbol) override {
        return std::make_shared<NoopUniform>();
    }
    std::vector<foundation::Symbol> getUniformNames() override { return {}; }
};

} // namespace quenlark::lumatrope
