/*
 * Reads process facts from a /proc-style folder: it lists the numeric entries and reads each
 * process's cmdline, comm and environ files and the owner of its folder. Every read goes through
 * whole-file reads or stat and turns failure into an empty or absent result instead of throwing.
 * Because the root folder is a parameter, a made-up tree can stand in for the system's.
 */
#include "platform/live/ProcessTable.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <iterator>
#include <pwd.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace quenlark::platform::live {

namespace {

// Only names made entirely of digits with a positive value pass: "123" gives 123, while "self",
// "12a", "-5" and "0" give nothing.
std::optional<int> parseProcessId(const std::string& name) {
    int id = 0;
    const auto* end = name.data() + name.size();
    const auto [stop, error] = std::from_chars(name.data(), end, id);
    if (name.empty() || error != std::errc() || stop != end || id <= 0)
        return std::nullopt;
    return id;
}

std::string readWholeFile(const std::filesystem::path& file) {
    // A file that cannot be opened yields an empty stream and so an empty string.
    std::ifstream stream(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
}

// The pieces of a text of zero-terminated strings, such as a command line or an environment.
std::vector<std::string> splitAtZeros(const std::string& text) {
    std::vector<std::string> pieces;
    std::size_t start = 0;
    while (start < text.size()) {
        // When no zero is left, the rest of the text becomes the last piece. "a\0b\0" gives {"a",
        // "b"} with no empty last piece, but "a\0\0b" gives {"a", "", "b"}.
        const auto end = std::min(text.find('\0', start), text.size());
        pieces.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return pieces;
}

std::string userName(uid_t user) {
    // sysconf returns -1 when there is no fixed limit; the 16384-byte floor covers that case and
    // small limits.
    const auto bufferSize = std::max(16384L, sysconf(_SC_GETPW_R_SIZE_MAX));
    std::vector<char> buffer(static_cast<std::size_t>(bufferSize));
    passwd entry{};
    passwd* found = nullptr;
    // A nonzero result is an error, and a null found means no such user; both give an empty name.
    if (getpwuid_r(user, &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr)
        return {};
    return entry.pw_name;
}

} // namespace

ProcessTable::ProcessTable(std::filesystem::path procRoot) : root(std::move(procRoot)) {}

std::vector<int> ProcessTable::listProcessIds() const {
    std::vector<int> ids;
    std::error_code error;
    // An unreadable or missing root, or any error while iterating, ends the listing with the ids
    // gathered so far.
    for (std::filesystem::directory_iterator entry(root, error), end; !error && entry != end;
         entry.increment(error)) {
        if (const auto id = parseProcessId(entry->path().filename().string()))
            ids.push_back(*id);
    }
    // Directory order is unspecified, so the ids are sorted to give a stable search order.
    std::sort(ids.begin(), ids.end());
    return ids;
}

std::string ProcessTable::readProgramArgument(int processId) const {
    const auto arguments = splitAtZeros(readWholeFile(processFolder(processId) / "cmdline"));
    // Kernel threads have an empty cmdline file, which gives no pieces and so an empty result.
    return arguments.empty() ? std::string() : arguments.front();
}

std::string ProcessTable::readShortName(int processId) const {
    auto name = readWholeFile(processFolder(processId) / "comm");
    // The kernel ends the comm text with a newline, which is removed here.
    if (!name.empty() && name.back() == '\n')
        name.pop_back();
    return name;
}

std::optional<std::string> ProcessTable::readEnvironmentVariable(int processId,
                                                                 const std::string& name) const {
    // Including "=" keeps "USER" from matching "USERNAME=..."; the first matching entry wins.
    const auto prefix = name + "=";
    for (const auto& entry : splitAtZeros(readWholeFile(processFolder(processId) / "environ"))) {
        if (entry.compare(0, prefix.size(), prefix) == 0)
            return entry.substr(prefix.size());
    }
    return std::nullopt;
}

std::string ProcessTable::readOwnerName(int processId) const {
    struct stat status {};
    // The process folder's owner is taken as the owner of the process.
    if (stat(processFolder(processId).c_str(), &status) != 0)
        return {};
    return userName(status.st_uid);
}

std::filesystem::path ProcessTable::processFolder(int processId) const {
    return root / std::to_string(processId);
}

} // namespace quenlark::platform::live
