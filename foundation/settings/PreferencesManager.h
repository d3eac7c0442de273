#pragma once

#include "foundation/observable/ComplexObservable.h"
#include "foundation/observable/SerializableObservable.h"

#include <nlohmann/json.hpp>

#include <concepts>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <system_error>
#include <type_traits>
#include <utility>

namespace juce {
class PropertiesFile;
}

namespace quenlark::foundation {

// Keeps the user's settings in the file "<applicationName>.cfg" (JUCE's XML properties
// format) and binds each setting to an observable: registering a key loads the stored value
// into the observable and notifies its observers; from then on every change of the
// observable is written back and saved at once. Values are stored as text: strings as they
// are, booleans "1"/"0", anything else as compact JSON. Message thread only.
class PreferencesManager {
  public:
    // Opens the settings file in the user's settings folder and adds the missing defaults.
    // Temporary copies that an interrupted save left beside the file are removed first; a
    // file that cannot be read is copied aside under a time-stamped name before anything
    // is saved over it.
    PreferencesManager(const std::string& applicationName, const nlohmann::json& defaults);
    // The same with the settings file in `settingsFolder`.
    PreferencesManager(const std::string& applicationName, const nlohmann::json& defaults,
                       const std::filesystem::path& settingsFolder);
    // Detaches from every bound observable, then writes the file if it still needs it.
    ~PreferencesManager();

    PreferencesManager(const PreferencesManager&) = delete;
    PreferencesManager& operator=(const PreferencesManager&) = delete;

    // Binds `observable` to `key` (replacing an earlier binding of the same observable),
    // loads the stored value, or keeps the current one when the key is absent, and
    // notifies. Integers and enumerations read the text leniently (no digits reads 0),
    // booleans are true when that integer is not 0, strings take the text unchanged, and a
    // ComplexObservable (the window state) is handed the stored JSON; unparsable JSON keeps
    // its current state, with a warning, after the file with the text was copied aside.
    template <typename T>
    requires detail::ObservableValueKind<T> || std::derived_from<T, ComplexObservable>
    void persist(const std::string& key, T& observable);

    // Attached to every bound observable: stores its value and saves the file now.
    void observableChanged(Observable* observable, ObservableEvent event);

    // The key's text parsed as JSON, with `current` as the default for an absent key.
    // Throws nlohmann::json::parse_error for text that is not JSON.
    nlohmann::json loadJson(const std::string& key, const nlohmann::json& current) const;

    std::filesystem::path getSettingsFolder() const { return settingsFolder; }

    static std::string jsonToString(const nlohmann::json& json);

  private:
    void bind(const std::string& key, Observable& observable,
              std::shared_ptr<SerializableObservableBase> adapter);
    void loadDocument(const std::string& key, ComplexObservable& observable,
                      SerializableObservableBase& adapter);
    int readInteger(const std::string& key, int current) const;
    std::string readText(const std::string& key, const std::string& current) const;
    void writeMissingDefaults(const nlohmann::json& defaults);
    void keepUnreadableFile();
    void keepUnreadableSetting(const std::string& key, const std::string& reason,
                               const std::string& consequence);
    std::filesystem::path copyFileAside(std::error_code& error);
    void save();
    bool isSavingAllowed() const { return unreadableTextKept; }

    std::filesystem::path settingsFolder;
    std::unique_ptr<juce::PropertiesFile> settings;
    std::map<Observable*, std::pair<std::string, std::shared_ptr<SerializableObservableBase>>> bindings;
    bool saveFailureShown = false;
    // False while an unreadable settings file, or a file with an unreadable setting, could
    // not be copied aside: it is then never saved over, and the settings live in memory only.
    bool unreadableTextKept = true;
    // The copy made for the first unreadable setting; empty until then.
    std::filesystem::path unreadableSettingCopy;
};

template <typename T>
requires detail::ObservableValueKind<T> || std::derived_from<T, ComplexObservable>
void PreferencesManager::persist(const std::string& key, T& observable) {
    auto adapter = std::make_shared<SerializableObservable<T>>(&observable);
    bind(key, observable, adapter);
    if constexpr (std::derived_from<T, ComplexObservable>) {
        loadDocument(key, observable, *adapter);
    } else {
        using Value = detail::ObservedValue<T>;
        if constexpr (std::is_same_v<Value, std::string>) {
            observable.value = readText(key, observable.value);
        } else if constexpr (std::is_same_v<Value, bool>) {
            observable.value = readInteger(key, observable.value ? 1 : 0) != 0;
        } else {
            observable.value = static_cast<Value>(readInteger(key, static_cast<int>(observable.value)));
        }
        observable.notify();
    }
}

} // namespace quenlark::foundation
