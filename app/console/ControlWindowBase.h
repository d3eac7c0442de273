#pragma once

#include "app/console/ControlMainComponent.h"
#include "ui/windows/BaseJuceWindow.h"

namespace quenlark::foundation {

// The "Console" window: panels above the console list. It pops up, in front and with the
// keyboard focus, whenever an error reaches the console; closing it only hides it.
class ControlWindowBase : public BaseJuceWindow {
  public:
    ControlWindowBase();
    ~ControlWindowBase() override;

    void addControlComponent(std::shared_ptr<ControlComponent> panel);

    ControlMainComponent& getMainComponent() { return content; }

    void closeButtonPressed() override;

  private:
    void errorNotified();

    ControlMainComponent content;
    Console::ListenerId notificationListener = 0;
};

} // namespace quenlark::foundation
