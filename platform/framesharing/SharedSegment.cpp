/*
 * Wraps one POSIX shared-memory object. A segment is either created exclusively and mapped
 * read-write, or opened and mapped read-only at its current size. Each instance owns its
 * descriptor and mapping and releases both when destroyed. The device and inode recorded at
 * construction let isStillNamed tell whether the name still refers to this object or to a newer
 * one made under the same name, so unlinkIfStillNamed removes only a name that is its own.
 */
#include "platform/framesharing/SharedSegment.h"

#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quenlark::platform::framesharing {

namespace {

// shm_open names take a leading slash, so "frames" becomes "/frames".
std::string objectPath(const std::string& name) {
    return "/" + name;
}

} // namespace

SharedSegment::SharedSegment(std::string objectName, int descriptor, std::byte* mapped, std::size_t size)
    : name(std::move(objectName)), fd(descriptor), mapping(mapped), bytes(size) {
    struct stat status {};
    if (fstat(fd, &status) == 0) {
        device = status.st_dev;
        inode = status.st_ino;
    }
}

SharedSegment::~SharedSegment() {
    if (mapping != nullptr)
        munmap(mapping, bytes);
    if (fd >= 0)
        close(fd);
}

std::unique_ptr<SharedSegment> SharedSegment::createExclusive(const std::string& name, std::size_t bytes,
                                                              CreateResult& result) {
    // O_EXCL makes the call fail with EEXIST when the name is taken, reported as Exists, so an
    // existing object is never reused. Mode 0600 limits access to the owning user.
    int fd = shm_open(objectPath(name).c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        result = errno == EEXIST ? CreateResult::Exists : CreateResult::Failed;
        return nullptr;
    }
    void* mapped = MAP_FAILED;
    // A new object starts at length zero; ftruncate gives it `bytes` zero bytes, and mapping is
    // tried only when that succeeded.
    if (ftruncate(fd, static_cast<off_t>(bytes)) == 0)
        mapped = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (mapped == MAP_FAILED) {
        // This call made the name, so it removes it again; a later createExclusive then sees no
        // leftover and does not get Exists.
        shm_unlink(objectPath(name).c_str());
        close(fd);
        result = CreateResult::Failed;
        return nullptr;
    }
    result = CreateResult::Created;
    return std::unique_ptr<SharedSegment>(
        new SharedSegment(name, fd, static_cast<std::byte*>(mapped), bytes));
}

std::unique_ptr<SharedSegment> SharedSegment::openForReading(const std::string& name) {
    int fd = shm_open(objectPath(name).c_str(), O_RDONLY | O_CLOEXEC, 0);
    if (fd < 0)
        return nullptr;
    struct stat status {};
    // An object of size zero, such as one whose creator has not sized it yet, is refused rather
    // than mapped at length zero.
    if (fstat(fd, &status) != 0 || status.st_size <= 0) {
        close(fd);
        return nullptr;
    }
    // The size is taken at open time, so growth after this call is not in the mapping.
    auto bytes = static_cast<std::size_t>(status.st_size);
    void* mapped = mmap(nullptr, bytes, PROT_READ, MAP_SHARED, fd, 0);
    if (mapped == MAP_FAILED) {
        close(fd);
        return nullptr;
    }
    return std::unique_ptr<SharedSegment>(
        new SharedSegment(name, fd, static_cast<std::byte*>(mapped), bytes));
}

void SharedSegment::unlinkName(const std::string& name) {
    shm_unlink(objectPath(name).c_str());
}

bool SharedSegment::isStillNamed() const {
    // Opens the name afresh and compares its device and inode with those recorded at construction;
    // a name removed and made again refers to a different inode.
    int named = shm_open(objectPath(name).c_str(), O_RDONLY | O_CLOEXEC, 0);
    if (named < 0)
        return false;
    struct stat status {};
    bool same = fstat(named, &status) == 0 && status.st_dev == device && status.st_ino == inode;
    close(named);
    return same;
}

void SharedSegment::unlinkIfStillNamed() const {
    if (isStillNamed())
        unlinkName(name);
}

// Uses the object's status change time against the realtime clock, and gives 0 when fstat fails.
// Example: changed at 100 s + 0.9e9 ns, now 102 s + 0.1e9 ns, gives 2 + (0.1e9 - 0.9e9) * 1e-9 =
// 1.2 s.
double SharedSegment::secondsSinceMade() const {
    struct stat status {};
    if (fstat(fd, &status) != 0)
        return 0.0;
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<double>(now.tv_sec - status.st_ctim.tv_sec) +
           static_cast<double>(now.tv_nsec - status.st_ctim.tv_nsec) * 1e-9;
}

} // namespace quenlark::platform::framesharing
