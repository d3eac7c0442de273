#pragma once

#include "app/console/ConsoleRow.h"
#include "app/console/ControlComponentHeader.h"
#include "app/console/CopyableListBox.h"

#include <cstddef>
#include <deque>

namespace quenlark::foundation {

// The "Console Log": the messages the console channel delivers, as coloured, time-stamped
// rows under a header whose trash image clears them; the newest `maximumRows` rows are
// kept. Listens to the channel from construction to destruction.
class ConsoleComponent : public juce::Component, public juce::ListBoxModel {
  public:
    static constexpr int headerHeight = 22;
    // A recurring error whose text varies would otherwise grow the list for the whole run.
    static constexpr std::size_t maximumRows = 5000;

    ConsoleComponent();
    ~ConsoleComponent() override;

    void addMessage(const ConsoleMessage& message);
    void clear();

    const std::deque<ConsoleRow>& getRows() const { return rows; }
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
    // Drops the oldest rows beyond the maximum; the selection stays on its rows.
    void dropOldestRows();

    CopyableListBox list;
    ControlComponentHeader header;
    std::deque<ConsoleRow> rows;
    Console::ListenerId messageListener = 0;
};

} // namespace quenlark::foundation
