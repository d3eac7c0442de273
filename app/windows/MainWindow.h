#pragma once

#include "foundation/observable/ComplexObservable.h"
#include "foundation/observable/ObservableValue.h"

#include <nlohmann/json.hpp>

#include <string>

namespace juce {
class Component;
}

namespace quenlark::lumatrope {

// An output window's options and geometry, apart from any windowing system. Every change
// of rect, alwaysOnTop, border or linkFader notifies the window itself, so whoever
// observes the window (the window manager, and through it the settings) hears of it.
class MainWindow : public foundation::ComplexObservable {
  public:
    MainWindow();
    ~MainWindow() override;

    // What applyJson took of a state.
    enum class StateTaken { whole, allButTheRect, nothing };

    // {"alwaysOnTop", "border", "linkFader", "rect"}; full screen is never part of it.
    nlohmann::json toJson() const override;
    // Takes a state written by toJson. One that is not an object, lacks a member or holds
    // one of another type changes nothing; a rect that names no place X11 can give a
    // window (readWindowState) leaves the window where it is while the other members are
    // taken. Either is logged.
    void fromJson(const nlohmann::json& json) override;
    // fromJson, telling what was taken.
    StateTaken applyJson(const nlohmann::json& json);

    virtual void setVisible(bool shouldBeVisible) = 0;
    virtual juce::Component& getComponent() = 0;

    // Switched by the window itself; lasts for the run only.
    foundation::ObservableValue<bool> fullscreen{false};
    // The toolkit's window-state text: "left top width height", "fs " in front while the
    // toolkit's own full-screen mode is on.
    foundation::ObservableValue<std::string> rect;
    foundation::ObservableValue<bool> alwaysOnTop{false};
    // The output's opacity follows the master track's volume (read from the first window).
    foundation::ObservableValue<bool> linkFader{false};
    // Kept and restored; nothing depends on it.
    foundation::ObservableValue<bool> border{true};

  private:
    void memberChanged(foundation::Observable* source, foundation::ObservableEvent event);
};

} // namespace quenlark::lumatrope
