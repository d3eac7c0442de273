/*
 * Scans a blank-separated extension string word by word and matches only whole words.
 */
#include "platform/gl/ExtensionList.h"

namespace quenlark::platform::gl {

bool hasExtension(std::string_view extensionList, std::string_view name) {
    if (name.empty())
        return false;
    std::size_t position = 0;
    while (position < extensionList.size()) {
        const std::size_t wordStart = extensionList.find_first_not_of(' ', position);
        if (wordStart == std::string_view::npos)
            return false;
        // The last word has no blank after it, so find gives npos and min clamps the end to the
        // list's size. Example: in "A AB", name "A" matches the first word and never the prefix of
        // "AB".
        const std::size_t wordEnd = std::min(extensionList.find(' ', wordStart), extensionList.size());
        if (extensionList.substr(wordStart, wordEnd - wordStart) == name)
            return true;
        position = wordEnd;
    }
    return false;
}

} // namespace quenlark::platform::gl
