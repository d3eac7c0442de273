#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace quenlark::foundation::live {

// Received datagrams kept back to back, each after its size: the receive thread copies
// them here, the message thread decodes them from here. A cleared chunk keeps its memory,
// so a chunk used again allocates nothing.
class DatagramChunk {
  public:
    DatagramChunk() = default;
    // Makes room for `room` bytes and touches the first `touched` of them, so that filling
    // the chunk that far later costs the system no page faults.
    DatagramChunk(std::size_t room, std::size_t touched) {
        bytes.reserve(room);
        bytes.resize(touched);
        bytes.clear();
    }

    // The bytes a datagram of `size` bytes takes in a chunk.
    static constexpr std::size_t recordBytes(std::size_t size) { return sizeof(uint32_t) + size; }

    void append(const char* data, std::size_t size) {
        const auto length = static_cast<uint32_t>(size);
        const std::size_t start = bytes.size();
        bytes.resize(start + sizeof(length) + size);
        std::memcpy(bytes.data() + start, &length, sizeof(length));
        std::memcpy(bytes.data() + start + sizeof(length), data, size);
    }

    // Appends every datagram of another chunk after this one's.
    void appendAll(const DatagramChunk& other) {
        bytes.insert(bytes.end(), other.bytes.begin(), other.bytes.end());
    }

    std::size_t byteSize() const { return bytes.size(); }
    // The memory the chunk holds, filled or not.
    std::size_t heldBytes() const { return bytes.capacity(); }
    std::size_t count() const {
        std::size_t datagrams = 0;
        forEach([&datagrams](const char*, std::size_t) { ++datagrams; });
        return datagrams;
    }
    bool empty() const { return bytes.empty(); }
    void clear() { bytes.clear(); }

    // Calls visit(data, size) for each datagram, oldest first.
    template <typename Visit>
    void forEach(Visit&& visit) const {
        for (std::size_t position = 0; position < bytes.size();) {
            uint32_t length = 0;
            std::memcpy(&length, bytes.data() + position, sizeof(length));
            position += sizeof(length);
            visit(bytes.data() + position, static_cast<std::size_t>(length));
            position += length;
        }
    }

  private:
    std::vector<char> bytes;
};

} // namespace quenlark::foundation::live
