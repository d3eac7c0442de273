#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <sys/types.h>

namespace quenlark::platform::framesharing {

// One POSIX shared-memory object mapped into this process. The mapping stays valid while
// the object lives, even after its name was removed.
class SharedSegment {
  public:
    enum class CreateResult { Created, Exists, Failed };

    // Makes a new object of `name` (without the leading "/") holding `bytes` zero bytes,
    // mapped for writing; never opens one that exists.
    static std::unique_ptr<SharedSegment> createExclusive(const std::string& name, std::size_t bytes,
                                                          CreateResult& result);
    // Maps an existing object read-only at the size it has now; null when there is none.
    static std::unique_ptr<SharedSegment> openForReading(const std::string& name);
    // Removes the name, whatever object it names.
    static void unlinkName(const std::string& name);

    ~SharedSegment();
    SharedSegment(const SharedSegment&) = delete;
    SharedSegment& operator=(const SharedSegment&) = delete;

    std::byte* data() const { return mapping; }
    std::size_t size() const { return bytes; }
    const std::string& getName() const { return name; }
    // True while the name still refers to this very object.
    bool isStillNamed() const;
    // Removes the name when it still refers to this object.
    void unlinkIfStillNamed() const;
    // Seconds since the object was last changed in size or made.
    double secondsSinceMade() const;

  private:
    SharedSegment(std::string name, int fd, std::byte* mapping, std::size_t bytes);

    std::string name;
    int fd = -1;
    std::byte* mapping = nullptr;
    std::size_t bytes = 0;
    dev_t device = 0;
    ino_t inode = 0;
};

} // namespace quenlark::platform::framesharing
