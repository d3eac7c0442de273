#include "foundation/settings/PreferencesManager.h"

#include "foundation/diagnostics/Console.h"
#include "foundation/settings/SettingsFolder.h"
#include "foundation/util/PathConversion.h"

#include <juce_data_structures/juce_data_structures.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <cctype>
#include <ctime>
#include <system_error>

namespace quenlark::foundation {
namespace {

juce::PropertiesFile::Options optionsFor(const std::string& applicationName) {
    juce::PropertiesFile::Options options;
    options.applicationName = applicationName;
    options.folderName = "Quenlark/" + applicationName;
    options.filenameSuffix = "cfg";
    options.osxLibrarySubFolder = "Application Support";
    options.commonToAllUsers = false;
    options.ignoreCaseOfKeyNames = false;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    options.millisecondsBeforeSaving = 3000;
    return options;
}

juce::String toJuce(const std::string& text) {
    return juce::String::fromUTF8(text.c_str());
}

// A save writes "<name>_temp<hex digits>.<suffix>" beside the file and then moves it over
// the file (a digit or two more when that name was taken); a save cut short leaves it.
bool isTemporaryCopyOf(const std::filesystem::path& candidate, const std::filesystem::path& file) {
    const auto prefix = file.stem().string() + "_temp";
    const auto name = candidate.filename().string();
    if (candidate.extension() != file.extension() || !name.starts_with(prefix))
        return false;
    const auto middle = candidate.stem().string().substr(prefix.size());
    return !middle.empty() && std::all_of(middle.begin(), middle.end(), [](char c) {
        return std::isxdigit(static_cast<unsigned char>(c)) != 0 || c == '_';
    });
}

void removeTemporaryCopiesOf(const std::filesystem::path& file) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(file.parent_path(), error)) {
        if (!isTemporaryCopyOf(entry.path(), file) || !entry.is_regular_file(error))
            continue;
        if (std::filesystem::remove(entry.path(), error))
            spdlog::info("Removed {}, left behind by a save that was cut short", entry.path().string());
    }
}

// "<file>.<local date and time>.unreadable", with a number added when that name is taken.
std::filesystem::path unusedBackupNameFor(const std::filesystem::path& file) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof(stamp), "%Y%m%d-%H%M%S", &local);
    const auto base = file.string() + "." + stamp;
    auto candidate = std::filesystem::path(base + ".unreadable");
    for (int number = 2; std::filesystem::exists(candidate); ++number)
        candidate = base + "-" + std::to_string(number) + ".unreadable";
    return candidate;
}

} // namespace

PreferencesManager::PreferencesManager(const std::string& applicationName, const nlohmann::json& defaults)
    : PreferencesManager(applicationName, defaults, defaultSettingsFolder(applicationName)) {}

PreferencesManager::PreferencesManager(const std::string& applicationName, const nlohmann::json& defaults,
                                       const std::filesystem::path& folder)
    : settingsFolder(folder),
      settings(std::make_unique<juce::PropertiesFile>(
          juce::File(toJuceString(settingsFileIn(folder, applicationName))), optionsFor(applicationName))) {
    removeTemporaryCopiesOf(settingsFileIn(folder, applicationName));
    if (!settings->isValidFile())
        keepUnreadableFile();
    writeMissingDefaults(defaults);
    if (!isSavingAllowed())
        settings->setNeedsToBeSaved(false); // nor by the store's own delayed save
}

PreferencesManager::~PreferencesManager() {
    for (const auto& [observable, binding] : bindings)
        observable->removeObserver(this, &PreferencesManager::observableChanged);
    save();
}

void PreferencesManager::observableChanged(Observable* observable, ObservableEvent event) {
    if (event == ObservableEvent::Added)
        return;
    const auto binding = bindings.find(observable);
    if (binding == bindings.end())
        return;
    const auto& [key, adapter] = binding->second;
    settings->setValue(toJuce(key), toJuce(jsonToString(adapter->toJson())));
    save();
}

nlohmann::json PreferencesManager::loadJson(const std::string& key, const nlohmann::json& current) const {
    return nlohmann::json::parse(readText(key, current.dump()));
}

std::string PreferencesManager::jsonToString(const nlohmann::json& json) {
    if (json.is_string())
        return json.get<std::string>();
    if (json.is_boolean())
        return json.get<bool>() ? "1" : "0";
    return json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void PreferencesManager::bind(const std::string& key, Observable& observable,
                              std::shared_ptr<SerializableObservableBase> adapter) {
    observable.removeObserver(this, &PreferencesManager::observableChanged);
    bindings[&observable] = {key, std::move(adapter)};
    observable.addObserver(this, &PreferencesManager::observableChanged);
}

void PreferencesManager::loadDocument(const std::string& key, ComplexObservable& observable,
                                      SerializableObservableBase& adapter) {
    const auto current = observable.getJson();
    nlohmann::json stored;
    try {
        stored = loadJson(key, current);
    } catch (const nlohmann::json::exception& error) {
        keepUnreadableSetting(key, error.what(), "its current value is used");
        stored = current;
    }
    adapter.fromJson(stored);
}

int PreferencesManager::readInteger(const std::string& key, int current) const {
    return settings->getIntValue(toJuce(key), current);
}

std::string PreferencesManager::readText(const std::string& key, const std::string& current) const {
    return settings->getValue(toJuce(key), toJuce(current)).toStdString();
}

void PreferencesManager::writeMissingDefaults(const nlohmann::json& defaults) {
    for (const auto& [key, defaultValue] : defaults.items()) {
        if (!settings->containsKey(toJuce(key))) {
            settings->setValue(toJuce(key), toJuce(jsonToString(defaultValue)));
        } else if (defaultValue.is_object() || defaultValue.is_array()) {
            try {
                auto merged = defaultValue;
                merged.merge_patch(nlohmann::json::parse(readText(key, {})));
                settings->setValue(toJuce(key), toJuce(jsonToString(merged)));
            } catch (const nlohmann::json::exception& error) {
                keepUnreadableSetting(key, error.what(), "the new defaults were not added to it");
            }
        }
    }
}

// A settings file that exists but cannot be read would be overwritten by the next save:
// keep a copy of it first, under a name of its own so that no earlier copy is replaced.
// When no copy can be made, the file is left alone for good.
void PreferencesManager::keepUnreadableFile() {
    const auto file = toPath(settings->getFile().getFullPathName());
    std::error_code error;
    const auto copy = copyFileAside(error);
    const auto text =
        "The settings file " + file.string() + " could not be read; the defaults are used" +
        (unreadableTextKept ? " and the file was kept as " + copy.string()
                            : ". It could not be copied aside (" + error.message() +
                                  "), so it is left as it is and settings changed now are not saved");
    spdlog::error("{}", text);
    Console::write(ConsoleMessage(2, text));
}

// A setting whose stored text is not JSON is saved over once its observable stores its
// state: the settings file, which still holds the text, is copied aside first (once a run:
// the copy holds every setting not yet saved over). Without a copy nothing is saved.
void PreferencesManager::keepUnreadableSetting(const std::string& key, const std::string& reason,
                                               const std::string& consequence) {
    std::error_code error;
    if (unreadableSettingCopy.empty() && unreadableTextKept)
        unreadableSettingCopy = copyFileAside(error);
    const auto text =
        "The setting \"" + key + "\" is not readable JSON (" + reason + "); " + consequence +
        (unreadableTextKept ? " and its stored text was kept in " + unreadableSettingCopy.string()
                            : ". The settings file could not be copied aside" +
                                  (error ? " (" + error.message() + ")" : std::string()) +
                                  ", so settings changed now are not saved");
    // The text itself is in the copy; the log shows its start only.
    constexpr std::size_t shownCharacters = 200;
    const auto stored = readText(key, {});
    spdlog::warn("{} (stored text: {}{})", text, stored.substr(0, shownCharacters),
                 stored.size() > shownCharacters ? "..." : "");
    Console::write(ConsoleMessage(1, text));
}

// Copies the settings file to an unused time-stamped name beside it. On failure no part of
// a copy is left and nothing is saved over the file from now on.
std::filesystem::path PreferencesManager::copyFileAside(std::error_code& error) {
    const auto file = toPath(settings->getFile().getFullPathName());
    const auto copy = unusedBackupNameFor(file);
    unreadableTextKept = std::filesystem::copy_file(file, copy, error);
    if (!unreadableTextKept && error != std::errc::file_exists) {
        std::error_code ignored;
        std::filesystem::remove(copy, ignored); // no half-written copy
    }
    return unreadableTextKept ? copy : std::filesystem::path();
}

void PreferencesManager::save() {
    if (!isSavingAllowed()) {
        settings->setNeedsToBeSaved(false);
        return;
    }
    if (settings->saveIfNeeded())
        return;
    const auto text =
        "The settings could not be saved to " + settings->getFile().getFullPathName().toStdString();
    spdlog::error("{}", text);
    if (!saveFailureShown)
        Console::write(ConsoleMessage(1, text));
    saveFailureShown = true;
}

} // namespace quenlark::foundation
