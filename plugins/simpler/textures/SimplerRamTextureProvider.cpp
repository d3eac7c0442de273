#include "plugins/simpler/textures/SimplerRamTextureProvider.h"

#include "foundation/diagnostics/Console.h"

#include <algorithm>
#include <utility>

namespace quenlark::lumatrope {

namespace {

constexpr std::size_t bytesPerMegabyte = std::size_t(1) << 20;

std::size_t& regionBudget() {
    static std::size_t bytes = SimplerRamTextureProviderFactory::defaultRegionBudgetBytes;
    return bytes;
}

// The region's frames that the file has, at most `maxRegionFrames` of them.
std::pair<int, int> keptRegion(std::pair<int, int> region, int frameCount) {
    const auto [first, end] = regionWithinFile(region, frameCount);
    return {first, first + std::min(end - first, SimplerRamTextureProviderFactory::maxRegionFrames)};
}

} // namespace

SimplerRamTextureProviderFactory::SimplerRamTextureProviderFactory(const std::shared_ptr<SimplerAsset>& asset,
                                                                   std::pair<int, int> region)
    : buffer(SimplerTextureBuffer::getOrCreate(asset)) {
    const auto [first, end] = keptRegion(region, asset->getFrameCount());
    firstFrame = first;
    textures.reserve(static_cast<std::size_t>(end - first));
    unsettled.reserve(textures.capacity());
    for (int frame = first; frame < end; ++frame) {
        unsettled.push_back(textures.size());
        textures.push_back(buffer->getTexture(frame));
    }
}

SimplerRamTextureProviderFactory::~SimplerRamTextureProviderFactory() {
    const auto [first, end] = getKeptFrames();
    textures.clear();
    buffer->forgetUnwanted(first, end);
}

std::pair<int, int> SimplerRamTextureProviderFactory::getKeptFrames() const {
    return {firstFrame, firstFrame + static_cast<int>(textures.size())};
}

std::size_t SimplerRamTextureProviderFactory::setRegionBudget(std::size_t bytes) {
    return std::exchange(regionBudget(), bytes);
}

std::shared_ptr<SimplerTextureProvider> SimplerRamTextureProviderFactory::createProvider() {
    return std::make_shared<SimplerRamTextureProvider>(buffer, framePass);
}

int SimplerRamTextureProviderFactory::getPercentageLoaded() {
    if (textures.empty())
        return 0;
    std::erase_if(unsettled, [this](std::size_t position) {
        return position >= textures.size() || textures[position]->isSettled();
    });
    const auto settled = static_cast<float>(textures.size() - unsettled.size());
    return static_cast<int>(settled / static_cast<float>(textures.size()) * 100.0f);
}

void SimplerRamTextureProviderFactory::update() {
    if (budgetApplied || buffer->getFrameBytes() == 0)
        return;
    budgetApplied = true;
    keepWithinBudget(buffer->getFrameBytes());
}

void SimplerRamTextureProviderFactory::keepWithinBudget(std::size_t frameBytes) {
    const std::size_t fitting = regionBudget() / frameBytes;
    if (textures.size() <= fitting)
        return;
    const auto [first, end] = getKeptFrames();
    foundation::Console::write(foundation::ConsoleMessage(
        1, "Simpler: the region of " + buffer->getAsset()->getPath() + " needs " +
               std::to_string(textures.size() * frameBytes / bytesPerMegabyte) +
               " MB of decoded frames, more than the " + std::to_string(regionBudget() / bytesPerMegabyte) +
               " MB a sampler keeps: only its first " + std::to_string(fitting) + " frames are played"));
    textures.resize(fitting);
    buffer->forgetUnwanted(first + static_cast<int>(fitting), end);
}

std::shared_ptr<Texture> SimplerRamTextureProvider::getTexture(double, int frameIndex, double, glm::ivec2,
                                                               const TransportState&) {
    return shown.show(buffer->findTexture(frameIndex));
}

} // namespace quenlark::lumatrope
