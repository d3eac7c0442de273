#pragma once

#include "plugins/isf/metadata/IsfInput.h"
#include "plugins/isf/metadata/IsfPass.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

// What an ISF shader is, judged from its inputs.
enum class IsfType { Filter = 0, Transition = 1, Generator = 2 };

// An image the shader loads from a file next to it: its sampler name and the PATH as written.
class IsfImageImport {
  public:
    IsfImageImport(const std::string& key, const nlohmann::json& value);
    quenlark::foundation::Symbol name;
    quenlark::foundation::Symbol path;
};

// The JSON header of an ISF file, read once and never changed.
class IsfMetaData {
  public:
    // Parses the header text; throws the JSON library's errors or std::runtime_error /
    // std::invalid_argument with the reason.
    IsfMetaData(const std::string& headerText, int isfVersion);

    static std::shared_ptr<IsfInput> createInput(const std::string& typeText, const nlohmann::json& item);
    static IsfType typeFromInputs(const std::vector<std::shared_ptr<IsfInput>>& inputs);
    static std::string typeToString(IsfType type);

    int version = 2;
    IsfType type = IsfType::Generator;
    std::optional<std::string> credit;
    std::optional<std::string> description;
    std::vector<std::string> categories;
    std::vector<std::shared_ptr<IsfInput>> inputs;
    std::vector<std::shared_ptr<IsfImageImport>> imports;
    std::vector<IsfPass> passes;
};
