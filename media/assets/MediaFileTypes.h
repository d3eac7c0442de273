#pragma once

#include <string>

namespace quenlark::lumatrope {

// True when the path's extension is exactly ".jpg", ".JPG", ".png", ".PNG", ".jpeg" or
// ".JPEG"; other spellings (".Png") are not images here and go to the video decoder.
bool isImageFile(const std::string& path);
// True when the path's extension is exactly ".svg" or ".SVG".
bool isSvgFile(const std::string& path);

} // namespace quenlark::lumatrope
