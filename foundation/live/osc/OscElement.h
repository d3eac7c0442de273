#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace quenlark::foundation::live {

// An RGBA colour argument ('r').
struct OscColour {
    uint8_t red = 0, green = 0, blue = 0, alpha = 0;
    bool operator==(const OscColour&) const = default;
};

using OscBlob = std::vector<uint8_t>;

// One argument of a received message. Reading it as a type it does not hold gives that
// type's empty value (0, 0.0f, "", an empty blob), never an error.
class OscArgument {
  public:
    OscArgument() = default;
    explicit OscArgument(int32_t integer) : value(integer) {}
    explicit OscArgument(float real) : value(real) {}
    explicit OscArgument(std::string text) : value(std::move(text)) {}
    explicit OscArgument(OscBlob blob) : value(std::move(blob)) {}
    explicit OscArgument(OscColour colour) : value(colour) {}

    bool isInt32() const { return std::holds_alternative<int32_t>(value); }
    bool isFloat32() const { return std::holds_alternative<float>(value); }
    bool isString() const { return std::holds_alternative<std::string>(value); }
    bool isBlob() const { return std::holds_alternative<OscBlob>(value); }
    bool isColour() const { return std::holds_alternative<OscColour>(value); }
    // The type tag of the argument, or 0 for the empty argument.
    char getType() const;

    int32_t getInt32() const { return isInt32() ? std::get<int32_t>(value) : 0; }
    float getFloat32() const { return isFloat32() ? std::get<float>(value) : 0.0f; }
    const std::string& getString() const;
    const OscBlob& getBlob() const;
    OscColour getColour() const { return isColour() ? std::get<OscColour>(value) : OscColour{}; }

  private:
    std::variant<std::monostate, int32_t, float, std::string, OscBlob, OscColour> value;
};

// A received OSC message: its address and its arguments in order.
class OscMessage {
  public:
    OscMessage() = default;
    explicit OscMessage(std::string messageAddress)
        : address(std::make_shared<const std::string>(std::move(messageAddress))) {}
    // Shares an address text with other messages (the decoder keeps the recent ones).
    explicit OscMessage(std::shared_ptr<const std::string> sharedAddress)
        : address(std::move(sharedAddress)) {}

    const std::string& getAddress() const { return address != nullptr ? *address : noAddress(); }
    const std::vector<OscArgument>& getArguments() const { return arguments; }
    std::size_t size() const { return arguments.size(); }
    // The argument at the index; past the end, an empty argument that holds no type.
    const OscArgument& operator[](std::size_t index) const;

    void reserveArguments(std::size_t count) { arguments.reserve(count); }
    void addArgument(OscArgument argument) { arguments.push_back(std::move(argument)); }
    // Builds the argument in place from its value.
    template <typename Value>
    void emplaceArgument(Value&& value) {
        arguments.emplace_back(std::forward<Value>(value));
    }

  private:
    static const std::string& noAddress();

    std::shared_ptr<const std::string> address;
    std::vector<OscArgument> arguments;
};

class OscElement;

// A received bundle: its elements in order. The time tag is not kept.
class OscBundle {
  public:
    const std::vector<OscElement>& getElements() const { return elements; }
    void addElement(OscElement element);

  private:
    std::vector<OscElement> elements;
};

// One received packet or bundle element: a message or a bundle.
class OscElement {
  public:
    explicit OscElement(OscMessage message) : content(std::move(message)) {}
    explicit OscElement(OscBundle bundle) : content(std::move(bundle)) {}

    bool isMessage() const { return std::holds_alternative<OscMessage>(content); }
    bool isBundle() const { return std::holds_alternative<OscBundle>(content); }
    // Only valid for the kind the element holds.
    const OscMessage& getMessage() const { return std::get<OscMessage>(content); }
    const OscBundle& getBundle() const { return std::get<OscBundle>(content); }

  private:
    std::variant<OscMessage, OscBundle> content;
};

} // namespace quenlark::foundation::live
