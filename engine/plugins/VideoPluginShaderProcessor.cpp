/*
 * Wraps a ShaderProcessor and records the parameter observers it installs, keyed by parameter, so
 * the destructor can remove each one. bind attaches a write callback as an observer, and
 * uniformNameFor derives the default uniform name.
 */
#include "engine/plugins/VideoPluginShaderProcessor.h"

#include <cctype>

using quenlark::foundation::Observable;
using quenlark::foundation::ObservableEvent;
using quenlark::foundation::Symbol;

VideoPluginShaderProcessor::VideoPluginShaderProcessor(const std::string& vertexName,
                                                       const std::string& fragmentName)
    : processor(vertexName, fragmentName) {}

VideoPluginShaderProcessor::~VideoPluginShaderProcessor() {
    // Removing every recorded id stops callbacks that capture this object from running after it is
    // destroyed.
    for (const auto& [parameter, ids] : bindings) {
        for (const auto id : ids)
            parameter->removeObserver(id);
    }
}

Symbol VideoPluginShaderProcessor::uniformNameFor(const quenlark::foundation::live::DeviceParam& parameter) {
    std::string name = parameter.getName().toString();
    // An empty parameter name yields just "u".
    if (!name.empty())
        name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
    return Symbol("u" + name);
}

void VideoPluginShaderProcessor::bind(const ParamPointer& parameter, std::function<void()> write) {
    const auto id =
        parameter->addObserver([write = std::move(write)](Observable*, ObservableEvent) { write(); });
    // Ids are appended, so binding one parameter twice keeps both observers and later removes
    // both.
    bindings[parameter].push_back(id);
}
