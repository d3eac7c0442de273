#pragma once

#include "app/windows/MainWindow.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

namespace quenlark::lumatrope::testing {

// A window model without a window, for the window manager's rules.
class FakeWindow : public MainWindow {
  public:
    void setVisible(bool shouldBeVisible) override { visible = shouldBeVisible; }
    juce::Component& getComponent() override { return component; }

    bool visible = true;

  private:
    juce::Component component;
};

// Makes fake windows and keeps them for the test to look at; the window made at
// `failAt` (counting from 0) throws instead, as a window whose set-up crashes.
struct FakeWindowFactory {
    std::vector<std::shared_ptr<FakeWindow>> made;
    int failAt = -1;

    std::function<std::shared_ptr<MainWindow>()> factory() {
        return [this]() -> std::shared_ptr<MainWindow> {
            if (static_cast<int>(made.size()) == failAt)
                throw std::runtime_error("window set-up failed");
            made.push_back(std::make_shared<FakeWindow>());
            return made.back();
        };
    }
};

} // namespace quenlark::lumatrope::testing
