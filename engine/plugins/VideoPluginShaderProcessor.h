#pragma once

#include "engine/plugins/ParamConversion.h"
#include "foundation/live/model/DeviceParam.h"
#include "foundation/util/Symbol.h"
#include "render/ShaderProcessor.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

// A plug-in's full-screen pass whose uniforms follow device parameters: each bound
// parameter writes its value to its uniform when bound and on every change, staged for
// the next draw. Its listeners live exactly as long as it does; they point at it, so it
// is neither copied nor moved.
//
// The built-in shaders expect a plug-in to bind its input image with setInputTexture
// ("tex0") and its pixel size to the ivec2 "vuTexDim0" on "pass2.vert", or to "texdim"
// when a shader for "pass.vert" declares it; other uniforms are set before each draw,
// which clears the target first.
class VideoPluginShaderProcessor {
  public:
    using ParamPointer = std::shared_ptr<quenlark::foundation::live::DeviceParam>;
    template <typename T>
    using Transform = std::function<T(T)>;

    // From two files of the shader library; a shader that cannot be built gives a pass
    // that draws nothing (the error is on the console).
    VideoPluginShaderProcessor(const std::string& vertexName, const std::string& fragmentName);
    ~VideoPluginShaderProcessor();

    VideoPluginShaderProcessor(const VideoPluginShaderProcessor&) = delete;
    VideoPluginShaderProcessor& operator=(const VideoPluginShaderProcessor&) = delete;

    // Binds the parameter to the uniform named "u" and the parameter's name with its first
    // letter upper-cased ("dryWet" drives "uDryWet"). A transform, when given, maps each
    // value before it is written.
    template <ParamValue T>
    void addParamWithUniform(const ParamPointer& parameter, Transform<T> transform = {}) {
        addParamWithUniform<T>(uniformNameFor(*parameter), parameter, std::move(transform));
    }

    // Binds the parameter to the named uniform. A uniform the shader lacks is logged and
    // skipped; the binding stays and tries again on the next change.
    template <ParamValue T>
    void addParamWithUniform(quenlark::foundation::Symbol uniformName, const ParamPointer& parameter,
                             Transform<T> transform = {}) {
        auto* source = parameter.get();
        bind(parameter, [this, uniformName, source, transform = std::move(transform)] {
            const T value = paramAs<T>(*source);
            processor.setUniform(uniformName, transform ? transform(value) : value);
        });
    }

    // The pass itself, for the plug-in's own uniforms, textures and draws.
    quenlark::lumatrope::ShaderProcessor& getProcessor() { return processor; }

    // "u" followed by the parameter's name with its first character upper-cased.
    static quenlark::foundation::Symbol
    uniformNameFor(const quenlark::foundation::live::DeviceParam& parameter);

  private:
    // Attaches the write as the parameter's observer, which runs it at once.
    void bind(const ParamPointer& parameter, std::function<void()> write);

    quenlark::lumatrope::ShaderProcessor processor;
    std::unordered_map<ParamPointer, std::vector<std::uint64_t>> bindings;
};
