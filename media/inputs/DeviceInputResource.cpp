/*
 * Opens a capture device by ID and runs a capture thread that reads and converts frames. The
 * thread keeps only the newest frame, under the mutex, and triggers an async update; the message
 * thread then takes that frame and converts it to a texture. The constructor finishes opening the
 * device before the thread starts. The destructor sets `stopRequested`, joins the thread and
 * cancels any pending update.
 */
#include "media/inputs/DeviceInputResource.h"

#include "media/inputs/CaptureBackend.h"
#include "platform/capture/CaptureOpening.h"

#include <algorithm>
#include <stdexcept>

namespace quenlark::lumatrope {

namespace {

// A device that answers at once without a frame is asked again only after this.
constexpr auto backOff = std::chrono::milliseconds(20);
// How long one `readFrame` waits for a frame; this bounds how soon the loop notices
// `stopRequested`.
constexpr auto frameWait = std::chrono::milliseconds(100);

} // namespace

DeviceInputResourceImpl::DeviceInputResourceImpl(const std::string& symbolicLink) {
    auto& backend = CaptureBackend::get();
    auto devices = backend.listDevices();
    auto match = std::find_if(devices.begin(), devices.end(),
                              [&](const auto& info) { return info.id == symbolicLink; });
    // An unknown ID leaves `device` empty and starts no thread, so this input never gets a
    // texture.
    if (match == devices.end())
        return;
    device = backend.makeDevice();
    try {
        format = platform::capture::openCaptureDevice(*device, match->nodePath);
    } catch (const platform::capture::CaptureOpenError& error) {
        throw std::runtime_error("Failed to create input resource. Error " + error.reason + ". Code " +
                                 std::to_string(error.code));
    }
    stopRequested = false;
    // The thread starts last, so it sees `device` and `format` already set.
    captureThread = std::thread([this] { captureLoop(); });
}

DeviceInputResourceImpl::~DeviceInputResourceImpl() {
    stopRequested = true;
    if (captureThread.joinable())
        captureThread.join();
    // Cancelling after the join keeps an update queued by the last frame from running on a
    // destroyed object.
    cancelPendingUpdate();
}

void DeviceInputResourceImpl::captureLoop() {
    platform::capture::CaptureFrameConverter frameConverter;
    platform::media::Nv12Frame picture;
    while (!stopRequested) {
        bool converted = false;
        int result = device->readFrame(frameWait, [&](const std::uint8_t* bytes, std::size_t length) {
            converted = frameConverter.convert(format, bytes, length, picture);
        });
        // A frame is published only when the result is 1 and it converted; otherwise, unless
        // stopping, the loop waits `backOff` before reading again.
        if (result == 1 && converted) {
            {
                std::lock_guard lock(mutex);
                latestSample = std::move(picture);
            }
            // Reset after the move so the next conversion starts from an empty frame.
            picture = {};
            triggerAsyncUpdate();
        } else if (!stopRequested) {
            std::this_thread::sleep_for(backOff);
        }
    }
}

void DeviceInputResourceImpl::handleAsyncUpdate() {
    std::optional<platform::media::Nv12Frame> sample;
    {
        std::lock_guard lock(mutex);
        // The swap takes the frame and leaves `latestSample` empty, so each frame is converted at
        // most once.
        sample.swap(latestSample);
    }
    if (!sample || sample->isEmpty())
        return;
    // A failed conversion keeps the previous texture on show.
    if (auto converted =
            converter.convert(sample->getData(), sample->getLength(), sample->getSize(), sample->getPitch()))
        latestTexture = std::move(converted);
}

DeviceInputResource::DeviceInputResource(const std::string& symbolicLink)
    : impl(std::make_unique<DeviceInputResourceImpl>(symbolicLink)) {}

} // namespace quenlark::lumatrope
