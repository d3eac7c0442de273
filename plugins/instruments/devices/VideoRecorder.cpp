/*
 * Publishes each frame through an output named "Recorder" plus the device id, then passes the
 * source through. The codec parameter, kept by a listener, decides whether the published picture
 * first goes through the consolidate pass.
 */
#include "plugins/instruments/devices/VideoRecorder.h"

#include "foundation/live/model/AbletonDeviceRepresentation.h"
#include "render/ShaderStagePairs.h"

#include <string>

using quenlark::foundation::Symbol;
using quenlark::foundation::live::DeviceParam;
using quenlark::foundation::live::TransportState;
using quenlark::lumatrope::Fbo;
namespace pairs = quenlark::lumatrope::shaderStagePairs;

VideoRecorder::VideoRecorder(const DevicePointer& pluginDevice)
    : Effect(pluginDevice), output("Recorder " + std::to_string(pluginDevice->getId()), true),
      consolidatePass(pairs::consolidate.vertex, pairs::consolidate.fragment) {
    // Set once in the constructor, so the recorder is rendered even while its track is silent.
    setAlwaysActive(1);
    listeners.addListener(pluginDevice->getOrCreateParam(Symbol("codec")),
                          [this](DeviceParam* p) { codec = p->getSymbol(0, Symbol()); });
}

VideoRecorder::~VideoRecorder() {
    listeners.removeAll();
}

void VideoRecorder::render(const TransportState&, const std::shared_ptr<Fbo>& source,
                           const std::shared_ptr<Fbo>& target, const SidechainTextures&) {
    // This is the only codec whose frames are published without consolidation.
    static const Symbol keepsAlpha("prores4444");
    if (!source || !target)
        return;
    // The target serves as scratch space for the consolidated picture, which is published before
    // the blit below overwrites it.
    if (codec != keepsAlpha) {
        consolidatePass.getProcessor().setInputTexture(source->getColorTexture());
        consolidatePass.getProcessor().draw(target);
        output.draw(target, 1.0f, true);
    } else {
        output.draw(source, 1.0f, true);
    }
    // This runs on both branches, so the target always ends as a copy of the source.
    source->blitTo(target);
}
