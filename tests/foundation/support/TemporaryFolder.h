/*
 * Gives each test its own empty folder under the system temporary folder, named from two random
 * numbers. It is created in the constructor and deleted with all its contents in the destructor.
 * path and operator/ hand out the folder and paths inside it.
 */
#pragma once

#include <filesystem>
#include <random>
#include <string>
#include <system_error>

namespace quenlark::foundation::testing {

// A fresh, empty folder below the system's temporary folder, removed with everything in
// it when the object goes.
class TemporaryFolder {
  public:
    TemporaryFolder() {
        std::random_device randomness;
        const auto name = "lumatrope-test-" + std::to_string(randomness()) + std::to_string(randomness());
        folder = std::filesystem::temp_directory_path() / name;
        std::filesystem::create_directories(folder);
    }
    ~TemporaryFolder() {
        std::error_code ignored;
        // Restores owner rights first, so a folder a test made unreadable or unwritable can still
        // be removed; errors go into a code that is ignored instead of being thrown.
        std::filesystem::permissions(folder, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(folder, ignored);
    }
    // Not copyable, so only one object ever removes the folder.
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const std::filesystem::path& path() const { return folder; }
    std::filesystem::path operator/(const std::filesystem::path& child) const { return folder / child; }

  private:
    std::filesystem::path folder;
};

} // namespace quenlark::foundation::testing
