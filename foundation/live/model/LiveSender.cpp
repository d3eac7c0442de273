/*
 * Keeps the process-wide sender as a raw pointer, without taking ownership of it.
 */
#include "foundation/live/model/LiveSender.h"

namespace quenlark::foundation::live {

namespace {
LiveSender* currentSender = nullptr;
}

LiveSender* LiveSender::getCurrent() {
    return currentSender;
}

void LiveSender::setCurrent(LiveSender* sender) {
    currentSender = sender;
}

} // namespace quenlark::foundation::live
