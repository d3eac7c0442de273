/*
 * Redraws the tray image from the logo whenever the connection status changes, and turns each
 * mouse release into a clicked notification. isTrayHostAvailable opens its own display connection
 * to check the tray selection.
 */
#include "app/tray/TrayIcon.h"

#include "app/tray/TrayImage.h"

#include <X11/Xlib.h>

#include <string>

namespace quenlark::lumatrope {

TrayIcon::TrayIcon(foundation::ObservableValue<foundation::ConnectionStatus>& connectionStatus)
    : status(connectionStatus), logo(loadTrayLogo()) {
    status.addObserver(this, &TrayIcon::statusChanged);
}

TrayIcon::~TrayIcon() {
    status.removeObserver(this, &TrayIcon::statusChanged);
}

void TrayIcon::mouseUp(const juce::MouseEvent& event) {
    juce::SystemTrayIconComponent::mouseUp(event);
    // The base class handles the release first; clicked then fires on every release.
    clicked.notify();
}

void TrayIcon::statusChanged(foundation::Observable*, foundation::ObservableEvent) {
    const auto image = makeTrayImage(logo.get(), status.value == foundation::ConnectionStatus::Connected);
    // An invalid image, as when there is no logo, leaves the previous icon in place.
    if (image.isValid())
        setIconImage(image, {});
}

bool isTrayHostAvailable() {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return false;
    // With screen 0 the selection name is _NET_SYSTEM_TRAY_S0.
    const std::string selection = "_NET_SYSTEM_TRAY_S" + std::to_string(DefaultScreen(display));
    // True asks only for an existing atom, so None means no tray has ever claimed this selection.
    const Atom atom = XInternAtom(display, selection.c_str(), True);
    const bool owned = atom != None && XGetSelectionOwner(display, atom) != None;
    XCloseDisplay(display);
    return owned;
}

} // namespace quenlark::lumatrope
