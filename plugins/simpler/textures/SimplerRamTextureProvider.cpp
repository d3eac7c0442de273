/*
 * Keeps a region's decoded frames on the graphics device: the factory clips the region, creates
 * buffer entries in batches as decoding advances, trims the region once a frame's byte cost is
 * known, and releases its range from the shared buffer on destruction; providers look frames up in
 * that buffer and convert them through a pass shared by the factory's providers.
 */
#include "plugins/simpler/textures/SimplerRamTextureProvider.h"

#include "foundation/diagnostics/Console.h"

#include <algorithm>
#include <string>
#include <tuple>
#include <utility>

namespace quenlark::lumatrope {

namespace {

constexpr std::size_t bytesPerMegabyte = std::size_t(1) << 20;

// One budget shared by every factory, read when each applies its budget and changed through
// setRegionBudget.
std::size_t& regionBudget() {
    static std::size_t bytes = SimplerRamTextureProviderFactory::defaultRegionBudgetBytes;
    return bytes;
}

// The region's frames that the file has, at most `maxRegionFrames` of them.
std::pair<int, int> keptRegion(std::pair<int, int> region, int frameCount) {
    const auto [first, end] = regionWithinFile(region, frameCount);
    // For example, a region clipped to {10, 150000} keeps {10, 100010}.
    return {first, first + std::min(end - first, SimplerRamTextureProviderFactory::maxRegionFrames)};
}

} // namespace

SimplerRamTextureProviderFactory::SimplerRamTextureProviderFactory(const std::shared_ptr<SimplerAsset>& asset,
                                                                   std::pair<int, int> region)
    : buffer(SimplerTextureBuffer::getOrCreate(asset)) {
    std::tie(firstFrame, keptEnd) = keptRegion(region, asset->getFrameCount());
    wantNextFrames();
}

SimplerRamTextureProviderFactory::~SimplerRamTextureProviderFactory() {
    const int madeEnd = firstFrame + static_cast<int>(textures.size());
    // The factory's own holds on the entries are dropped before the buffer is asked to forget the
    // frames it made.
    textures.clear();
    buffer->forgetUnwanted(firstFrame, madeEnd);
}

std::size_t SimplerRamTextureProviderFactory::setRegionBudget(std::size_t bytes) {
    return std::exchange(regionBudget(), bytes);
}

std::shared_ptr<SimplerTextureProvider> SimplerRamTextureProviderFactory::createProvider() {
    return std::make_shared<SimplerRamTextureProvider>(buffer, framePass);
}

int SimplerRamTextureProviderFactory::getPercentageLoaded() {
    if (keptEnd == firstFrame)
        return 0;
    forgetSettled();
    // For example, with 200 kept frames, 150 entries made and 30 still unsettled, 120 of 200 gives
    // 60.
    const auto settled = static_cast<float>(textures.size() - unsettled.size());
    return static_cast<int>(settled / static_cast<float>(keptEnd - firstFrame) * 100.0f);
}

void SimplerRamTextureProviderFactory::update() {
    // Frame bytes stay 0 until the first frame is decoded, so the budget is applied once, and only
    // after that.
    if (!budgetApplied && buffer->getFrameBytes() != 0) {
        budgetApplied = true;
        keepWithinBudget(buffer->getFrameBytes());
    }
    wantNextFrames();
}

void SimplerRamTextureProviderFactory::forgetSettled() {
    std::erase_if(unsettled, [this](std::size_t position) {
        // Positions past the end of `textures` after a budget cut are dropped too.
        return position >= textures.size() || textures[position]->isSettled();
    });
}

void SimplerRamTextureProviderFactory::wantNextFrames() {
    forgetSettled();
    const auto kept = static_cast<std::size_t>(keptEnd - firstFrame);
    while (unsettled.size() < framesWantedAhead && textures.size() < kept) {
        unsettled.push_back(textures.size());
        textures.push_back(buffer->getTexture(firstFrame + static_cast<int>(textures.size())));
    }
}

void SimplerRamTextureProviderFactory::keepWithinBudget(std::size_t frameBytes) {
    // For example, the default 2 GiB over 8 MiB frames fits 256 frames, so a 1000-frame region is
    // cut to its first 256.
    const std::size_t fitting = regionBudget() / frameBytes;
    const auto kept = static_cast<std::size_t>(keptEnd - firstFrame);
    if (kept <= fitting)
        return;
    foundation::Console::write(foundation::ConsoleMessage(
        1, "Simpler: the region of " + buffer->getAsset()->getPath() + " needs " +
               std::to_string(kept * frameBytes / bytesPerMegabyte) +
               " MB of decoded frames, more than the " + std::to_string(regionBudget() / bytesPerMegabyte) +
               " MB a sampler keeps: only its first " + std::to_string(fitting) + " frames are played"));
    keptEnd = firstFrame + static_cast<int>(fitting);
    if (textures.size() <= fitting)
        return;
    // Entries made past the new end are released, and the buffer is told to forget them.
    const int madeEnd = firstFrame + static_cast<int>(textures.size());
    textures.resize(fitting);
    buffer->forgetUnwanted(keptEnd, madeEnd);
}

std::shared_ptr<Texture> SimplerRamTextureProvider::getTexture(double, int frameIndex, double, glm::ivec2,
                                                               const TransportState&) {
    return shown.show(buffer->findTexture(frameIndex));
}

} // namespace quenlark::lumatrope
