#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace quenlark::lumatrope {

// The application's commands, in the order the command table lists them.
inline constexpr juce::CommandID quitCommand = juce::StandardApplicationCommandIDs::quit;
inline constexpr juce::CommandID openInstallerCommand = 3000;
inline constexpr juce::CommandID openDemoSetCommand = 3001;
inline constexpr juce::CommandID openSettingsCommand = 3002;
inline constexpr juce::CommandID openMainWindowCommand = 3003;
inline constexpr juce::CommandID openConsoleWindowCommand = 3004;
inline constexpr juce::CommandID toggleFullscreenCommand = 3005;
inline constexpr juce::CommandID openAboutWindowCommand = 3006;
inline constexpr juce::CommandID checkForUpdatesCommand = 3007;
inline constexpr juce::CommandID readManualCommand = 3008;
inline constexpr juce::CommandID getSupportCommand = 3009;

// The web pages the Help menu opens.
inline constexpr const char* manualUrl = "https://www.quenlark.com/lumatrope/manual";
inline constexpr const char* supportUrl = "https://www.quenlark.com/lumatrope/support";

} // namespace quenlark::lumatrope
