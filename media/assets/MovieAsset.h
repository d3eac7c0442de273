#pragma once

#include "media/assets/AssetKey.h"

#include <string>

namespace quenlark::lumatrope {

// One clip's movie file, located: the base of every asset. Decoding is the readers' work;
// an asset only knows where the file is and how long it plays.
class MovieAsset {
  public:
    // Locates the key's file, through the file search path when it has moved; throws
    // std::runtime_error ("File at path … does not exist") when it is nowhere.
    explicit MovieAsset(const AssetKey& assetKey);
    virtual ~MovieAsset() = default;

    MovieAsset(const MovieAsset&) = delete;
    MovieAsset& operator=(const MovieAsset&) = delete;

    // Seconds.
    virtual float getDuration() const = 0;
    virtual bool containsTime(float seconds) const = 0;
    virtual bool isImage() const = 0;

    const AssetKey& getKey() const { return key; }
    // The file actually opened, which differs from the key's path for a moved file.
    const std::string& getResolvedPath() const { return resolvedPath; }
    // Set by each concrete asset as the last step of its construction.
    bool isLoaded() const { return loaded; }

  protected:
    AssetKey key;
    std::string resolvedPath;
    bool loaded = false;
};

// A movie asset that plays as video.
class VideoAsset : public MovieAsset {
  public:
    using MovieAsset::MovieAsset;
};

} // namespace quenlark::lumatrope
