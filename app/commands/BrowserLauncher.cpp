/*
 * Hands a web address to the desktop's opener program through the platform's program starter.
 */
#include "app/commands/BrowserLauncher.h"

#include "platform/desktop/DocumentOpening.h"

namespace quenlark::lumatrope {

bool openInBrowser(const std::string& url) {
    return platform::desktop::startProgram({"xdg-open", url});
}

} // namespace quenlark::lumatrope
