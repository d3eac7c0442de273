/*
 * Pairs a console panel with a header that toggles it, and reports the height the pair needs so
 * the parent can stack holders. The holder shares ownership of the panel. A collapsed panel is
 * hidden but stays a child.
 */
#include "app/console/ControlComponentHolder.h"

namespace quenlark::foundation {

namespace {
constexpr int panelInset = 3;
} // namespace

ControlComponentHolder::ControlComponentHolder(std::shared_ptr<ControlComponent> panel)
    : component(std::move(panel)) {
    addAndMakeVisible(header);
    addAndMakeVisible(*component);
    header.setTitle(component->getTitle());
    header.headerClicked.addObserver(this, &ControlComponentHolder::headerClicked);
}

ControlComponentHolder::~ControlComponentHolder() {
    header.headerClicked.removeObserver(this, &ControlComponentHolder::headerClicked);
}

int ControlComponentHolder::getLayoutHeight() const {
    // Expanded, a panel that wants 60 pixels gives 22 + 60 + 6 = 88; collapsed, the holder is 22.
    return headerHeight + (expanded ? component->getPreferredHeight() + 2 * panelInset : 0);
}

void ControlComponentHolder::resized() {
    auto bounds = getLocalBounds();
    header.setBounds(bounds.removeFromTop(headerHeight));
    // Visibility follows the expanded flag on every layout, so a collapse takes effect here, not
    // in the click handler.
    component->setVisible(expanded);
    component->setBounds(bounds.reduced(panelInset));
}

// The holder's new height is the enclosing layout's business: it lays everything out again.
void ControlComponentHolder::headerClicked(Observable*, ObservableEvent event) {
    if (event != ObservableEvent::Changed)
        return;
    expanded = !expanded;
    // The parent lays out first and gives this holder its new height. The direct call below still
    // runs for a holder with no parent, which no one else would lay out.
    if (auto* parent = getParentComponent())
        parent->resized();
    resized();
}

} // namespace quenlark::foundation
