#pragma once

#include "engine/plugins/DoubleBuffer.h"
#include "engine/plugins/Effect.h"
#include "foundation/live/model/DeviceParam.h"
#include "foundation/live/plugins/TrackOutputKey.h"
#include "foundation/observable/Observable.h"
#include "foundation/util/Symbol.h"
#include "plugins/isf/effect/IsfImports.h"
#include "plugins/isf/effect/IsfValues.h"
#include "plugins/isf/resource/IsfResource.h"
#include "render/ShaderProcessor.h"

#include <array>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

// The effect that runs an ISF shader file on its track's image. The device names the file
// ("isfPath" or "isfName"); the effect reports the shader's description and inputs back to
// the device, turns each input into a device parameter of the same name, lets 16 generic
// slots drive chosen inputs, and renders the shader's passes mixed with the source by
// "Dry/Wet". A change of the shader's files on disk is picked up at the next update.
class Isf : public Effect {
  public:
    static constexpr int genericSlotCount = 16;

    explicit Isf(const DevicePointer& pluginDevice);
    ~Isf() override;

    void update(const quenlark::foundation::live::TransportState& state) override;
    void render(const quenlark::foundation::live::TransportState& transport,
                const std::shared_ptr<quenlark::lumatrope::Fbo>& source,
                const std::shared_ptr<quenlark::lumatrope::Fbo>& target,
                const SidechainTextures& sidechainImages) override;

    // The description of the loaded shader; empty while none is loaded.
    const std::shared_ptr<IsfMetaData>& getMetaData() const { return metaData; }
    // True while a program is ready to draw.
    bool hasProgram() const { return processor != nullptr && metaData != nullptr; }

  private:
    struct GenericMapping {
        quenlark::foundation::Symbol target;
        std::int64_t component = 0;
    };
    struct PassTarget {
        int passNumber = 0;
        std::shared_ptr<DoubleBuffer> buffer;
    };
    using Observer = void (Isf::*)(quenlark::foundation::Observable*, quenlark::foundation::ObservableEvent);

    void observe(const std::shared_ptr<quenlark::foundation::live::DeviceParam>& param, Observer observer);

    // Observers of the device parameters.
    void onGenericParamChanged(quenlark::foundation::Observable* source,
                               quenlark::foundation::ObservableEvent);
    void onMapParamChanged(quenlark::foundation::Observable* source, quenlark::foundation::ObservableEvent);
    void onIsfNameChanged(quenlark::foundation::Observable* source, quenlark::foundation::ObservableEvent);
    void onGetInitData(quenlark::foundation::Observable* source, quenlark::foundation::ObservableEvent);
    void onIsfPathChanged(quenlark::foundation::Observable* source, quenlark::foundation::ObservableEvent);
    void onReset(quenlark::foundation::Observable* source, quenlark::foundation::ObservableEvent);
    void onResetTime(quenlark::foundation::Observable* source, quenlark::foundation::ObservableEvent);
    void onDryWetChanged(quenlark::foundation::Observable* source, quenlark::foundation::ObservableEvent);
    void onInputParamChanged(quenlark::foundation::Observable* source, quenlark::foundation::ObservableEvent);

    // Loading and the messages to the device.
    void reloadFromScratch();
    void loadShader();
    bool makeProcessor();
    void resetShaderState();
    void clearInputs();
    bool isOwnParam(const std::shared_ptr<quenlark::foundation::live::DeviceParam>& param) const;
    void sendInfo();
    void sendError(const IsfError& error);
    void printLoadedLine() const;

    // Input values to uniforms.
    std::shared_ptr<IsfInput> findInput(quenlark::foundation::Symbol name) const;
    bool usesUniform(quenlark::foundation::Symbol name) const { return uniformNames.contains(name); }
    void applyInputValues(const IsfInput& input, const IsfValueList& stored);
    void setColorInput(const IsfInputColor& input, const IsfValueList& stored);
    void triggerEvent(const IsfInput& input);

    // Generic slots.
    void setMapping(int slot, quenlark::foundation::Symbol target, std::int64_t component);
    void applyGenericParam(const quenlark::foundation::live::DeviceParam& param, int slot);
    void applyGenericToInput(const quenlark::foundation::live::DeviceParam& param, const IsfInput& input,
                             std::int64_t component, float last);

    // Rendering.
    void setBuiltInUniforms(double time, const quenlark::foundation::live::TransportState& transport);
    void setImage(quenlark::foundation::Symbol name,
                  const std::shared_ptr<quenlark::lumatrope::Texture>& texture);
    void updateEventUniforms();
    void bindImageInputs(const SidechainTextures& sidechainImages);
    void rebuildPassBuffers(glm::ivec2 size);
    glm::ivec2 passSize(const IsfPass& pass, glm::ivec2 renderSize) const;
    void runPasses(const std::shared_ptr<quenlark::lumatrope::Fbo>& source,
                   const std::shared_ptr<quenlark::lumatrope::Fbo>& target, glm::ivec2 size);
    void mix(const std::shared_ptr<quenlark::lumatrope::Fbo>& source,
             const std::shared_ptr<quenlark::lumatrope::Fbo>& blend,
             const std::shared_ptr<quenlark::lumatrope::Fbo>& target);

    quenlark::foundation::Symbol shaderName;
    quenlark::foundation::Symbol shaderPath;
    std::vector<std::shared_ptr<quenlark::foundation::live::DeviceParam>> inputParams;
    std::shared_ptr<quenlark::foundation::live::DeviceParam> mapParam;
    std::shared_ptr<quenlark::foundation::live::DeviceParam> dryWetParam;
    std::shared_ptr<quenlark::foundation::live::DeviceParam> getInitDataParam;
    std::shared_ptr<quenlark::foundation::live::DeviceParam> isfNameParam;
    std::shared_ptr<quenlark::foundation::live::DeviceParam> isfPathParam;
    std::shared_ptr<quenlark::foundation::live::DeviceParam> resetParam;
    std::shared_ptr<quenlark::foundation::live::DeviceParam> resetTimeParam;
    std::unordered_map<quenlark::foundation::Symbol, quenlark::foundation::TrackOutputKey> sidechains;
    std::shared_ptr<IsfMetaData> metaData;
    std::shared_ptr<IsfResource> resource;
    std::shared_ptr<quenlark::lumatrope::ShaderProcessor> processor;
    std::shared_ptr<quenlark::lumatrope::ShaderProcessor> dryWetProcessor;
    std::shared_ptr<quenlark::lumatrope::Fbo> scratch;
    std::unordered_set<quenlark::foundation::Symbol> uniformNames;
    glm::ivec2 lastRenderSize{1, 1};
    std::unordered_map<quenlark::foundation::Symbol, PassTarget> targets;
    IsfImportImages importImages;
    std::unordered_map<quenlark::foundation::Symbol, std::shared_ptr<quenlark::lumatrope::Texture>>
        importTextures;
    double timeOrigin = 0.0;
    double lastTime = 0.0;
    float dryWet = 1.0f;
    int frameIndex = 0;
    bool rebuildBuffers = true;
    std::int32_t loadedVersion = -1;
    // Event inputs to pulse, by input name: a name stays valid across reloads.
    std::unordered_map<quenlark::foundation::Symbol, bool> pendingEvents;
    std::unordered_map<quenlark::foundation::Symbol, IsfValueList> inputValues;
    std::array<std::shared_ptr<quenlark::foundation::live::DeviceParam>, genericSlotCount> genericParams;
    std::array<GenericMapping, genericSlotCount> mappings;
    std::array<float, genericSlotCount> lastGenericValues{};
    // Every parameter with an observer of this effect, with that observer, for detaching.
    std::vector<std::pair<std::shared_ptr<quenlark::foundation::live::DeviceParam>, Observer>> observed;
};
