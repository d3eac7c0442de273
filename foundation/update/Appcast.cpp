/*
 * Parses an RSS update feed with JUCE's XML reader and picks one release from it.
 * newestAppcastItem checks that the root is an rss element with a channel, then turns each item
 * into an AppcastItem through readItem, which drops items whose version cannot be read. It keeps
 * one item by comparing each readable version with the one kept so far, using only
 * isVersionAtLeast, and throws when no item survives.
 */
#include "foundation/update/Appcast.h"

#include "foundation/util/Versions.h"

#include <juce_core/juce_core.h>

#include <optional>
#include <stdexcept>

namespace quenlark::foundation {
namespace {

bool isReadableVersion(const std::string& version) {
    // Readability is judged by comparing the version with itself: the item is kept only when
    // isVersionAtLeast accepts that comparison.
    return isVersionAtLeast(version, version);
}

// The item's own element, else its enclosure's attribute of the same name.
std::string itemValue(const juce::XmlElement& item, const juce::XmlElement* enclosure, const char* name) {
    if (const auto* element = item.getChildByName(name))
        return element->getAllSubText().trim().toStdString();
    return enclosure != nullptr ? enclosure->getStringAttribute(name).trim().toStdString() : std::string();
}

std::optional<AppcastItem> readItem(const juce::XmlElement& item) {
    const auto* enclosure = item.getChildByName("enclosure");
    AppcastItem release;
    release.version = itemValue(item, enclosure, "sparkle:version");
    if (!isReadableVersion(release.version))
        return std::nullopt;
    release.displayVersion = itemValue(item, enclosure, "sparkle:shortVersionString");
    if (release.displayVersion.empty())
        release.displayVersion = release.version;
    // The link falls back in turn to the item's link, then its release-notes link, then the
    // enclosure's url; when all are absent the link stays empty.
    release.link = itemValue(item, nullptr, "link");
    if (release.link.empty())
        release.link = itemValue(item, nullptr, "sparkle:releaseNotesLink");
    if (release.link.empty() && enclosure != nullptr)
        release.link = enclosure->getStringAttribute("url").trim().toStdString();
    return release;
}

} // namespace

AppcastItem newestAppcastItem(const std::string& text) {
    // The size is passed explicitly, so the text need not end in a null character.
    juce::XmlDocument document(juce::String::fromUTF8(text.data(), static_cast<int>(text.size())));
    const auto root = document.getDocumentElement();
    if (root == nullptr)
        throw std::runtime_error("the update feed is not valid XML: " +
                                 document.getLastParseError().toStdString());
    // Any root other than rss, or an rss root without a channel, ends in the same error.
    const auto* channel = root->hasTagName("rss") ? root->getChildByName("channel") : nullptr;
    if (channel == nullptr)
        throw std::runtime_error("the update feed is not an RSS feed");

    std::optional<AppcastItem> newest;
    for (const auto* item : channel->getChildWithTagNameIterator("item")) {
        auto release = readItem(*item);
        if (release && (!newest || !isVersionAtLeast(release->version, newest->version)))
            newest = std::move(release);
    }
    if (!newest)
        throw std::runtime_error("the update feed lists no release with a readable version");
    return *newest;
}

} // namespace quenlark::foundation
