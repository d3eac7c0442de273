#pragma once

#include "app/console/ConsoleComponent.h"
#include "app/console/ControlComponentHolder.h"

#include <memory>
#include <vector>

namespace quenlark::foundation {

// The console window's content: the panels stacked from the top, each under its header,
// and the console list in the rest.
class ControlMainComponent : public juce::Component {
  public:
    static constexpr int minimumWidth = 288;
    static constexpr int minimumHeight = 384;
    // The console list's header and the least of the list that stays visible.
    static constexpr int consoleReserve = 162;

    ControlMainComponent();

    void addHolder(std::shared_ptr<ControlComponentHolder> holder);

    ConsoleComponent& getConsole() { return console; }
    juce::ComponentBoundsConstrainer& getConstrainer() { return constrainer; }
    const std::vector<std::shared_ptr<ControlComponentHolder>>& getHolders() const { return holders; }

    void paint(juce::Graphics& g) override;
    void resized() override;

  private:
    void updateMinimumHeight(int holdersHeight);

    std::vector<std::shared_ptr<ControlComponentHolder>> holders;
    ConsoleComponent console;
    juce::ComponentBoundsConstrainer constrainer;
};

} // namespace quenlark::foundation
