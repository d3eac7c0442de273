#pragma once

#include "foundation/util/Symbol.h"

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>
#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

// The kinds of input an ISF header may declare; audio kinds are recognised but refused.
enum class IsfInputType { Unknown = 0, Float, Image, Bool, Event, Long, Color, Point2D, Audio, AudioFFT };

// One control a shader exposes, read from an item of its "INPUTS" list.
class IsfInput {
  public:
    virtual ~IsfInput() = default;
    // A one-line description, e.g. "FLOAT amount: 0 - 1 : 0.5".
    virtual std::string toString() const = 0;

    // The TYPE text matched without regard to case; Unknown when it names no kind.
    static IsfInputType typeFromString(const std::string& text);
    static std::string typeToString(IsfInputType type);
    // The GLSL type of the input's uniform.
    static std::string glslType(const IsfInput& input);

    quenlark::foundation::Symbol name;
    std::optional<std::string> label;
    IsfInputType type = IsfInputType::Unknown;

  protected:
    // Reads NAME (required, not empty) and LABEL.
    IsfInput(IsfInputType inputType, const nlohmann::json& item);
};

class IsfInputFloat : public IsfInput {
  public:
    explicit IsfInputFloat(const nlohmann::json& item);
    std::string toString() const override;
    float min = 0.0f;
    float max = 1.0f;
    float defaultValue = 0.5f;
};

class IsfInputImage : public IsfInput {
  public:
    explicit IsfInputImage(const nlohmann::json& item) : IsfInput(IsfInputType::Image, item) {}
    std::string toString() const override;
};

class IsfInputBool : public IsfInput {
  public:
    explicit IsfInputBool(const nlohmann::json& item);
    std::string toString() const override;
    bool defaultValue = false;
};

class IsfInputEvent : public IsfInput {
  public:
    explicit IsfInputEvent(const nlohmann::json& item) : IsfInput(IsfInputType::Event, item) {}
    std::string toString() const override;
};

// A choice among integer values, each with a label; both lists are required and match in length.
class IsfInputLong : public IsfInput {
  public:
    explicit IsfInputLong(const nlohmann::json& item);
    std::string toString() const override;
    int defaultValue = 0;
    std::vector<int> values;
    std::vector<std::string> labels;
};

class IsfInputColor : public IsfInput {
  public:
    explicit IsfInputColor(const nlohmann::json& item);
    std::string toString() const override;
    glm::vec4 min{0.0f};
    glm::vec4 max{1.0f};
    glm::vec4 defaultValue{0.5f};
};

class IsfInputPoint2D : public IsfInput {
  public:
    explicit IsfInputPoint2D(const nlohmann::json& item);
    std::string toString() const override;
    glm::vec2 min{0.0f};
    glm::vec2 max{1.0f};
    glm::vec2 defaultValue{0.0f};
};
