#pragma once

#include "plugins/isf/metadata/IsfMetaData.h"
#include "render/Shader.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>

// A loaded ISF file: its header and the GLSL it converts into. Construction test-compiles the
// result with the current renderer and throws std::runtime_error with the reason on failure.
class IsfShader {
  public:
    // `vertexText` is the vertex file's text, absent when there is none.
    IsfShader(const std::optional<std::string>& vertexText, const std::string& fragmentText);

    // The JSON header of an ISF fragment file; throws when the file has none.
    static std::string extractMetaData(const std::string& fragmentText);
    // 1 for the older conventions (vv_ names, PERSISTENT_BUFFERS), else 2.
    static int detectVersion(const std::string& fragmentText, const std::string& vertexText);
    // The (vertex, fragment) GLSL of the file.
    static std::pair<std::string, std::string> convertToGlsl(const std::string& vertexText,
                                                             const std::string& fragmentText,
                                                             const IsfMetaData& metaData);

    // Compiles the sources with the current renderer; throws std::runtime_error on failure.
    std::shared_ptr<quenlark::lumatrope::Shader> createShader() const;
    std::shared_ptr<IsfMetaData> getMetaData() const { return metaData; }
    const std::string& getVertexSource() const { return vertexSource; }
    const std::string& getFragmentSource() const { return fragmentSource; }

  private:
    std::shared_ptr<IsfMetaData> metaData;
    std::string vertexSource;
    std::string fragmentSource;
};
