/*
 * Lists live senders by scanning the shared-memory folder for this layer's segment names and
 * inspecting each one, removing segments of dead writers on the way. getSenderCount refreshes a
 * sorted cache, and getSender reads from that cache by index, so indices stay valid until the next
 * count.
 */
#include "platform/framesharing/SenderDirectory.h"

#include "platform/framesharing/SegmentNames.h"
#include "platform/framesharing/SegmentState.h"
#include "platform/framesharing/SharedSegment.h"

#include <algorithm>
#include <cstring>
#include <dirent.h>

namespace quenlark::platform::framesharing {

std::vector<std::string> listLiveSenders() {
    std::vector<std::string> senders;
    DIR* folder = opendir(sharedMemoryFolder);
    if (folder == nullptr)
        return senders;
    while (const dirent* entry = readdir(folder)) {
        if (!isSegmentName(entry->d_name))
            continue;
        auto segment = SharedSegment::openForReading(entry->d_name);
        if (segment == nullptr)
            continue;
        FrameLayout layout;
        switch (inspectSegment(*segment, &layout)) {
        case SegmentState::Live:
            senders.push_back(layout.senderName);
            break;
        case SegmentState::DeadWriter:
            // Stale senders are removed here. Unusable segments are left alone because one may
            // still be in the making.
            segment->unlinkIfStillNamed();
            break;
        case SegmentState::Unusable:
            break;
        }
    }
    closedir(folder);
    // Sorting gives a stable order for index lookups, since readdir's order is not fixed.
    std::sort(senders.begin(), senders.end());
    return senders;
}

int SenderDirectory::getSenderCount() {
    senders = listLiveSenders();
    return static_cast<int>(senders.size());
}

bool SenderDirectory::getSender(int index, char* name, int maxSize) const {
    if (name == nullptr || maxSize < 1)
        return false;
    name[0] = '\0';
    if (index < 0 || index >= static_cast<int>(senders.size()))
        return false;
    const std::string& sender = senders[static_cast<std::size_t>(index)];
    // Longer names are cut to fit, e.g. maxSize 4 copies 3 bytes plus the terminator.
    std::size_t length = std::min(sender.size(), static_cast<std::size_t>(maxSize - 1));
    std::memcpy(name, sender.data(), length);
    name[length] = '\0';
    return true;
}

} // namespace quenlark::platform::framesharing
