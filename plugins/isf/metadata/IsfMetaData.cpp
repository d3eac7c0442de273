/*
 * Parses an ISF JSON header into IsfMetaData. The constructor reads credit, description and
 * categories, then requires an INPUTS member found case-insensitively and creates one input object
 * for each item that has a TYPE. It reads IMPORTED and PASSES with exact-case lookups and finally
 * classifies the shader by the names of its inputs. Errors from json::parse and from the input
 * constructors propagate as exceptions, so no half-built object is returned.
 */
#include "plugins/isf/metadata/IsfMetaData.h"

#include "plugins/isf/metadata/IsfJson.h"

#include <algorithm>
#include <stdexcept>

using nlohmann::json;

// The message mimics the library's own operator[] error (id 305). PATH is matched in exact case,
// and get<std::string> throws if it is not a string.
IsfImageImport::IsfImageImport(const std::string& key, const json& value) : name(key) {
    if (!value.is_object())
        throw json::type_error::create(
            305, std::string("cannot use operator[] with a string argument with ") + value.type_name(),
            &value);
    const auto pathMember = value.find("PATH");
    if (pathMember == value.end())
        throw std::runtime_error("IMPORTED image '" + key + "' has no PATH");
    path = quenlark::foundation::Symbol(pathMember->get<std::string>());
}

IsfMetaData::IsfMetaData(const std::string& headerText, int isfVersion) {
    // Throws the library's parse error on malformed text.
    const json header = json::parse(headerText);
    credit = getOptional<std::string>(header, "CREDIT");
    description = getOptional<std::string>(header, "DESCRIPTION");
    readIfPresent(header, "CATEGORIES", categories);

    const json* inputItems = findKeyCaseInsensitive(header, "INPUTS");
    if (!inputItems)
        throw std::runtime_error("ISF metadata does not contain INPUTS info");
    // Items without a TYPE are skipped silently. A TYPE that names no supported kind throws from
    // createInput.
    for (const json& item : *inputItems)
        if (const auto typeText = getOptional<std::string>(item, "TYPE"))
            inputs.push_back(createInput(*typeText, item));

    // Each key of the IMPORTED object becomes an import's name, and its value must be an object
    // with a PATH.
    if (const auto imported = header.find("IMPORTED"); imported != header.end())
        for (const auto& entry : imported->items())
            imports.push_back(std::make_shared<IsfImageImport>(entry.key(), entry.value()));

    // An absent PASSES gives a single default pass, while an empty PASSES array gives no passes at
    // all.
    if (const auto passItems = header.find("PASSES"); passItems != header.end()) {
        for (const json& item : *passItems)
            passes.emplace_back(item);
    } else {
        passes.emplace_back();
    }

    version = isfVersion;
    // Uses the inputs just built, so this must stay after the INPUTS loop.
    type = typeFromInputs(inputs);
}

// Audio kinds get their own message, separate from texts that name no kind at all.
std::shared_ptr<IsfInput> IsfMetaData::createInput(const std::string& typeText, const json& item) {
    switch (IsfInput::typeFromString(typeText)) {
    case IsfInputType::Float:
        return std::make_shared<IsfInputFloat>(item);
    case IsfInputType::Image:
        return std::make_shared<IsfInputImage>(item);
    case IsfInputType::Bool:
        return std::make_shared<IsfInputBool>(item);
    case IsfInputType::Event:
        return std::make_shared<IsfInputEvent>(item);
    case IsfInputType::Long:
        return std::make_shared<IsfInputLong>(item);
    case IsfInputType::Color:
        return std::make_shared<IsfInputColor>(item);
    case IsfInputType::Point2D:
        return std::make_shared<IsfInputPoint2D>(item);
    case IsfInputType::Audio:
    case IsfInputType::AudioFFT:
        throw std::runtime_error("Lumatrope does not support ISF input type '" + typeText + "'");
    default:
        throw std::runtime_error("Unknown ISF input type '" + typeText + "'");
    }
}

// Names are compared in exact case. Filter is tested first, so an image input named "inputImage"
// makes a filter even when all three transition inputs exist. Transition needs startImage,
// endImage and progress together, and anything else is a generator.
IsfType IsfMetaData::typeFromInputs(const std::vector<std::shared_ptr<IsfInput>>& inputs) {
    const auto has = [&inputs](IsfInputType kind, const char* name) {
        return std::any_of(inputs.begin(), inputs.end(), [&](const auto& input) {
            return input->type == kind && input->name.toString() == name;
        });
    };
    if (has(IsfInputType::Image, "inputImage"))
        return IsfType::Filter;
    if (has(IsfInputType::Image, "startImage") && has(IsfInputType::Image, "endImage") &&
        has(IsfInputType::Float, "progress"))
        return IsfType::Transition;
    return IsfType::Generator;
}

std::string IsfMetaData::typeToString(IsfType type) {
    switch (type) {
    case IsfType::Filter:
        return "filter";
    case IsfType::Transition:
        return "transition";
    case IsfType::Generator:
        return "generator";
    }
    // Reached only for a value outside the three enumerators.
    return "unknown";
}
