/*
 * Reads one pass entry of an ISF header and checks its size formulas. The constructor takes the
 * optional fields, refuses any "$" variable other than $WIDTH and $HEIGHT, then compiles both
 * formulas once at 10 by 10 so that a bad formula fails while the header is read. evaluateSize
 * takes the same path at a real render size: it writes the size in as decimal text and hands the
 * formula to evaluateArithmetic, with min and max as its two-argument functions.
 */
#include "plugins/isf/metadata/IsfPass.h"

#include "plugins/isf/metadata/ArithmeticExpression.h"
#include "plugins/isf/metadata/IsfJson.h"
#include "plugins/isf/metadata/IsfText.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <limits>
#include <stdexcept>

namespace {

bool isWordCharacter(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// Every "$" followed by word characters must be "$WIDTH" or "$HEIGHT".
void checkVariables(const std::string& expression) {
    // Each "$" is checked in turn. A "$" followed by no word character, as in "$ " or a trailing
    // "$", is skipped, while "$WIDTHX" is read whole and refused.
    for (std::size_t dollar = expression.find('$'); dollar != std::string::npos;
         dollar = expression.find('$', dollar + 1)) {
        std::size_t end = dollar + 1;
        while (end < expression.size() && isWordCharacter(expression[end]))
            ++end;
        if (end == dollar + 1)
            continue;
        const std::string variable = expression.substr(dollar, end - dollar);
        if (variable != "$WIDTH" && variable != "$HEIGHT")
            throw std::invalid_argument("Lumatrope doesn't support passes with formulas containing any "
                                        "parameters other than $WIDTH and $HEIGHT: '" +
                                        variable + "' isn't allowed.");
    }
}

std::string formatted(float value) {
    char text[64];
    // "%f" writes six decimals, so a width of 10 becomes "10.000000".
    std::snprintf(text, sizeof text, "%f", static_cast<double>(value));
    return text;
}

std::optional<double> evaluateFormula(const std::string& expression, glm::vec2 renderSize) {
    static const BinaryFunctions minMax{
        {"min", [](double a, double b) { return b < a ? b : a; }},
        {"max", [](double a, double b) { return b > a ? b : a; }},
    };
    // For "max($WIDTH/2, 1)" at 10 by 10, the text handed on is "max(10.000000/2, 1)".
    const std::string substituted = replaceAll(replaceAll(expression, "$WIDTH", formatted(renderSize.x)),
                                               "$HEIGHT", formatted(renderSize.y));
    return evaluateArithmetic(substituted, minMax);
}

} // namespace

IsfPass::IsfPass(const nlohmann::json& item) {
    if (const auto targetText = getOptional<std::string>(item, "TARGET"))
        target = quenlark::foundation::Symbol(*targetText);
    readIfPresent(item, "PERSISTENT", persistent);
    width = getOptional<std::string>(item, "WIDTH");
    height = getOptional<std::string>(item, "HEIGHT");
    // Variables are checked before compiling, so an unknown name is reported as such rather than
    // as a formula that does not compile.
    for (const auto& expression : {width, height})
        if (expression)
            checkVariables(*expression);
    // A missing WIDTH or HEIGHT stands for the full render size. The result is discarded: this
    // call only makes an uncompilable formula throw now.
    evaluateSize(width.value_or("$WIDTH"), height.value_or("$HEIGHT"), glm::vec2(10.0f, 10.0f));
    readIfPresent(item, "FLOAT", isFloat);
}

glm::vec2 IsfPass::evaluateSize(const std::string& widthExpression, const std::string& heightExpression,
                                glm::vec2 renderSize) {
    const auto widthValue = evaluateFormula(widthExpression, renderSize);
    const auto heightValue = evaluateFormula(heightExpression, renderSize);
    // An empty result from evaluateArithmetic is reported as a formula that does not compile.
    if (!widthValue)
        throw std::runtime_error("IsfPass: Can't compile width formula");
    if (!heightValue)
        throw std::runtime_error("IsfPass: Can't compile height formula");
    return {static_cast<float>(*widthValue), static_cast<float>(*heightValue)};
}
