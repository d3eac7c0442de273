#pragma once

#include <cstddef>
#include <functional>
#include <ostream>
#include <string>

namespace quenlark::foundation {

// An interned text. Two Symbols made from the same text share one stored copy, so
// comparing and hashing look at that copy's address, never at the characters.
// A default-constructed Symbol is the null Symbol and has no text.
class Symbol {
  public:
    Symbol() = default;
    explicit Symbol(const std::string& text);

    std::string toString() const { return text ? *text : std::string(); }
    bool isNull() const { return text == nullptr; }

    bool operator==(const Symbol& other) const { return text == other.text; }
    bool operator!=(const Symbol& other) const { return text != other.text; }

    friend std::ostream& operator<<(std::ostream& stream, const Symbol& symbol);
    friend struct std::hash<Symbol>;

  private:
    const std::string* text = nullptr;
};

Symbol operator""_sym(const char* characters, std::size_t length);

} // namespace quenlark::foundation

template <>
struct std::hash<quenlark::foundation::Symbol> {
    std::size_t operator()(const quenlark::foundation::Symbol& symbol) const noexcept {
        return std::hash<const std::string*>{}(symbol.text);
    }
};

using quenlark::foundation::operator""_sym;
