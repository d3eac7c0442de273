/*
 * Static front to one process-wide RetiredThreadList, with each call passed straight to it.
 */
#include "platform/media/RetiredThreads.h"

namespace quenlark::platform::media {

namespace {

RetiredThreadList& retired() {
    // The list is made on first use and destroyed at exit, when threads still running are
    // detached.
    static RetiredThreadList list;
    return list;
}

} // namespace

void RetiredThreads::retire(std::thread thread, EndFlag ended) {
    retired().add(std::move(thread), std::move(ended));
}

std::size_t RetiredThreads::joinFinished() {
    return retired().joinFinished();
}

std::size_t RetiredThreads::joinWithin(std::chrono::milliseconds limit) {
    return retired().joinWithin(limit);
}

} // namespace quenlark::platform::media
