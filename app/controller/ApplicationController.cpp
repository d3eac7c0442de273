/*
 * Gets a window's render size by passing the controller's current resolution option and manual
 * width and height to renderSizeFor.
 */
#include "app/controller/ApplicationController.h"

namespace quenlark::lumatrope {

glm::ivec2 getRenderSize(ApplicationController& controller, glm::ivec2 windowSize) {
    return renderSizeFor(controller.getResolutionOption().value,
                         {controller.getManualRenderWidth().value, controller.getManualRenderHeight().value},
                         windowSize);
}

} // namespace quenlark::lumatrope
