#pragma once

#include <optional>
#include <string>

// A call found in a text: where the name starts and the text from the name through its
// balanced closing parenthesis.
struct IsfCall {
    std::size_t position;
    std::string text;
};

// The next call of `name` at or after `start`; nothing when there is none or when the
// parentheses do not close before the end of the text.
std::optional<IsfCall> findIsfCall(const std::string& text, const std::string& name, std::size_t start);

// Rewrites the image sampling macros of an ISF fragment into GLSL: IMG_THIS_PIXEL,
// IMG_THIS_NORM_PIXEL, IMG_PIXEL, IMG_NORM_PIXEL and IMG_SIZE, then renames the code's own
// "outColor" so that it does not clash with the shader's output. A macro's arguments end at
// the end of their line.
std::string rewriteIsfImageMacros(std::string text);
