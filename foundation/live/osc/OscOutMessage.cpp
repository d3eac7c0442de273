/*
 * Builds outgoing messages and encodes them as OSC 1.0 packets. add keeps each argument as an
 * OscOutValue in call order. encodeOscMessage first computes the whole encoded size and refuses an
 * oversize message before writing anything. It then writes the address string, the type-tag string
 * and each argument, with numbers big-endian and strings zero-padded to four bytes.
 */
#include "foundation/live/osc/OscOutMessage.h"

#include <bit>

namespace quenlark::foundation::live {

OscOutMessage& OscOutMessage::add(int value) {
    return add(OscOutValue(value));
}
OscOutMessage& OscOutMessage::add(float value) {
    return add(OscOutValue(value));
}
OscOutMessage& OscOutMessage::add(const char* value) {
    return add(OscOutValue(std::string(value)));
}
OscOutMessage& OscOutMessage::add(const std::string& value) {
    return add(OscOutValue(value));
}

OscOutMessage& OscOutMessage::add(const OscOutValue& value) {
    arguments.push_back(value);
    return *this;
}

namespace {

// Room for the text and at least one terminating zero, rounded up to four bytes: length 5 gives 8,
// length 4 gives 8, length 3 gives 4.
std::size_t paddedStringSize(std::size_t length) {
    return (length + 4) & ~std::size_t(3);
}

void appendString(std::vector<char>& packet, const std::string& text) {
    packet.insert(packet.end(), text.begin(), text.end());
    packet.resize(packet.size() + paddedStringSize(text.size()) - text.size(), '\0');
}

void appendUint32(std::vector<char>& packet, uint32_t value) {
    packet.push_back(char(value >> 24));
    packet.push_back(char(value >> 16));
    packet.push_back(char(value >> 8));
    packet.push_back(char(value));
}

// Indexed in the order of OscOutValue's variant types: int32_t, float, std::string.
char tagOf(const OscOutValue& value) {
    static constexpr char tags[] = {'i', 'f', 's'};
    return tags[value.get().index()];
}

std::size_t encodedSize(const OscOutMessage& message) {
    std::size_t size =
        paddedStringSize(message.getAddress().size()) + paddedStringSize(message.getArguments().size() + 1);
    for (const auto& argument : message.getArguments()) {
        const auto* text = std::get_if<std::string>(&argument.get());
        size += text != nullptr ? paddedStringSize(text->size()) : 4;
    }
    return size;
}

} // namespace

bool encodeOscMessage(const OscOutMessage& message, std::vector<char>& packet) {
    packet.clear();
    // Checking first leaves packet empty on refusal: an address of 65536 characters alone needs
    // 65540 bytes.
    if (encodedSize(message) > maxOscPacketSize)
        return false;
    std::string tags(",");
    for (const auto& argument : message.getArguments())
        tags += tagOf(argument);
    appendString(packet, message.getAddress());
    appendString(packet, tags);
    for (const auto& argument : message.getArguments()) {
        const auto& value = argument.get();
        if (const auto* integer = std::get_if<int32_t>(&value))
            appendUint32(packet, static_cast<uint32_t>(*integer));
        else if (const auto* real = std::get_if<float>(&value))
            appendUint32(packet, std::bit_cast<uint32_t>(*real));
        else
            appendString(packet, std::get<std::string>(value));
    }
    return true;
}

} // namespace quenlark::foundation::live
