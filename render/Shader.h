#pragma once

#include "foundation/util/Symbol.h"
#include "render/Uniform.h"

#include <memory>

namespace quenlark::lumatrope {

// One linked shader program with its active uniforms by name.
class Shader {
  public:
    virtual ~Shader() = default;

    // The uniform of that name, or an empty pointer (logged) when the program has no such
    // active uniform.
    virtual std::shared_ptr<Uniform> getUniform(foundation::Symbol name) = 0;
};

// The two stage texts of a shader.
struct ShaderSources {
    std::string vertex;
    std::string fragment;
};

// The two file names of a shader's stages in the built-in shader library.
struct ShaderLibraryNames {
    std::string vertex;
    std::string fragment;
};

} // namespace quenlark::lumatrope
