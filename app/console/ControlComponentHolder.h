#pragma once

#include "app/console/ControlComponent.h"
#include "app/console/ControlComponentHeader.h"

#include <memory>

namespace quenlark::foundation {

// One panel of the console window under its header; a click on the header collapses the
// panel to the header alone or expands it again.
class ControlComponentHolder : public juce::Component {
  public:
    static constexpr int headerHeight = 22;

    explicit ControlComponentHolder(std::shared_ptr<ControlComponent> panel);
    ~ControlComponentHolder() override;

    bool isExpanded() const { return expanded; }
    // The header, plus the panel and its margins while expanded.
    int getLayoutHeight() const;

    void resized() override;
    void headerClicked(Observable* source, ObservableEvent event);

  private:
    ControlComponentHeader header;
    std::shared_ptr<ControlComponent> component;
    bool expanded = true;
};

} // namespace quenlark::foundation
