/*
 * Shows the installer's pages one at a time, in their order of adding. Each move asks the later
 * pages isNeeded and shows the first one that answers true. passNumber goes up on every showFrom
 * and stop, so a scan or a timed move that began in an earlier pass is dropped. Failures in
 * guarded steps go to the subclass's handleFailure and stop the pass. Mouse events from every page
 * let the user drag the window, except from buttons.
 */
#include "app/installer/InstallerWindow.h"

namespace quenlark::foundation {

class InstallerWindow::ScheduledMove : public juce::Timer {
  public:
    explicit ScheduledMove(InstallerWindow& owner) : window(owner) {}

    void schedule(int milliseconds) {
        // The pass is recorded when the move is scheduled, and timerCallback compares it with the
        // window's count.
        pass = window.passNumber;
        startTimer(milliseconds);
    }

    void timerCallback() override {
        // Stopped first, so the move fires at most once per schedule.
        stopTimer();
        if (pass == window.passNumber)
            window.showNext();
    }

  private:
    InstallerWindow& window;
    std::uint64_t pass = 0;
};

InstallerWindow::InstallerWindow()
    : juce::DocumentWindow({}, juce::Colour(31, 33, 32), juce::DocumentWindow::closeButton, false),
      scheduledMove(std::make_unique<ScheduledMove>(*this)) {
    setUsingNativeTitleBar(true);
    setResizable(false, false);
    setAlwaysOnTop(true);
    setSize(width, height);
}

InstallerWindow::~InstallerWindow() {
    // Stopped first, so no move runs while the content is being taken down.
    scheduledMove->stopTimer();
    clearContentComponent();
}

void InstallerWindow::addPage(std::shared_ptr<InstallerComponent> page) {
    page->setWindow(this);
    // Listens to the page's children as well, so a drag anywhere on a page reaches mouseDown and
    // mouseDrag.
    page->addMouseListener(this, true);
    pages.push_back(std::move(page));
}

int InstallerWindow::findNextPage() {
    // isNeeded may run a guarded step whose failure calls stop and raises passNumber; the change
    // ends the scan with -1 instead of showing a page from a stopped pass.
    const auto pass = passNumber;
    for (auto index = std::size_t(currentIndex + 1); index < pages.size(); ++index) {
        const bool needed = pages[index]->isNeeded();
        if (pass != passNumber)
            return -1;
        if (needed)
            return int(index);
    }
    return -1;
}

void InstallerWindow::showPage() {
    auto* page = getCurrentPage();
    if (page == nullptr) {
        // An index of -1 or past the end means no page is left, so the window hides.
        setVisible(false);
        return;
    }
    page->setBounds(getLocalBounds());
    // The vector owns the pages; false keeps the window at its fixed size.
    setContentNonOwned(page, false);
    page->pageShown();
}

void InstallerWindow::showNext() {
    currentIndex = findNextPage();
    showPage();
}

void InstallerWindow::showFrom(int index) {
    // A new pass, so any move scheduled before now is ignored.
    ++passNumber;
    if (!isOnDesktop()) {
        addToDesktop();
        centreWithSize(width, height);
    }
    currentIndex = index;
    showPage();
    setVisible(true);
}

void InstallerWindow::stop() {
    ++passNumber;
    currentIndex = -1;
    scheduledMove->stopTimer();
    // Every page, not just the current one, so no timer or video keeps running.
    for (const auto& page : pages)
        page->stopWaiting();
    setVisible(false);
}

void InstallerWindow::scheduleShowNext(int milliseconds) {
    scheduledMove->schedule(milliseconds);
}

juce::Timer& InstallerWindow::getScheduledMove() {
    return *scheduledMove;
}

bool InstallerWindow::runGuarded(const std::function<void()>& step) {
    try {
        step();
        return true;
    } catch (const std::exception& error) {
        handleFailure(error);
        stop();
        return false;
    }
}

InstallerComponent* InstallerWindow::getCurrentPage() const {
    if (currentIndex < 0 || currentIndex >= int(pages.size()))
        return nullptr;
    return pages[std::size_t(currentIndex)].get();
}

void InstallerWindow::closeButtonPressed() {
    // With no needed page left there is nothing to lose, so the window closes without asking.
    if (findNextPage() == -1) {
        stop();
        return;
    }
    // The answer may arrive after the window is deleted; the SafePointer is null then.
    juce::Component::SafePointer<InstallerWindow> self(this);
    confirmQuit([self](bool quit) {
        if (self != nullptr && quit)
            self->stop();
    });
}

void InstallerWindow::mouseDown(const juce::MouseEvent& event) {
    positionAtMouseDown = getPosition();
    dragStartedOnButton = false;
    // Walks from the clicked component up to the window; a Button anywhere on the way blocks the
    // drag.
    for (auto* component = event.originalComponent; component != nullptr && component != this;
         component = component->getParentComponent())
        dragStartedOnButton = dragStartedOnButton || dynamic_cast<juce::Button*>(component) != nullptr;
}

void InstallerWindow::mouseDrag(const juce::MouseEvent& event) {
    if (!dragStartedOnButton)
        setTopLeftPosition(positionAtMouseDown +
                           (event.getScreenPosition() - event.getMouseDownScreenPosition()));
}

} // namespace quenlark::foundation
