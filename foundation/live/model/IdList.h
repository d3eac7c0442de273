#pragma once

#include <cstdint>
#include <vector>

namespace quenlark::foundation::live {

// The objects for a list of Live ids, in order; the list ends at its first id 0.
template <typename Make>
auto objectsForIds(const std::vector<uint64_t>& ids, Make&& make) {
    std::vector<decltype(make(uint64_t{}))> objects;
    for (uint64_t id : ids) {
        if (id == 0)
            break;
        objects.push_back(make(id));
    }
    return objects;
}

} // namespace quenlark::foundation::live
