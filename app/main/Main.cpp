/*
 * Starts crash reporting before JUCE, sets up the GUI and X error logging, and runs the
 * application only if a display exists. The application runs in the message loop, with SIGTERM and
 * SIGINT turned into quitNow, and the usage-data consent forwarded to the crash reporter. Startup
 * failures are printed, logged and shown in a box when possible. Shutdown then runs in a fixed
 * order, with the crash reporter released last.
 */
#include "app/application/Lumatrope.h"
#include "app/application/ProductInfo.h"
#include "app/main/QuitSignals.h"
#include "foundation/diagnostics/CrashReporter.h"
#include "foundation/diagnostics/Logging.h"
#include "foundation/files/Watchdog.h"
#include "foundation/settings/SettingsFolder.h"
#include "ui/windows/DesktopAtoms.h"
#include "ui/windows/X11ErrorLog.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <spdlog/spdlog.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>

namespace {

using quenlark::foundation::CrashReporter;

// Crash reports are a help, never a condition of running: a reporter that cannot be set
// up is logged and the program goes on without it.
std::unique_ptr<CrashReporter> startCrashReporter() {
    try {
        return std::make_unique<CrashReporter>(quenlark::foundation::CrashReporterOptions{
            0, quenlark::lumatrope::fullVersion(),
            quenlark::foundation::crashDatabaseIn(quenlark::foundation::defaultSettingsFolder())});
    } catch (const std::exception& error) {
        std::fprintf(stderr, "Crash reports are off: %s\n", error.what());
        return nullptr;
    }
}

int runApplication(CrashReporter* crashReporter) {
    quenlark::lumatrope::Lumatrope application;
    auto& consent = application.getSendUsageData();
    // Forwards every later change of consent to the reporter; the observer is removed before the
    // application goes.
    const auto consentObserver = consent.addObserver([&](auto*, auto) {
        if (crashReporter != nullptr)
            crashReporter->setUserConsent(consent.value);
    });
    application.start();
    {
        // Signals are handled only while the loop runs; the previous handlers come back when the
        // block ends.
        quenlark::lumatrope::QuitSignals signals([&application] { application.quitNow(); });
        juce::MessageManager::getInstance()->runDispatchLoop();
    }
    consent.removeObserver(consentObserver);
    return 0;
}

// Tells the user why the program could not start, and waits until the box is closed.
void showStartupFailure(const std::string& reason) {
    std::fprintf(stderr, "Lumatrope could not start: %s\n", reason.c_str());
    spdlog::error("Lumatrope could not start: {}", reason);
    // With no display there is no box, so only stderr and the log carry the reason.
    if (juce::Desktop::getInstance().getDisplays().displays.isEmpty())
        return;
    juce::AlertWindow::showMessageBoxAsync(juce::MessageBoxIconType::WarningIcon, "Lumatrope could not start",
                                           reason, {}, nullptr, juce::ModalCallbackFunction::create([](int) {
                                               // Closing the box ends the loop below, so this
                                               // function returns.
                                               juce::MessageManager::getInstance()->stopDispatchLoop();
                                           }));
    juce::MessageManager::getInstance()->runDispatchLoop();
}

// Every window needs an X server; without one there is nothing to show, so the program
// says why instead of starting.
bool hasADisplay() {
    if (!juce::Desktop::getInstance().getDisplays().displays.isEmpty())
        return true;
    const char* display = std::getenv("DISPLAY");
    showStartupFailure(std::string("no X display could be opened (DISPLAY is ") +
                       (display != nullptr ? "\"" + std::string(display) + "\")" : "not set)"));
    return false;
}

} // namespace

int main() {
    auto crashReporter = startCrashReporter();
    quenlark::foundation::ensureDesktopAtoms();
    juce::initialiseJuce_GUI();
    quenlark::foundation::logXErrorsInsteadOfExiting();
    // Stays 1 when no display is found.
    int exitCode = 1;
    try {
        if (hasADisplay())
            exitCode = runApplication(crashReporter.get());
    } catch (const std::exception& error) {
        showStartupFailure(error.what());
        exitCode = 1;
    }
    quenlark::foundation::Watchdog::shutdown();
    quenlark::logging::shutdown();
    juce::shutdownJuce_GUI();
    // Released after the other shutdowns, so the reporter is still set up while they run.
    crashReporter.reset();
    return exitCode;
}
