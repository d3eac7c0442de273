#pragma once

#include "plugins/simpler/assets/SimplerAsset.h"
#include "plugins/simpler/engine/SimplerEngine.h"
#include "plugins/simpler/settings/SimplerEngineProperties.h"

#include "engine/plugins/Instrument.h"
#include "foundation/observable/Observable.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

// The video sampler ("simpler" 2 to 4): plays the frames of one video or still image as
// notes. Opens the file its device names, reports what it found and how far the frames are
// decoded, and hands notes and drawing to its engine. Message thread only, with the GL
// context current.
class Simpler : public Instrument {
  public:
    using AssetMaker = std::function<std::shared_ptr<quenlark::lumatrope::SimplerAsset>(const std::string&)>;

    explicit Simpler(const DevicePointer& pluginDevice);
    ~Simpler() override;

    void update(const quenlark::foundation::live::TransportState& state) override;
    void parameterChanged(const quenlark::foundation::Symbol& name,
                          const std::shared_ptr<quenlark::foundation::live::DeviceParam>& parameter) override;
    void transportStarted(const quenlark::foundation::live::TransportState& state) override;
    void transportJumped(const quenlark::foundation::live::TransportState& state) override;
    void processNotes(const quenlark::foundation::live::TransportState& state,
                      const NoteList& notes) override;
    void render(const quenlark::foundation::live::TransportState& transport,
                const std::shared_ptr<quenlark::lumatrope::Fbo>& target,
                const SidechainTextures& sidechains) override;

    // How every sampler opens its files from now on (tests replace the media probe); the
    // previous maker is returned.
    static AssetMaker setAssetMaker(AssetMaker maker);

    const std::shared_ptr<quenlark::lumatrope::SimplerEngine>& getEngine() const { return engine; }
    const quenlark::lumatrope::SimplerEngineProperties& getProperties() const { return *properties; }

    // How long a file that failed to open is not probed again.
    static constexpr double failedOpenRetrySeconds = 2.0;
    // How often the load progress is checked at most, in seconds of clock time.
    static constexpr double percentageCheckInterval = 0.1;

  private:
    struct FailedOpen {
        double time;
        std::string error;
    };
    using ParameterHandler = void (Simpler::*)(const quenlark::foundation::live::DeviceParam&);

    void pathChanged(quenlark::foundation::Observable* source, quenlark::foundation::ObservableEvent event);
    void resetEngine();
    int deviceVersion() const;

    bool openAsset(double clockTime);
    void sendFileInfo();
    bool ensureEngine();
    void reportProgress(double clockTime);
    void sendPercentage(float percentage);

    static const std::unordered_map<quenlark::foundation::Symbol, ParameterHandler>& parameterHandlers();
    void setRegion(const quenlark::foundation::live::DeviceParam& parameter);
    void setLoopStart(const quenlark::foundation::live::DeviceParam& parameter);
    void setLoopLength(const quenlark::foundation::live::DeviceParam& parameter);
    void setLength(const quenlark::foundation::live::DeviceParam& parameter);
    void setLoop(const quenlark::foundation::live::DeviceParam& parameter);
    void setVoices(const quenlark::foundation::live::DeviceParam& parameter);
    void setBlending(const quenlark::foundation::live::DeviceParam& parameter);
    void setRetrigger(const quenlark::foundation::live::DeviceParam& parameter);
    void setUseMs(const quenlark::foundation::live::DeviceParam& parameter);
    void setUseBeats(const quenlark::foundation::live::DeviceParam& parameter);
    void setTimeInSeconds(bool seconds);
    void setAttack(const quenlark::foundation::live::DeviceParam& parameter);
    void setRelease(const quenlark::foundation::live::DeviceParam& parameter);
    void setAttackMs(const quenlark::foundation::live::DeviceParam& parameter);
    void setReleaseMs(const quenlark::foundation::live::DeviceParam& parameter);
    void setPlaybackMode(const quenlark::foundation::live::DeviceParam& parameter);
    void setFadeIn(const quenlark::foundation::live::DeviceParam& parameter);
    void setFadeOut(const quenlark::foundation::live::DeviceParam& parameter);
    void setFadeInMs(const quenlark::foundation::live::DeviceParam& parameter);
    void setFadeOutMs(const quenlark::foundation::live::DeviceParam& parameter);
    void setSliceRegions(const quenlark::foundation::live::DeviceParam& parameter);
    void setOpacityByVelocity(const quenlark::foundation::live::DeviceParam& parameter);
    void setStretchMode(const quenlark::foundation::live::DeviceParam& parameter);
    void setQuarterTurns(const quenlark::foundation::live::DeviceParam& parameter);
    void setTriggerMode(const quenlark::foundation::live::DeviceParam& parameter);
    void setWarp(const quenlark::foundation::live::DeviceParam& parameter);
    void setBpm(const quenlark::foundation::live::DeviceParam& parameter);
    void setSliceBy(const quenlark::foundation::live::DeviceParam& parameter);
    void setSliceBeats(const quenlark::foundation::live::DeviceParam& parameter);
    void setSlicePlayback(const quenlark::foundation::live::DeviceParam& parameter);
    // Stores the value and marks the slices dirty when it differs from the stored one.
    template <typename T>
    void storeSliceSetting(T& stored, T value);

    std::shared_ptr<quenlark::lumatrope::SimplerAsset> asset;
    std::shared_ptr<quenlark::lumatrope::SimplerEngine> engine;
    std::shared_ptr<quenlark::lumatrope::SimplerEngineProperties> properties;
    std::shared_ptr<quenlark::foundation::live::DeviceParam> pathParameter;
    bool fileInfoSent = false;
    bool failureReported = false;
    bool envelopesDirty = false;
    bool slicesDirty = false;
    float lastPercentage = 0.0f;
    // Seconds of clock time; a double, so the 0.1 s spacing holds however long the program runs.
    double lastPercentageCheck = 0.0;
    std::string path;
    // The region as the device sent it {first, end exclusive}, counted from 0; the engine
    // plays the part of it that the file has.
    std::pair<int, int> region{-1, -1};
    int sliceBy = 0;
    int sliceRegions = 8;
    float sliceBeats = 0.0f;
    // The last failure to open the current path, so that a broken file is not probed again
    // on every frame.
    std::optional<FailedOpen> failedOpen;
};
