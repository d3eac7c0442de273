/*
 * Keeps output servers by name as weak pointers. `getOrCreateServer` shares a live server or makes
 * a new one. `sendFrames` sends each live server's frame and drops entries whose servers are gone.
 * `getInstance` returns the most recently constructed manager until that manager is destroyed.
 */
#include "media/outputs/OutputManager.h"

namespace quenlark::lumatrope {

namespace {

OutputManager* instance = nullptr;

} // namespace

// Starts with 8 buckets and a load factor of at most 1.
OutputManager::OutputManager() : servers(8) {
    servers.max_load_factor(1.0f);
    instance = this;
}

OutputManager::~OutputManager() {
    if (instance == this)
        instance = nullptr;
}

OutputManager* OutputManager::getInstance() {
    return instance;
}

std::shared_ptr<OutputServer> OutputManager::getOrCreateServer(const foundation::Symbol& name) {
    // For a new name, operator[] inserts an empty weak pointer, and lock turns that into null.
    if (auto server = servers[name].lock())
        return server;
    auto server = std::make_shared<OutputServer>(name);
    servers[name] = server;
    return server;
}

void OutputManager::sendFrames() {
    for (auto entry = servers.begin(); entry != servers.end();) {
        if (auto server = entry->second.lock()) {
            server->send();
            ++entry;
        } else {
            // erase returns the next iterator, so the walk continues without skipping an entry.
            entry = servers.erase(entry);
        }
    }
}

} // namespace quenlark::lumatrope
