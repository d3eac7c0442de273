#include "plugins/isf/shader/IsfImageMacros.h"

#include "plugins/isf/metadata/IsfText.h"

#include <cctype>
#include <functional>

namespace {

bool isLineEnd(char c) {
    return c == '\n' || c == '\r';
}

bool isSpace(char c) {
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

std::size_t skipSpaces(const std::string& text, std::size_t position) {
    while (position < text.size() && isSpace(text[position]))
        ++position;
    return position;
}

std::size_t lineEnd(const std::string& text, std::size_t position) {
    while (position < text.size() && !isLineEnd(text[position]))
        ++position;
    return position;
}

// A match of a macro at a given position: its end and its replacement.
struct Rewrite {
    std::size_t end;
    std::string replacement;
};

using MacroMatcher =
    std::function<std::optional<Rewrite>(const std::string& text, std::size_t argumentsStart)>;

// Replaces every match of `name` followed by what `matcher` accepts, left to right; a failed
// match moves on to the next occurrence, a replaced one continues after the match.
std::string rewriteEach(const std::string& text, const std::string& name, const MacroMatcher& matcher) {
    std::string result;
    std::size_t copied = 0;
    for (std::size_t found = text.find(name); found != std::string::npos;) {
        if (const auto rewrite = matcher(text, found + name.size())) {
            result.append(text, copied, found - copied).append(rewrite->replacement);
            copied = rewrite->end;
            found = text.find(name, copied);
        } else {
            found = text.find(name, found + 1);
        }
    }
    return result.append(text, copied);
}

// "(" then the shortest non-empty argument on the line up to ")".
std::optional<Rewrite> thisPixel(const std::string& text, std::size_t start, const char* coordinate) {
    if (start >= text.size() || text[start] != '(')
        return std::nullopt;
    std::size_t close = start + 2;
    while (close < text.size() && text[close] != ')' && !isLineEnd(text[close]))
        ++close;
    if (close >= text.size() || text[close] != ')' || isLineEnd(text[start + 1]))
        return std::nullopt;
    const std::string image = text.substr(start + 1, close - start - 1);
    return Rewrite{close + 1, "texture(" + image + ", _" + image + coordinate + ")"};
}

// Spaces, "(", the image up to the first comma on the line, and the rest of that line, which
// holds the coordinate and the call's closing parenthesis.
std::optional<Rewrite> samplerCall(const std::string& text, std::size_t start, const std::string& function) {
    const std::size_t open = skipSpaces(text, start);
    if (open >= text.size() || text[open] != '(')
        return std::nullopt;
    const std::size_t end = lineEnd(text, open + 1);
    const std::size_t comma = text.find(',', open + 1);
    if (comma == std::string::npos || comma >= end)
        return std::nullopt;
    const std::string image = text.substr(open + 1, comma - open - 1);
    return Rewrite{end, function + "(" + image + ", _" + image + "_imgRect, _" + image + "_imgSize, _" +
                            image + "_flip, " + text.substr(comma + 1, end - comma - 1)};
}

// Spaces, "(", the shortest argument on the line that is followed by spaces and ")".
std::optional<Rewrite> imageSize(const std::string& text, std::size_t start) {
    const std::size_t open = skipSpaces(text, start);
    if (open >= text.size() || text[open] != '(')
        return std::nullopt;
    for (std::size_t argumentEnd = open + 1; argumentEnd <= text.size(); ++argumentEnd) {
        const std::size_t close = skipSpaces(text, argumentEnd);
        if (close < text.size() && text[close] == ')')
            return Rewrite{close + 1, "_" + text.substr(open + 1, argumentEnd - open - 1) + "_imgSize"};
        if (argumentEnd == text.size() || isLineEnd(text[argumentEnd]))
            return std::nullopt;
    }
    return std::nullopt;
}

// Each balanced call of the macro rewritten in place, one at a time.
std::string rewriteCalls(std::string text, const std::string& name, const std::string& function) {
    for (auto call = findIsfCall(text, name, 0); call; call = findIsfCall(text, name, call->position + 1)) {
        const auto rewrite = samplerCall(call->text, name.size(), function);
        if (!rewrite)
            continue;
        const std::string rewritten = rewrite->replacement + call->text.substr(rewrite->end);
        // Every earlier call with the same text has been rewritten already, so this is its first occurrence.
        text.replace(call->position, call->text.size(), rewritten);
    }
    return text;
}

} // namespace

std::optional<IsfCall> findIsfCall(const std::string& text, const std::string& name, std::size_t start) {
    const std::size_t position = text.find(name, start);
    if (position == std::string::npos)
        return std::nullopt;
    int depth = 0;
    for (std::size_t i = position; i < text.size(); ++i) {
        if (text[i] == '(') {
            ++depth;
        } else if (text[i] == ')') {
            if (depth == 0)
                return std::nullopt;
            if (depth == 1)
                return IsfCall{position, text.substr(position, i + 1 - position)};
            --depth;
        }
    }
    return std::nullopt;
}

std::string rewriteIsfImageMacros(std::string text) {
    text = rewriteEach(text, "IMG_THIS_PIXEL",
                       [](const std::string& t, std::size_t s) { return thisPixel(t, s, "_texCoord"); });
    text = rewriteEach(text, "IMG_THIS_NORM_PIXEL",
                       [](const std::string& t, std::size_t s) { return thisPixel(t, s, "_normTexCoord"); });
    text = rewriteCalls(std::move(text), "IMG_PIXEL", "VVSAMPLER_2DBYPIXEL");
    text = rewriteCalls(std::move(text), "IMG_NORM_PIXEL", "VVSAMPLER_2DBYNORM");
    text = rewriteEach(text, "IMG_SIZE", imageSize);
    return replaceAll(std::move(text), "outColor", "local_outColor_vs");
}
