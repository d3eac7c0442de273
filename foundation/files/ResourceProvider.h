#pragma once

#include <filesystem>
#include <utility>

namespace quenlark::foundation {

// Says where the files that ship with the program live. The latest provider constructed is
// the process-wide instance until it is destroyed.
class ResourceProvider {
  public:
    ResourceProvider();
    virtual ~ResourceProvider();
    ResourceProvider(const ResourceProvider&) = delete;
    ResourceProvider& operator=(const ResourceProvider&) = delete;

    virtual std::filesystem::path getResourcesDirectory() const = 0;

    // The current instance, or null while there is none.
    static const ResourceProvider* getInstance();
};

// The folder "Resources" beside the running program file (the program's path joined with
// "../Resources"). A program run from the tree it was built in (a test or a tool), which
// has no such folder, reads the source tree's "resources" folder.
class ApplicationResourceProvider : public ResourceProvider {
  public:
    std::filesystem::path getResourcesDirectory() const override;
};

// A fixed folder, for tests and tools that bring their own files.
class FolderResourceProvider : public ResourceProvider {
  public:
    explicit FolderResourceProvider(std::filesystem::path resources) : folder(std::move(resources)) {}
    std::filesystem::path getResourcesDirectory() const override { return folder; }

  private:
    std::filesystem::path folder;
};

// The resources folder of a program file: "/x/App" gives "/x/Resources".
std::filesystem::path resourcesDirectoryBeside(const std::filesystem::path& programFile);

// The resources folder of a program file: the one beside it when that exists; else, for a
// program inside `buildTree`, `sourceResources`; else the one beside it, missing. A
// program moved out of its build tree never reads that tree's sources.
std::filesystem::path resourcesDirectoryFor(const std::filesystem::path& programFile,
                                            const std::filesystem::path& buildTree,
                                            const std::filesystem::path& sourceResources);

// The folder an ApplicationResourceProvider names.
std::filesystem::path applicationResourcesDirectory();

// The current instance's folder; without an instance, the application's.
std::filesystem::path getResourcesDirectory();

} // namespace quenlark::foundation
