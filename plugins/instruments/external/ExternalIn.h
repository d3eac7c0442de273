#pragma once

#include "engine/blend/ClipPasses.h"
#include "engine/plugins/Instrument.h"
#include "media/inputs/InputResourceManager.h"
#include "render/BlendProcessor.h"

#include <juce_events/juce_events.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

// The external input instrument ("externalIn" 1 to 4): shows a capture device, another
// program's shared frames or another track's picture on its MIDI track, fitted by a stretch
// mode and turned by quarter turns. It tells its Live device which capture devices and
// senders there are, again whenever they change.
class ExternalIn : public Instrument, private juce::ChangeListener {
  public:
    enum InputKind { CaptureDevice = 0, SharedFrames = 1, Track = 2, NoInput = 3 };

    // How long a device that is missing or will not open is left before it is looked for again.
    static constexpr double captureRetrySeconds = 1.0;

    explicit ExternalIn(const DevicePointer& pluginDevice);
    ~ExternalIn() override;

    void parameterChanged(const quenlark::foundation::Symbol& name,
                          const std::shared_ptr<quenlark::foundation::live::DeviceParam>& parameter) override;
    // Sends both lists again.
    void reset() override;
    void render(const quenlark::foundation::live::TransportState& transport,
                const std::shared_ptr<quenlark::lumatrope::Fbo>& target,
                const SidechainTextures& sidechainImages) override;

    int getInputKind() const { return inputKind; }
    int getQuarterTurns() const { return quarterTurns; }
    const std::shared_ptr<quenlark::lumatrope::InputResource>& getInput() const { return input; }

  private:
    using Handler = void (*)(ExternalIn&, quenlark::foundation::live::DeviceParam&);
    static const std::vector<std::pair<quenlark::foundation::Symbol, Handler>>& handlers();

    // Sends "captureDevices", then "syphonServers".
    void changeListenerCallback(juce::ChangeBroadcaster* source) override;
    void sendCaptureDevices();
    void sendSenders();

    void setInputKind(int kind);
    void chooseSender(const quenlark::foundation::live::DeviceParam& parameter);
    void chooseCaptureDevice(const quenlark::foundation::live::DeviceParam& parameter);
    void followLegacyName(const std::string& name, bool labelled);
    void openCaptureDevice(const quenlark::foundation::Symbol& value, const std::string& name,
                           const std::string& idText);
    // While the chosen device is missing or will not open, the devices are scanned for it
    // again only after the discoverer reports a change, or once a second.
    bool mayLookForCaptureDevice(const quenlark::foundation::Symbol& value) const;
    void rememberCaptureFailure(const quenlark::foundation::Symbol& value);
    void setInputTrack(const quenlark::foundation::live::DeviceParam& parameter);
    void dropInput();
    // Logs a failure to show the chosen device once, until the state changes.
    void reportOnce(const std::string& failure);

    std::shared_ptr<quenlark::lumatrope::InputResourceManager> resourceManager;
    quenlark::lumatrope::BlendProcessor blendProcessor;
    ClipPasses framePasses;
    quenlark::foundation::Symbol syphonServerName;
    quenlark::foundation::Symbol syphonAppName;
    StretchMode syphonStretchMode = StretchMode::Fit;
    int inputKind = NoInput;
    StretchMode captureStretchMode = StretchMode::Fit;
    int quarterTurns = 0;
    quenlark::foundation::Symbol captureDeviceValue;
    std::string legacyCaptureName;
    std::shared_ptr<quenlark::lumatrope::InputResource> input;
    quenlark::foundation::Symbol failedCaptureValue;
    double failedCaptureTime = 0.0;
    bool devicesChanged = false;
    int deviceVersion;
    std::string reportedFailure;
};
