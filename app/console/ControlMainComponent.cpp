/*
 * Lays out the console window's content. Holders are stacked from the top at their own heights,
 * and the console list fills the rest. The minimum height grows with the holders. addHolder
 * rebuilds the child list each time, so holders keep their insertion order and the console comes
 * last.
 */
#include "app/console/ControlMainComponent.h"

#include <algorithm>

namespace quenlark::foundation {

ControlMainComponent::ControlMainComponent() {
    constrainer.setMinimumSize(minimumWidth, minimumHeight);
    addAndMakeVisible(console);
    // The default size; the window centres itself on it when it is built.
    setSize(320, 448);
}

void ControlMainComponent::addHolder(std::shared_ptr<ControlComponentHolder> holder) {
    holders.push_back(std::move(holder));
    removeAllChildren();
    for (const auto& each : holders)
        addAndMakeVisible(*each);
    addAndMakeVisible(console);
    resized();
}

void ControlMainComponent::paint(juce::Graphics& g) {
    g.fillAll(juce::Colour(30, 33, 32));
}

void ControlMainComponent::resized() {
    auto bounds = getLocalBounds();
    int holdersHeight = 0;
    for (const auto& holder : holders) {
        const int height = holder->getLayoutHeight();
        // removeFromTop clips to what is left, so holders taller than the component leave the
        // console a zero-height area.
        holder->setBounds(bounds.removeFromTop(height));
        holdersHeight += height;
    }
    console.setBounds(bounds);
    updateMinimumHeight(holdersHeight);
}

// The window that uses the constrainer is brought within the new minimum at once.
void ControlMainComponent::updateMinimumHeight(int holdersHeight) {
    // One expanded holder of 88 gives max(384, 88 + 162) = 384, while holders totalling 300 raise
    // the minimum to 462. An unchanged minimum is skipped, so the window is not checked on every
    // layout.
    const int height = std::max(minimumHeight, holdersHeight + consoleReserve);
    if (height == constrainer.getMinimumHeight())
        return;
    constrainer.setMinimumHeight(height);
    if (auto* window = findParentComponentOfClass<juce::ResizableWindow>())
        if (window->getConstrainer() == &constrainer)
            constrainer.checkComponentBounds(window);
}

} // namespace quenlark::foundation
