#pragma once

#include <map>
#include <string>
#include <vector>

namespace quenlark::lumatrope {

// Expands the #include lines of a GLSL source from a map of file name -> text, and
// inserts #line directives after each expansion so that compiler messages keep the
// numbers of the including source. Line ends are kept as they are (a CR stays at the
// end of its line); a last line without a line feed gets one.
class GlslPreprocessor {
  public:
    // Includes nest at most this deep; a deeper chain (a cycle, typically) throws.
    static constexpr int maxIncludeDepth = 16;

    // Throws std::runtime_error when an include names a file the map lacks, or when
    // includes nest deeper than maxIncludeDepth.
    static std::string process(const std::string& source, std::map<std::string, std::string> includes);

    // The number of the first version directive on a line ending with a line feed,
    // or -1 when there is none.
    static int findVersion(const std::string& source);

  private:
    static std::string expand(const std::string& text, int version,
                              const std::map<std::string, std::string>& includes,
                              std::vector<std::string>& chain);
};

} // namespace quenlark::lumatrope
