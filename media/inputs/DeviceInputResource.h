#pragma once

#include "media/convert/Nv12Converter.h"
#include "media/inputs/InputResource.h"
#include "platform/capture/CaptureDevice.h"
#include "platform/capture/CaptureFrameConverter.h"
#include "platform/media/Nv12Frame.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace quenlark::lumatrope {

// Captures one device on a thread of its own, keeping only the newest frame, which the
// message thread turns into a texture.
class DeviceInputResourceImpl : private juce::AsyncUpdater {
  public:
    // Opens the present device whose ID is `symbolicLink`; throws std::runtime_error with
    // the reason when it cannot. A name no present device has makes an input that never
    // shows anything.
    explicit DeviceInputResourceImpl(const std::string& symbolicLink);
    // Stops and joins the capture thread, within about a tenth of a second.
    ~DeviceInputResourceImpl() override;

    std::shared_ptr<Texture> latestTexture;

  private:
    void captureLoop();
    void handleAsyncUpdate() override;

    Nv12Converter converter;
    std::optional<platform::media::Nv12Frame> latestSample; // guarded by `mutex`
    std::unique_ptr<platform::capture::CaptureDevice> device;
    platform::capture::CaptureFormat format;
    std::atomic<bool> stopRequested{false};
    std::thread captureThread;
    std::mutex mutex;
};

// A capture device as an input.
class DeviceInputResource : public InputResource {
  public:
    // Throws std::runtime_error when the device cannot be opened.
    explicit DeviceInputResource(const std::string& symbolicLink);

    std::shared_ptr<Texture> getTexture() override { return impl->latestTexture; }

  private:
    std::unique_ptr<DeviceInputResourceImpl> impl;
};

} // namespace quenlark::lumatrope
