#pragma once

#include "foundation/util/Symbol.h"

#include <glm/vec2.hpp>
#include <nlohmann/json.hpp>

#include <optional>
#include <string>

// One render pass of an ISF shader: where it draws and at what size.
class IsfPass {
  public:
    IsfPass() = default;
    // Reads TARGET, PERSISTENT, WIDTH, HEIGHT and FLOAT; refuses size formulas naming anything
    // but $WIDTH and $HEIGHT and formulas that do not compile (tried at 10 by 10).
    explicit IsfPass(const nlohmann::json& item);

    // The size of a pass from its formulas at the given render size, unrounded; throws
    // std::runtime_error when a formula does not compile.
    static glm::vec2 evaluateSize(const std::string& widthExpression, const std::string& heightExpression,
                                  glm::vec2 renderSize);

    quenlark::foundation::Symbol target{""};
    bool persistent = false;
    std::optional<std::string> width;
    std::optional<std::string> height;
    bool isFloat = false;
};
