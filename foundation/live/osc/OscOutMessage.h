#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace quenlark::foundation::live {

// One argument of an outgoing message: int32 ('i'), float ('f') or string ('s').
class OscOutValue {
  public:
    OscOutValue(int integer) : value(static_cast<int32_t>(integer)) {}
    OscOutValue(float real) : value(real) {}
    OscOutValue(std::string text) : value(std::move(text)) {}

    const std::variant<int32_t, float, std::string>& get() const { return value; }
    bool operator==(const OscOutValue&) const = default;

  private:
    std::variant<int32_t, float, std::string> value;
};

// An outgoing OSC message: an address and its arguments in sending order.
class OscOutMessage {
  public:
    explicit OscOutMessage(std::string messageAddress) : address(std::move(messageAddress)) {}

    OscOutMessage& add(int value);
    OscOutMessage& add(float value);
    OscOutMessage& add(const char* value);
    OscOutMessage& add(const std::string& value);
    OscOutMessage& add(const OscOutValue& value);

    const std::string& getAddress() const { return address; }
    const std::vector<OscOutValue>& getArguments() const { return arguments; }
    bool operator==(const OscOutMessage&) const = default;

  private:
    std::string address;
    std::vector<OscOutValue> arguments;
};

// The largest datagram the program sends.
inline constexpr std::size_t maxOscPacketSize = 65536;

// Encodes the message as one OSC 1.0 packet. False (and nothing usable in packet) when it
// would not fit in maxOscPacketSize bytes.
bool encodeOscMessage(const OscOutMessage& message, std::vector<char>& packet);

} // namespace quenlark::foundation::live
