/*
 * Turns the product's version constants into an ApplicationInfo, and builds from that info the
 * folder paths and the full version string. productInfo parses the version text on every call. The
 * folder helpers use only the info they are given, not the constants, apart from the product name.
 */
#include "app/application/ProductInfo.h"

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace quenlark::lumatrope {

namespace {

// Splits at dots and reads each part with atoi, so a non-numeric part becomes 0. The resize pads
// with zeros when there are fewer than three parts and drops any beyond the third: "2.1.9" gives
// {2, 1, 9} and "3" gives {3, 0, 0}.
std::vector<int> versionNumbers(const std::string& text) {
    std::vector<int> numbers;
    std::istringstream parts(text);
    for (std::string part; std::getline(parts, part, '.');)
        numbers.push_back(std::atoi(part.c_str()));
    numbers.resize(3);
    return numbers;
}

// Only major and minor name the folder, so patch releases share it: 2.1.9 and 2.1.4 both give
// "Lumatrope/2.1 Devices".
std::filesystem::path installedFolder(const foundation::ApplicationInfo& info, const std::string& kind) {
    return std::filesystem::path(productName) /
           (std::to_string(info.major) + "." + std::to_string(info.minor) + " " + kind);
}

} // namespace

foundation::ApplicationInfo productInfo() {
    const auto numbers = versionNumbers(productVersion);
    return {productName, numbers[0], numbers[1], numbers[2], productBuild};
}

std::filesystem::path installedDevicesFolder(const foundation::ApplicationInfo& info) {
    return installedFolder(info, "Devices");
}

std::filesystem::path installedDemoProjectFolder(const foundation::ApplicationInfo& info) {
    return installedFolder(info, "Demo Project");
}

std::string fullVersion() {
    return std::string(productVersion) + "." + std::to_string(productBuild);
}

} // namespace quenlark::lumatrope
