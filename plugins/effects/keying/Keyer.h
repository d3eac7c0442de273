#pragma once

#include "engine/plugins/Effect.h"
#include "engine/plugins/VideoPluginShaderProcessor.h"
#include "plugins/effects/common/GaussianBlurPass.h"
#include "plugins/effects/common/ParamListeners.h"

// The keyer ("keyer" 3): cuts the picture into foreground and background by a key from
// its (optionally blurred) self, by luminance or by distance to a key colour in Cr/Cb,
// Oklab or Y'UV. Keyed pixels show a background track, or turn transparent; the rest
// shows a fill track, or the picture itself. "keyerType" 0 is the colour key, 1 the luma
// key.
class Keyer : public Effect {
  public:
    explicit Keyer(const DevicePointer& pluginDevice);
    ~Keyer() override;

    void parameterChanged(const quenlark::foundation::Symbol& name,
                          const std::shared_ptr<quenlark::foundation::live::DeviceParam>& parameter) override;
    void render(const quenlark::foundation::live::TransportState& transport,
                const std::shared_ptr<quenlark::lumatrope::Fbo>& source,
                const std::shared_ptr<quenlark::lumatrope::Fbo>& target,
                const SidechainTextures& sidechainImages) override;

    const GaussianBlurPass& matteBlur() const { return blur; }

  private:
    bool isIdentity() const;
    VideoPluginShaderProcessor* passForSettings();

    ParamListeners listeners;
    GaussianBlurPass blur;
    int keyerType = 1;
    VideoPluginShaderProcessor lumaPass;
    int colourSpace = 0;
    VideoPluginShaderProcessor chromaPass;
    VideoPluginShaderProcessor oklabPass;
    VideoPluginShaderProcessor yuvPass;
    float colourSoftness = 0.0f;
    float colourTolerance = 0.0f;
    bool colourInvert = false;
    float lumaThreshold = 0.0f;
    float lumaSoftness = 0.0f;
    bool lumaInvert = false;
};
