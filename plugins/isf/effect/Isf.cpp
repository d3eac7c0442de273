/*
 * Hosts an ISF shader as an effect. Device parameters choose the shader by path or by name, a
 * shared resource cache loads it, and the effect reports its metadata, inputs and errors back to
 * the device. A new choice goes through reloadFromScratch, which clears per-shader state and then
 * calls loadShader. update reloads whenever the cached resource's version changes, and it sets the
 * sidechains again each frame. Each metadata input becomes an observed device parameter, which
 * clearInputs later detaches and also removes from the device unless it is one of the effect's
 * own.
 */
#include "plugins/isf/effect/Isf.h"

#include "foundation/diagnostics/Console.h"
#include "foundation/live/model/AbletonDeviceRepresentation.h"
#include "foundation/livesetup/RunningLive.h"
#include "foundation/livesetup/UserLibrary.h"
#include "foundation/util/TimeSource.h"
#include "plugins/isf/metadata/IsfInputInfo.h"

#include <iostream>
#include <stdexcept>
#include <string>

using quenlark::foundation::Console;
using quenlark::foundation::ConsoleMessage;
using quenlark::foundation::currentTimeSeconds;
using quenlark::foundation::Observable;
using quenlark::foundation::ObservableEvent;
using quenlark::foundation::Symbol;
using quenlark::foundation::live::DeviceParam;
using quenlark::foundation::live::OscOutValue;
using quenlark::lumatrope::ShaderProcessor;

namespace {

DeviceParam& paramOf(Observable* source) {
    // Observers receive the changed parameter as an Observable, and this casts it back, assuming
    // it is a DeviceParam.
    return *static_cast<DeviceParam*>(source);
}

void writeError(const std::string& text) {
    Console::write(ConsoleMessage(2, text));
}

// "dir.v2/shader.fs" -> "dir.v2/shader": the extension goes only when the last dot
// belongs to the file name.
std::string withoutExtension(const std::string& path) {
    const auto dot = path.rfind('.');
    const auto separator = path.find_last_of("/\\");
    // Example: "shaders/blur.fs" gives "shaders/blur", while a path with no dot after its last
    // separator is returned whole.
    if (dot == std::string::npos || (separator != std::string::npos && dot < separator))
        return path;
    return path.substr(0, dot);
}

std::string fileNameOf(const std::string& base) {
    const auto separator = base.find_last_of("/\\");
    return separator == std::string::npos ? base : base.substr(separator + 1);
}

std::string joinedCategories(const std::vector<std::string>& categories) {
    std::string text;
    for (const auto& category : categories)
        text += (text.empty() ? "" : ", ") + category;
    return text;
}

} // namespace

Isf::Isf(const DevicePointer& pluginDevice)
    : Effect(pluginDevice),
      dryWetProcessor(std::make_shared<ShaderProcessor>("pass.vert", "blendModeMixPlus.frag")) {
    auto param = [&](const char* name) { return pluginDevice->getOrCreateParam(Symbol(name)); };
    for (int slot = 0; slot < genericSlotCount; ++slot) {
        // The generic slots are found or created under the names genericParam0, genericParam1 and
        // so on.
        genericParams[slot] = param(("genericParam" + std::to_string(slot)).c_str());
        observe(genericParams[slot], &Isf::onGenericParamChanged);
    }
    mapParam = param("mapParam");
    isfNameParam = param("isfName");
    getInitDataParam = param("getInitData");
    isfPathParam = param("isfPath");
    resetParam = param("reset");
    resetTimeParam = param("Reset Time");
    dryWetParam = param("Dry/Wet");
    observe(mapParam, &Isf::onMapParamChanged);
    observe(isfNameParam, &Isf::onIsfNameChanged);
    observe(getInitDataParam, &Isf::onGetInitData);
    observe(isfPathParam, &Isf::onIsfPathChanged);
    observe(resetParam, &Isf::onReset);
    observe(resetTimeParam, &Isf::onResetTime);
    observe(dryWetParam, &Isf::onDryWetChanged);
}

Isf::~Isf() {
    // Every parameter registered through observe is detached first, then each input parameter,
    // because inputs are tracked in their own list.
    for (const auto& [param, observer] : observed)
        param->removeObserver(this, observer);
    for (const auto& param : inputParams)
        param->removeObserver(this, &Isf::onInputParamChanged);
}

void Isf::observe(const std::shared_ptr<DeviceParam>& param, Observer observer) {
    // Recording the pair lets the destructor detach it and lets isOwnParam recognise the effect's
    // own parameters.
    observed.emplace_back(param, observer);
    param->addObserver(this, observer);
}

void Isf::onIsfPathChanged(Observable* source, ObservableEvent) {
    static const Symbol none("none");
    const Symbol value = paramOf(source).getSymbol(0, Symbol());
    if (value.isNull())
        return;
    // The value none clears the per-shader state and returns without loading anything.
    if (value == none) {
        rebuildBuffers = true;
        resetShaderState();
        return;
    }
    // The cache is keyed by the path without its extension, and the shader name sent to the device
    // is that path's file name.
    const std::string base = withoutExtension(value.toString());
    shaderName = Symbol(fileNameOf(base));
    shaderPath = value;
    try {
        resource = IsfResourceCache::getOrCreate(base);
    } catch (const std::exception& failure) {
        // After a failed lookup the resource is cleared, so the reload that follows only resets
        // state and loadShader returns early.
        resource.reset();
        sendError({0, failure.what()});
    }
    reloadFromScratch();
}

void Isf::onIsfNameChanged(Observable* source, ObservableEvent) {
    const Symbol name = paramOf(source).getSymbol(0, Symbol());
    if (name.isNull())
        return;
    shaderName = name;
    try {
        const auto boundDevice = getDevice();
        // The name is appended directly to the device's path, or used alone when no device is
        // bound.
        const std::string devicePath = boundDevice ? boundDevice->getPath().toStdString() : std::string();
        auto named = IsfResourceCache::getOrCreate(devicePath + name.toString());
        // Choosing the resource that is already loaded changes nothing, so a repeated name doesn't
        // reset the shader.
        if (named == resource)
            return;
        resource = std::move(named);
        reloadFromScratch();
    } catch (const std::exception& failure) {
        writeError(failure.what());
    }
}

// The User Library as Live names it (a Windows path under Wine), since the device that asks
// runs inside Live. A missing library is the user's to fix: it goes to the console.
void Isf::onGetInitData(Observable*, ObservableEvent) {
    try {
        if (const auto app = quenlark::foundation::findRunningLiveApp())
            sendToDevice("userLibraryDirectory", quenlark::foundation::getUserLibraryLocationForLive(*app));
    } catch (const std::exception& failure) {
        writeError(failure.what());
    }
}

void Isf::onReset(Observable*, ObservableEvent) {
    if (resource)
        reloadFromScratch();
}

void Isf::onResetTime(Observable*, ObservableEvent) {
    // Only the time origin moves, while lastTime and the frame index keep their values.
    timeOrigin = currentTimeSeconds();
}

void Isf::onDryWetChanged(Observable* source, ObservableEvent) {
    // The value defaults to 1 when the parameter gives no float.
    dryWet = paramOf(source).getFloat(0, 1.0f);
}

void Isf::update(const quenlark::foundation::live::TransportState&) {
    // A new version of the cached resource is loaded through loadShader alone, without
    // reloadFromScratch's reset of targets and images.
    if (resource && resource->version != loadedVersion)
        loadShader();
    // Each recorded sidechain is set again on every update.
    for (const auto& [input, key] : sidechains)
        setSidechain(input, key);
}

void Isf::reloadFromScratch() {
    rebuildBuffers = true;
    resetShaderState();
    loadShader();
}

void Isf::loadShader() {
    // The processor, sidechains and pending events go first, so any early return below leaves
    // nothing of the earlier shader running.
    processor.reset();
    sidechains.clear();
    pendingEvents.clear();
    if (!resource)
        return;
    // The version is recorded before the failure checks, so a broken resource is not retried every
    // update, only when a newer version appears.
    loadedVersion = resource->version;
    if (!resource->shader) {
        if (resource->error)
            sendError(*resource->error);
        return;
    }
    // makeProcessor has already reported its own error.
    if (!makeProcessor())
        return;
    metaData = resource->shader->getMetaData();
    if (!metaData) {
        sendError({0, "Error: shader contains no metadata"});
        return;
    }
    importImages = loadIsfImportImages(*metaData, resource->fragmentPath);
    uniformNames.clear();
    for (const auto& name : processor->getUniformNames())
        uniformNames.insert(name);
    sendInfo();
    // The previous shader's inputs are detached before this shader's are created.
    clearInputs();
    if (const auto boundDevice = getDevice()) {
        for (const auto& input : metaData->inputs) {
            // An input gets the device parameter of its name, which may already exist and may be
            // one of the effect's own.
            auto param = boundDevice->getOrCreateParam(input->name);
            inputParams.push_back(param);
            param->addObserver(this, &Isf::onInputParamChanged);
        }
    }
    // Shader time starts again from now at frame 0, and the buffers are marked for rebuilding.
    timeOrigin = lastTime = currentTimeSeconds();
    frameIndex = 0;
    rebuildBuffers = true;
    printLoadedLine();
}

// The compile ran once when the resource loaded, so a failure here is rare; either way it
// is reported like a failing processor.
bool Isf::makeProcessor() {
    try {
        // A failure is written to the console and reported to the device with flag 1, and the
        // processor is left empty.
        processor = std::make_shared<ShaderProcessor>(resource->shader->createShader());
        return true;
    } catch (const std::exception& failure) {
        const IsfError error{1, std::string("Error creating shader processor\n") + failure.what()};
        writeError(error.message);
        sendError(error);
    }
    processor.reset();
    return false;
}

void Isf::resetShaderState() {
    // The processor and resource are not touched here, because loadShader resets the processor
    // itself.
    targets.clear();
    metaData.reset();
    pendingEvents.clear();
    importImages.clear();
    importTextures.clear();
    sidechains.clear();
    clearInputs();
}

bool Isf::isOwnParam(const std::shared_ptr<DeviceParam>& param) const {
    // A parameter counts as own only when it is the same shared object the effect observes, not
    // merely one with the same name.
    for (const auto& [own, observer] : observed)
        if (own == param)
            return true;
    return false;
}

// An input named like one of the effect's own parameters shares it: the parameter stays on
// the device, only the input's observer goes.
void Isf::clearInputs() {
    std::vector<std::shared_ptr<DeviceParam>> removable;
    for (const auto& param : inputParams) {
        // Every input loses its observer, but only those that aren't own parameters are collected
        // for removal from the device.
        param->removeObserver(this, &Isf::onInputParamChanged);
        if (!isOwnParam(param))
            removable.push_back(param);
    }
    if (const auto boundDevice = getDevice())
        boundDevice->removeParams(removable);
    inputValues.clear();
    inputParams.clear();
    // The mappings return to their default values together with the inputs.
    mappings.fill({});
}

void Isf::sendInfo() {
    // isf_new opens the sequence, each listed input follows as its own isf_inputs message, and
    // "done" closes the list.
    sendToDevice("isf_new");
    sendToDevice("isf_path", shaderPath.toString());
    sendToDevice("isf_name", shaderName.toString());
    sendToDevice("isf_filtertype", IsfMetaData::typeToString(metaData->type));
    sendToDevice("isf_uses_time", usesUniform(Symbol("TIME")) ? 1 : 0);
    for (const auto& input : metaData->inputs)
        if (input->name.toString() != "inputImage")
            sendToDevice("isf_inputs", makeIsfInputInfo(input));
    sendToDevice("isf_inputs", std::string("done"));
    // A missing credit or description is sent as "-".
    sendToDevice("isf_credit", metaData->credit.value_or("-"));
    sendToDevice("isf_description", metaData->description.value_or("-"));
    sendToDevice("isf_categories", joinedCategories(metaData->categories));
}

void Isf::sendError(const IsfError& error) {
    writeError(error.message);
    // The device receives the flag as 0 or 1 together with the message, and the console receives
    // the message as well.
    sendToDevice("isf_error", std::vector<OscOutValue>{error.flag != 0 ? 1 : 0, error.message});
}

void Isf::printLoadedLine() const {
    // This line goes to standard output rather than to the Console.
    std::cout << "Loaded ISF " << IsfMetaData::typeToString(metaData->type) << " " << shaderName.toString()
              << ": " << metaData->inputs.size() << " inputs, " << metaData->passes.size()
              << " passes, ISF version " << metaData->version << std::endl;
}
