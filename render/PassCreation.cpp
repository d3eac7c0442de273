/*
 * Gives pass constructors two shared steps: rendererForPasses turns a missing renderer into a
 * std::runtime_error, so a constructor can catch one exception type, and writePassCreationError
 * reports that failure on the console.
 */
#include "render/PassCreation.h"

#include "foundation/diagnostics/Console.h"
#include "render/Renderer.h"

#include <stdexcept>

namespace quenlark::lumatrope {

Renderer& rendererForPasses() {
    // Null until a Renderer is constructed, and again once the current one is destroyed.
    Renderer* renderer = Renderer::getInstance();
    if (renderer == nullptr)
        throw std::runtime_error("no renderer exists yet");
    return *renderer;
}

void writePassCreationError(const std::string& pass, const std::exception& error) {
    foundation::Console::write(foundation::ConsoleMessage(2, "Error creating " + pass + ":\n" + error.what() +
                                                                 ". Please report this issue to " +
                                                                 shaderErrorSupportAddress + "."));
}

} // namespace quenlark::lumatrope
