#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace quenlark::platform::framesharing {

// Sender names are at most 255 bytes (a 256-byte buffer with its terminating zero holds
// any of them) and never empty.
inline constexpr std::size_t maxSenderNameBytes = 255;

// The folder where the system keeps shared-memory objects, listed by the sender directory.
inline constexpr const char* sharedMemoryFolder = "/dev/shm";

// The shared-memory object name (without the leading "/") of a sender: a fixed prefix and
// the sender name with "%", "/" and "~" escaped as "%25", "%2F" and "%7E". A name whose
// escaped form does not fit a file name gets "~" and a hash of it instead; the segment's
// header carries the name itself either way. Empty when the name is empty, longer than
// 255 bytes or holds a zero byte.
std::optional<std::string> segmentNameFor(std::string_view senderName);

// True for shared-memory object names of this layer's segments.
bool isSegmentName(std::string_view objectName);

} // namespace quenlark::platform::framesharing
