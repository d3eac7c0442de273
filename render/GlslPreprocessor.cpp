/*
 * Inlines GLSL #include lines from a name-to-text map, recursing into the included text. process
 * reads the version once from the top-level source. expand splits text at line feeds, copies
 * ordinary lines with a line feed, and replaces each include line with the expanded text followed
 * by a #line directive, so numbering resumes in the including source. The chain vector, shared
 * through the recursion, holds the names being expanded to cap nesting and to name the path in the
 * error.
 */
#include "render/GlslPreprocessor.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <stdexcept>

namespace quenlark::lumatrope {

namespace {

bool startsWith(const char* cursor, const char* word) {
    return std::strncmp(cursor, word, std::strlen(word)) == 0;
}

// Moves over blanks and closed block comments; stops at a line comment, an unclosed
// block comment (left at its "/*"), a line end or anything else.
const char* skipBlanksAndComments(const char* cursor) {
    for (;;) {
        while (*cursor == ' ' || *cursor == '\t')
            ++cursor;
        if (!startsWith(cursor, "/*"))
            return cursor;
        const char* close = std::strstr(cursor + 2, "*/");
        const char* lineComment = std::strstr(cursor + 2, "//");
        if (close == nullptr || (lineComment != nullptr && lineComment < close))
            return cursor;
        cursor = close + 2;
    }
}

// Moves past "#" and the directive word, with blanks and comments allowed around "#".
// Returns nullptr when the text there is not that directive.
const char* skipDirective(const char* cursor, const char* word) {
    cursor = skipBlanksAndComments(cursor);
    if (*cursor != '#')
        return nullptr;
    cursor = skipBlanksAndComments(cursor + 1);
    if (!startsWith(cursor, word))
        return nullptr;
    return skipBlanksAndComments(cursor + std::strlen(word));
}

std::optional<int> parseVersion(const char* lineStart) {
    const char* cursor = skipDirective(lineStart, "version");
    if (cursor == nullptr || !std::isdigit(static_cast<unsigned char>(*cursor)))
        return std::nullopt;
    // Parsing stops at the first character that is not part of the number, so "330 core" gives
    // 330.
    return static_cast<int>(std::strtol(cursor, nullptr, 0));
}

// The included name of an include line (given without its line end), if it is one.
std::optional<std::string> parseInclude(const std::string& line) {
    const char* cursor = skipDirective(line.c_str(), "include");
    if (cursor == nullptr || (*cursor != '"' && *cursor != '<'))
        return std::nullopt;
    const char* nameStart = ++cursor;
    // The name ends at the first quote or angle bracket, whichever comes first: #include "a.glsl"
    // gives a.glsl.
    for (; *cursor != '"' && *cursor != '>'; ++cursor) {
        if (*cursor == '\0' || startsWith(cursor, "//"))
            return std::nullopt;
    }
    return std::string(nameStart, cursor);
}

std::vector<std::string> splitAtLineFeeds(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    // Empty text gives no lines, and a final line feed adds no empty line; "a\n\nb" gives a, an
    // empty line, and b.
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

std::string describeChain(const std::vector<std::string>& chain) {
    std::string text;
    for (const auto& name : chain)
        text += (text.empty() ? "" : " -> ") + name;
    return text;
}

} // namespace

int GlslPreprocessor::findVersion(const std::string& source) {
    const char* text = source.c_str();
    for (std::size_t lineStart = 0;;) {
        std::size_t lineFeed = source.find('\n', lineStart);
        // A last line without a line feed is never examined.
        if (lineFeed == std::string::npos)
            return -1;
        if (auto version = parseVersion(text + lineStart))
            return *version;
        lineStart = lineFeed + 1;
    }
}

std::string GlslPreprocessor::process(const std::string& source,
                                      std::map<std::string, std::string> includes) {
    std::vector<std::string> chain;
    return expand(source, findVersion(source), includes, chain);
}

std::string GlslPreprocessor::expand(const std::string& text, int version,
                                     const std::map<std::string, std::string>& includes,
                                     std::vector<std::string>& chain) {
    std::string result;
    int lineNumber = 1;
    for (const auto& line : splitAtLineFeeds(text)) {
        if (auto name = parseInclude(line)) {
            auto found = includes.find(*name);
            // A missing name throws before the chain grows.
            if (found == includes.end())
                throw std::runtime_error("Failed to find source in provided includes map for include: " +
                                         *name);
            chain.push_back(*name);
            // The check comes after the push, so a 17th nested include throws, and a file that
            // includes itself fails at that depth instead of recursing without end.
            if (static_cast<int>(chain.size()) > maxIncludeDepth)
                throw std::runtime_error("Includes nest deeper than " + std::to_string(maxIncludeDepth) +
                                         ": " + describeChain(chain));
            result += expand(found->second, version, includes, chain);
            // Popping after the return keeps the chain equal to the current nesting, so one file
            // may be included again side by side.
            chain.pop_back();
            result += "#line " + std::to_string(version >= 330 ? lineNumber + 1 : lineNumber) + " 0\n";
        } else {
            result += line + "\n";
        }
        ++lineNumber;
    }
    return result;
}

} // namespace quenlark::lumatrope
