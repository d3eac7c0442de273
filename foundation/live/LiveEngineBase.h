#pragma once

#include "foundation/live/Connection.h"
#include "foundation/live/plugins/PluginManager.h"

#include <cstdint>
#include <vector>

namespace quenlark::foundation {

// The base of the engine: owns the plug-in manager and the connection to Live, is the
// manager's delegate, and is reachable process-wide while it exists.
class LiveEngineBase : public PluginManagerDelegate {
  public:
    explicit LiveEngineBase(const std::vector<std::int32_t>& acceptedAppIds,
                            const ConnectionConfig& connectionConfig = {});
    ~LiveEngineBase() override;

    LiveEngineBase(const LiveEngineBase&) = delete;
    LiveEngineBase& operator=(const LiveEngineBase&) = delete;

    // The one engine, or null when none exists.
    static LiveEngineBase* getInstance();
    // The engine's connection, or null when no engine exists.
    static Connection* getConnection();

    PluginManager& getPluginManager() { return pluginManager; }
    const PluginManager& getPluginManager() const { return pluginManager; }

  private:
    // Declared in this order so that the connection goes first, telling Live it shuts down.
    PluginManager pluginManager;
    Connection connection;
};

} // namespace quenlark::foundation
