#pragma once

#include "foundation/live/ConnectionStatus.h"
#include "foundation/observable/ObservableBang.h"
#include "foundation/observable/ObservableValue.h"

#include <juce_gui_extra/juce_gui_extra.h>

#include <memory>

namespace quenlark::lumatrope {

// The program's icon in the system tray: the logo, dimmed unless the Live set is
// connected. A click notifies `clicked`. Made only where a tray host runs (see
// isTrayHostAvailable); elsewhere the toolkit would put the icon on the desktop as a
// window of its own. Message thread only.
class TrayIcon : public juce::SystemTrayIconComponent {
  public:
    explicit TrayIcon(foundation::ObservableValue<foundation::ConnectionStatus>& status);
    ~TrayIcon() override;

    void mouseUp(const juce::MouseEvent& event) override;

    foundation::ObservableBang clicked;

  private:
    void statusChanged(foundation::Observable* source, foundation::ObservableEvent event);

    foundation::ObservableValue<foundation::ConnectionStatus>& status;
    std::unique_ptr<juce::Drawable> logo;
};

// Whether a system tray host owns the tray selection of the default screen.
bool isTrayHostAvailable();

} // namespace quenlark::lumatrope
