#pragma once

#include "foundation/util/Symbol.h"
#include "media/outputs/OutputServer.h"

#include <cstddef>
#include <memory>
#include <unordered_map>

namespace quenlark::lumatrope {

// The process's pictures published to other programs, by name. Everyone asking for one
// name shares one server; it is withdrawn when the last holder lets go. The application
// holds the one instance. Message thread only.
class OutputManager {
  public:
    // Becomes the instance.
    OutputManager();
    // Stops being the instance; servers still held elsewhere live on.
    ~OutputManager();

    OutputManager(const OutputManager&) = delete;
    OutputManager& operator=(const OutputManager&) = delete;

    // Null while no manager exists.
    static OutputManager* getInstance();

    // The live server of that name, or a new one.
    std::shared_ptr<OutputServer> getOrCreateServer(const foundation::Symbol& name);
    // Sends every live server's picture, drawn in this frame or not, and forgets the
    // servers no one holds any more. Once per render step, after the last draw.
    void sendFrames();

    // The names remembered, live or not yet forgotten.
    std::size_t getEntryCount() const { return servers.size(); }

  private:
    std::unordered_map<foundation::Symbol, std::weak_ptr<OutputServer>> servers;
};

} // namespace quenlark::lumatrope
