#include "ui/application/Application.h"

namespace quenlark::foundation {

namespace {

Application*& currentInstance() {
    static Application* instance = nullptr;
    return instance;
}

} // namespace

Application::Application() {
    currentInstance() = this;
    // Commands reach the application whichever window has the focus, and also while none
    // has (at start-up, from the tray).
    commandManager.setFirstCommandTarget(this);
    setApplicationCommandManagerToWatch(&commandManager);
}

Application::~Application() {
    setApplicationCommandManagerToWatch(nullptr);
    commandManager.setFirstCommandTarget(nullptr);
    if (currentInstance() == this)
        currentInstance() = nullptr;
}

Application* Application::getInstance() {
    return currentInstance();
}

} // namespace quenlark::foundation
