/*
 * Plain byte helpers for ISF sources: the replacement used to fill templates and rename words, and
 * the cut of the metadata header out of a fragment file.
 */
#include "plugins/isf/metadata/IsfText.h"

#include <algorithm>
#include <stdexcept>

std::string replaceAll(std::string text, const std::string& find, const std::string& replacement) {
    if (find.empty())
        return text;
    std::size_t position = text.find(find);
    while (position != std::string::npos) {
        text.replace(position, find.size(), replacement);
        // A replacement that holds the found text further in would otherwise be found again forever.
        const std::size_t pastReplacement =
            replacement.size() + 1 > find.size() ? replacement.size() + 1 - find.size() : 0;
        // With find "a" and replacement "aa" in "a", the text becomes "aa", pastReplacement is 2
        // and the search resumes at 2, finding nothing.
        const std::size_t resume = position + std::max(find.size(), pastReplacement);
        position = text.find(find, resume);
    }
    return text;
}

std::string findMetaDataHeader(const std::string& fragmentText) {
    const std::size_t open = fragmentText.find("/*");
    const std::size_t close = open == std::string::npos ? open : fragmentText.find("*/", open + 2);
    if (close == std::string::npos)
        throw std::runtime_error("No MetaData present in ISF fragment shader");
    return fragmentText.substr(open + 2, close - open - 2);
}
