#pragma once

#include <exception>
#include <string>

namespace quenlark::lumatrope {

class Renderer;

// Where users are asked to report a built-in pass that fails to build.
inline constexpr const char* shaderErrorSupportAddress = "support@quenlark.com";

// The current renderer, which makes every pass; throws std::runtime_error when none exists yet.
Renderer& rendererForPasses();

// Writes "Error creating " + pass + ":\n" + the error's text + ". Please report this issue to "
// + the support address + "." to the console as an error.
void writePassCreationError(const std::string& pass, const std::exception& error);

} // namespace quenlark::lumatrope
