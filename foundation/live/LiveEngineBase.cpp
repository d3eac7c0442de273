/*
 * Registers the most recently constructed engine in a file-local pointer, which the static
 * accessors read and which is cleared when that engine is destroyed.
 */
#include "foundation/live/LiveEngineBase.h"

namespace quenlark::foundation {

namespace {
LiveEngineBase* instance = nullptr;
}

LiveEngineBase::LiveEngineBase(const std::vector<std::int32_t>& acceptedAppIds,
                               const ConnectionConfig& connectionConfig)
    : pluginManager(acceptedAppIds), connection(connectionConfig) {
    instance = this;
    pluginManager.setDelegate(this);
}

LiveEngineBase::~LiveEngineBase() {
    // An engine built later may hold the pointer now; only the registered engine clears it.
    if (instance == this)
        instance = nullptr;
}

LiveEngineBase* LiveEngineBase::getInstance() {
    return instance;
}

Connection* LiveEngineBase::getConnection() {
    return instance != nullptr ? &instance->connection : nullptr;
}

} // namespace quenlark::foundation
