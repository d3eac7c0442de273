#pragma once

#include "app/windows/MainWindow.h"
#include "foundation/observable/ComplexObservable.h"
#include "foundation/observable/ObservableValue.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

namespace quenlark::lumatrope {

// Keeps as many output windows as "numberOfWindows" asks for (a negative number reads as
// none, one above maxWindows as maxWindows) and their states as one JSON array, the
// setting "windows". A new window takes the state saved for its place, or the default
// one. The states saved for places without an open window stay in the manager's JSON, so
// the settings never lose them: not to an empty list while the program starts (or runs
// without windows), nor to a count above the most. New windows are announced together
// once all of them hold their states. Message thread only.
class WindowManager : public foundation::ComplexObservable {
  public:
    using WindowFactory = std::function<std::shared_ptr<MainWindow>()>;

    explicit WindowManager(WindowFactory makeWindow);
    ~WindowManager() override;

    // The states of the open windows in order, then the saved states of the places after them.
    nlohmann::json toJson() const override;
    // Keeps the elements of an array as the saved states; anything else keeps none. Open
    // windows are left as they are.
    void fromJson(const nlohmann::json& json) override;

    void setNumberOfWindows(int count);
    const std::vector<std::shared_ptr<MainWindow>>& getWindows() const { return windows; }
    // The first window, or null.
    MainWindow* getFirstWindow() const { return windows.empty() ? nullptr : windows.front().get(); }

    static nlohmann::json defaultWindowState();

    static constexpr int maxWindows = 16;

    foundation::ObservableValue<int> numberOfWindows{0};

  private:
    void numberOfWindowsChanged(foundation::Observable* source, foundation::ObservableEvent event);
    void windowChanged(foundation::Observable* source, foundation::ObservableEvent event);
    void addWindow();
    void giveSavedState(MainWindow& window, std::size_t index) const;
    void removeLastWindow();

    WindowFactory makeWindow;
    std::vector<std::shared_ptr<MainWindow>> windows;
    std::vector<nlohmann::json> savedStates;
    bool settingUpWindows = false;
};

} // namespace quenlark::lumatrope
