#pragma once

#include <string>

// The fixed texts an ISF file is converted into. "[[uniforms]]" marks where the declarations of
// the inputs, pass targets and imports go, "[[main]]" where the file's own code goes and, in the
// vertex text, "[[functions]]" where the per-image texture coordinates are computed.
extern const std::string isfDefaultVertexShader;
extern const std::string isfFragmentPrelude;
extern const std::string isfVertexPrelude;

// The declarations of one image's sampling uniforms and coordinates.
std::string isfImageDeclarations(const std::string& name);
// The vertex statements that compute one image's texture coordinates.
std::string isfImageVertexCode(const std::string& name);
