#pragma once

#include <string>
#include <vector>

namespace quenlark::platform::framesharing {

// The senders whose writers run, sorted by name. Listing removes the segments of writers
// that have gone; segments without a sound header are passed over.
std::vector<std::string> listLiveSenders();

// The directory as callers index it: a count, then names by index from that listing.
class SenderDirectory {
  public:
    // Lists the live senders again and returns how many there are.
    int getSenderCount();
    // Copies the name at `index` of the last listing into `name`, cut to `maxSize` - 1
    // bytes and zero-terminated. False (and an empty text) for an index out of range.
    bool getSender(int index, char* name, int maxSize = 256) const;

  private:
    std::vector<std::string> senders;
};

} // namespace quenlark::platform::framesharing
