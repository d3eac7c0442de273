#pragma once

#include <cstdint>
#include <cstring>
#include <string>

// Builds OSC bytes by hand for the decoder tests, item by item.
class OscBytes {
  public:
    OscBytes& str(const std::string& text) {
        bytes += text;
        bytes.append(4 - text.size() % 4, '\0');
        return *this;
    }
    OscBytes& raw(const std::string& data) {
        bytes += data;
        return *this;
    }
    OscBytes& i32(uint32_t value) {
        for (int shift = 24; shift >= 0; shift -= 8)
            bytes += static_cast<char>(value >> shift);
        return *this;
    }
    OscBytes& f32(float value) {
        uint32_t bits;
        std::memcpy(&bits, &value, 4);
        return i32(bits);
    }
    // A bundle element: its size, then its bytes.
    OscBytes& element(const OscBytes& content) { return i32(uint32_t(content.size())).raw(content.bytes); }
    // "#bundle", a time tag of 1 (immediately), then nothing: elements follow.
    static OscBytes bundle() { return OscBytes().str("#bundle").i32(0).i32(1); }

    std::size_t size() const { return bytes.size(); }
    const char* data() const { return bytes.data(); }
    std::string bytes;
};
