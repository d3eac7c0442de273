#pragma once

#include "foundation/files/Watchdog.h"
#include "plugins/isf/shader/IsfShader.h"

#include <map>
#include <memory>
#include <optional>
#include <string>

// Why the last load of a shader failed: flag 1 for a described failure, 0 for an unknown one.
struct IsfError {
    int flag = 0;
    std::string message;
};

// An ISF shader on disk, named by its base path: "<base>.fs" (required) and "<base>.vs"
// (optional), found directly or below the "fileSearchPath" folder. Loads on construction and
// again whenever either file changes; each load raises `version`, so that users notice it.
// Message thread only.
class IsfResource {
  public:
    // Throws std::runtime_error when no fragment file is found.
    explicit IsfResource(const std::string& basePath);
    ~IsfResource();

    IsfResource(const IsfResource&) = delete;
    IsfResource& operator=(const IsfResource&) = delete;

    // Loads both files again; a failure empties `shader` and sets `error`. Never throws.
    void reload();

    std::string vertexPath;
    std::string fragmentPath;
    std::unique_ptr<IsfShader> shader;
    std::optional<IsfError> error;
    int version = 0;

  private:
    quenlark::foundation::Watchdog::WatcherId fragmentWatcher = 0;
    quenlark::foundation::Watchdog::WatcherId vertexWatcher = 0;
};

// The resources in use, one per base path text, shared by every effect naming that text.
class IsfResourceCache {
  public:
    // The living resource of the base path, or a new one; throws std::runtime_error naming
    // the cause when the resource cannot be made.
    static std::shared_ptr<IsfResource> getOrCreate(const std::string& basePath);

  private:
    static std::map<std::string, std::weak_ptr<IsfResource>>& entries();
};
