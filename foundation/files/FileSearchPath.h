#pragma once

#include "foundation/observable/ObservableValue.h"

#include <map>
#include <optional>
#include <string>

namespace quenlark::foundation {

// The setting "fileSearchPath", a folder, with the lookup every media loader uses: a file
// that does not exist at its recorded path (a Live set made on another computer, media
// moved since) is looked for by name below that folder. One instance exists while the
// application runs, reached through get(). Message thread only, like every observable.
class FileSearchPath : public ObservableValue<std::string> {
  public:
    FileSearchPath();
    ~FileSearchPath() override;

    // The registered instance, or null when there is none.
    static FileSearchPath* get();

    // The path under which the file can be opened: the given path itself when a regular
    // file exists there; otherwise the first file below the folder whose name equals the
    // name after the given path's last '/' or '\' (compared literally, ignoring case), in
    // a walk that visits each folder's entries in byte order of their names, enters a
    // folder where it comes in that order and never follows a link to a folder. Nothing
    // when no such file exists. A miss is remembered for 2 seconds, or until the folder
    // changes, so a missing clip asked for on every frame does not walk the folder every
    // frame. Never throws.
    std::optional<std::string> locate(const std::string& path);

    // '/' made '\', and "C:" put in front of a result that begins with '\'.
    static std::string toWindowsPath(const std::string& path);

  private:
    bool isRecentMiss(const std::string& path, double now);
    void rememberMiss(const std::string& path, double now);

    // The folder the remembered misses were found for, and when each was found.
    std::string missesFolder;
    std::map<std::string, double> recentMisses;
};

} // namespace quenlark::foundation
