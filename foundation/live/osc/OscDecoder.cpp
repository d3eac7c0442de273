#include "foundation/live/osc/OscDecoder.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <memory>
#include <string_view>

namespace quenlark::foundation::live {

namespace {

constexpr char bundleMarker[8] = {'#', 'b', 'u', 'n', 'd', 'l', 'e', '\0'};

bool isAddressCharacter(char c) {
    return c > ' ' && c < 127 && c != '#';
}

// Reads OSC items from a byte range, failing on anything that runs past its end.
class PacketReader {
  public:
    PacketReader(const char* data, std::size_t size) : position(data), end(data + size) {}

    std::size_t remaining() const { return static_cast<std::size_t>(end - position); }
    const char* current() const { return position; }

    int32_t readInt32() { return static_cast<int32_t>(readUint32()); }
    float readFloat32() { return std::bit_cast<float>(readUint32()); }

    uint32_t readUint32() {
        need(4);
        const auto* bytes = reinterpret_cast<const unsigned char*>(position);
        position += 4;
        return (uint32_t(bytes[0]) << 24) | (uint32_t(bytes[1]) << 16) | (uint32_t(bytes[2]) << 8) |
               uint32_t(bytes[3]);
    }

    // A string ends in the first 4-byte group whose last byte is zero.
    std::string_view readStringView() {
        const char* start = position;
        for (const char* groupEnd = start + 3; groupEnd < end; groupEnd += 4) {
            if (*groupEnd == '\0') {
                position = groupEnd + 1;
                return std::string_view(start, strnlen(start, static_cast<std::size_t>(groupEnd - start)));
            }
        }
        throw OscFormatError("OSC string without its terminating zero");
    }

    std::string readString() { return std::string(readStringView()); }

    OscBlob readBlob() {
        const int32_t size = readInt32();
        if (size < 0)
            throw OscFormatError("OSC blob with a negative size");
        const std::size_t padded = (static_cast<std::size_t>(size) + 3) & ~std::size_t(3);
        need(padded);
        OscBlob blob(position, position + size);
        position += padded;
        return blob;
    }

    void skip(std::size_t bytes) {
        need(bytes);
        position += bytes;
    }

  private:
    void need(std::size_t bytes) const {
        if (remaining() < bytes)
            throw OscFormatError("OSC packet ends inside an argument");
    }

    const char* position;
    const char* end;
};

// Consumes the data of an argument that is not kept (inside an array, or of a type
// the program does not use). Tags without data consume nothing.
void skipArgumentData(PacketReader& reader, char tag) {
    switch (tag) {
    case 'i':
    case 'f':
    case 'r':
    case 'c':
    case 'm':
        reader.skip(4);
        break;
    case 'h':
    case 't':
    case 'd':
        reader.skip(8);
        break;
    case 's':
    case 'S':
        reader.readStringView();
        break;
    case 'b':
        reader.readBlob();
        break;
    default:
        break;
    }
}

// The address as it may appear in the log: other bytes than printable ASCII as \xNN.
std::string printable(std::string_view text) {
    std::string shown;
    for (unsigned char c : text) {
        if (c >= ' ' && c < 127) {
            shown += static_cast<char>(c);
        } else {
            static constexpr char digits[] = "0123456789ABCDEF";
            shown += {'\\', 'x', digits[c >> 4], digits[c & 15]};
        }
    }
    return shown;
}

void validateAddress(std::string_view address) {
    if (address.empty() || address.front() != '/')
        throw OscFormatError("OSC address \"" + printable(address) + "\" does not start with /");
    for (char c : address)
        if (!isAddressCharacter(c))
            throw OscFormatError("OSC address \"" + printable(address) +
                                 "\" holds a character not allowed in it");
}

OscColour toColour(uint32_t rgba) {
    return {uint8_t(rgba >> 24), uint8_t(rgba >> 16), uint8_t(rgba >> 8), uint8_t(rgba)};
}

// The addresses decoded last on this thread, shared by the messages that carry them: the
// Live side uses a handful of addresses, so most messages need no copy of their own.
std::shared_ptr<const std::string> sharedAddress(std::string_view text) {
    constexpr std::size_t slots = 16;
    thread_local std::array<std::shared_ptr<const std::string>, slots> recent;
    thread_local std::size_t next = 0;
    for (const auto& address : recent)
        if (address != nullptr && *address == text)
            return address;
    auto address = std::make_shared<const std::string>(text);
    recent[next] = address;
    next = (next + 1) % slots;
    return address;
}

OscMessage decodeMessage(const char* data, std::size_t size) {
    PacketReader reader(data, size);
    const std::string_view address = reader.readStringView();
    const std::string_view tags = reader.readStringView();
    if (tags.empty() || tags.front() != ',')
        throw OscFormatError("OSC type tags do not start with a comma");
    validateAddress(address);
    OscMessage message(sharedAddress(address));
    // Every kept argument reads at least 4 bytes: a long run of tags without data must not
    // reserve room for arguments that cannot follow.
    message.reserveArguments(std::min(tags.size() - 1, reader.remaining() / 4));

    int arrayDepth = 0;
    for (std::size_t i = 1; i < tags.size(); ++i) {
        const char tag = tags[i];
        if (tag == '[') {
            ++arrayDepth;
        } else if (tag == ']') {
            arrayDepth = arrayDepth > 0 ? arrayDepth - 1 : 0;
        } else if (arrayDepth > 0) {
            skipArgumentData(reader, tag);
        } else if (tag == 'i') {
            message.emplaceArgument(reader.readInt32());
        } else if (tag == 'f') {
            message.emplaceArgument(reader.readFloat32());
        } else if (tag == 's') {
            message.emplaceArgument(reader.readString());
        } else if (tag == 'b') {
            message.emplaceArgument(reader.readBlob());
        } else if (tag == 'r') {
            message.emplaceArgument(toColour(reader.readUint32()));
        } else {
            skipArgumentData(reader, tag);
        }
    }
    return message;
}

OscBundle decodeBundle(const char* data, std::size_t size, int depth) {
    if (depth > maxBundleDepth)
        throw OscFormatError("OSC bundles nested too deeply");
    PacketReader reader(data, size);
    reader.skip(8); // the time tag is not kept
    OscBundle bundle;
    while (reader.remaining() > 0) {
        const int32_t elementSize = reader.readInt32();
        if (elementSize < 0 || static_cast<std::size_t>(elementSize) > reader.remaining())
            throw OscFormatError("OSC bundle element does not fit in its bundle");
        const char* element = reader.current();
        const auto length = static_cast<std::size_t>(elementSize);
        if (isOscBundle(element, length))
            bundle.addElement(OscElement(decodeBundle(element + 8, length - 8, depth + 1)));
        else
            bundle.addElement(OscElement(decodeMessage(element, length)));
        reader.skip(length);
    }
    return bundle;
}

} // namespace

bool isOscBundle(const char* data, std::size_t size) {
    return size >= 16 && std::memcmp(data, bundleMarker, sizeof(bundleMarker)) == 0;
}

OscElement decodeOscPacket(const char* data, std::size_t size, bool isBundle) {
    if (isBundle)
        return OscElement(decodeBundle(data, size, 1));
    return OscElement(decodeMessage(data, size));
}

} // namespace quenlark::foundation::live
