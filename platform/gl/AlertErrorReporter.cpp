/*
 * Hands each report to the message thread through callAsync, where a non-blocking warning box
 * shows a copy of the text.
 */
#include "platform/gl/AlertErrorReporter.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace quenlark::platform::gl {

void AlertErrorReporter::report(const std::string& text) {
    juce::MessageManager::callAsync([message = juce::String(text)] {
        juce::AlertWindow::showMessageBoxAsync(juce::MessageBoxIconType::WarningIcon, "Error", message);
    });
}

} // namespace quenlark::platform::gl
