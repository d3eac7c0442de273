#include "app/application/ProductInfo.h"

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace quenlark::lumatrope {

namespace {

std::vector<int> versionNumbers(const std::string& text) {
    std::vector<int> numbers;
    std::istringstream parts(text);
    for (std::string part; std::getline(parts, part, '.');)
        numbers.push_back(std::atoi(part.c_str()));
    numbers.resize(3);
    return numbers;
}

} // namespace

foundation::ApplicationInfo productInfo() {
    const auto numbers = versionNumbers(productVersion);
    return {productName, numbers[0], numbers[1], numbers[2], productBuild};
}

std::string fullVersion() {
    return std::string(productVersion) + "." + std::to_string(productBuild);
}

} // namespace quenlark::lumatrope
