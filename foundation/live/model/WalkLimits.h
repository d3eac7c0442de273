#pragma once

#include <cstdint>

namespace quenlark::foundation::live {

// How often one walk through racks or groups may pass the same chain or track: a rack that
// holds itself, or a group routed into itself, as only a faulty peer sends, is walked no
// more often than this.
inline constexpr std::uint64_t walkRevisitLimit = 5;

// How deep any walk through racks or groups may nest at all: far deeper than a real set
// nests, and shallow enough that a peer nesting thousands of them cannot exhaust the stack.
inline constexpr int walkDepthLimit = 64;

} // namespace quenlark::foundation::live
