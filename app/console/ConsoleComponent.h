#pragma once

#include "app/console/ConsoleRow.h"
#include "app/console/ControlComponentHeader.h"
#include "app/console/CopyableListBox.h"

#include <vector>

namespace quenlark::foundation {

// The "Console Log": every message the console channel delivers, as coloured, time-stamped
// rows under a header whose trash image clears them. Listens to the channel from
// construction to destruction.
class ConsoleComponent : public juce::Component, public juce::ListBoxModel {
  public:
    static constexpr int headerHeight = 22;

    ConsoleComponent();
    ~ConsoleComponent() override;

    void addMessage(const ConsoleMessage& message);
    void clear();

    const std::vector<ConsoleRow>& getRows() const { return rows; }
    CopyableListBox& getList() { return list; }
    ControlComponentHeader& getHeader() { return header; }

    void resized() override;

    int getNumRows() override;
    void paintListBoxItem(int rowNumber, juce::Graphics& g, int width, int height,
                          bool rowIsSelected) override;
    juce::String getNameForRow(int rowNumber) override;
    void backgroundClicked(const juce::MouseEvent&) override;

    void imageClicked(Observable* source, ObservableEvent event);

  private:
    CopyableListBox list;
    ControlComponentHeader header;
    std::vector<ConsoleRow> rows;
    Console::ListenerId messageListener = 0;
};

} // namespace quenlark::foundation
