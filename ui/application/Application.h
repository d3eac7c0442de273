#pragma once

#include "foundation/files/ResourceProvider.h"
#include "ui/application/ApplicationInfo.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace quenlark::foundation {

// The base of the program's one application object: the menu-bar model every window shows,
// the command target at the end of every window's command chain, the command manager that
// holds the commands and their key presses, and the resources folder. The latest one made
// is the process-wide instance. The menus follow the command manager: any change of the
// commands rebuilds them. Message thread only.
class Application : public juce::MenuBarModel, public juce::ApplicationCommandTarget {
  public:
    Application();
    ~Application() override;

    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    virtual ApplicationInfo getApplicationInfo() const = 0;

    // The current instance, or null while there is none.
    static Application* getInstance();

    juce::ApplicationCommandManager& getCommandManager() { return commandManager; }
    const ResourceProvider& getResourceProvider() const { return resourceProvider; }

  private:
    juce::ApplicationCommandManager commandManager;
    ApplicationResourceProvider resourceProvider;
};

} // namespace quenlark::foundation
