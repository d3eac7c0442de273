/*
 * Checks IsfPass, built from one JSON pass item: how its fields are converted, which WIDTH and
 * HEIGHT formulas it accepts, and how evaluateSize computes a pass size at a given render size.
 * Apart from the arithmetic grammar, a formula may use only $WIDTH and $HEIGHT. Anything else
 * throws in the constructor, before any size is ever evaluated.
 */
#include "plugins/isf/metadata/IsfPass.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using nlohmann::json;

namespace {

std::string passErrorOf(const std::string& item) {
    try {
        IsfPass pass(json::parse(item));
        return "";
    } catch (const std::exception& error) {
        return error.what();
    }
}

} // namespace

// A numeric WIDTH is stored as its text "512", and a PERSISTENT of 1 reads as true. Keys are found
// in lower case too, and a scalar item gives a pass with no target and no width rather than an
// error.
TEST(IsfPass, FieldsAndTheirConversions) {
    const IsfPass pass(json::parse(R"j({"TARGET": "buf", "PERSISTENT": 1, "FLOAT": true, "WIDTH": 512,
                                       "HEIGHT": "floor($HEIGHT/2.0)"})j"));
    EXPECT_EQ(pass.target.toString(), "buf");
    EXPECT_TRUE(pass.persistent);
    EXPECT_TRUE(pass.isFloat);
    EXPECT_EQ(pass.width, "512");
    EXPECT_EQ(pass.height, "floor($HEIGHT/2.0)");

    EXPECT_FALSE(IsfPass(json::parse(R"j({"PERSISTENT": 2})j")).persistent);
    EXPECT_TRUE(IsfPass(json::parse(R"j({"persistent": true})j")).persistent);
    const IsfPass scalar(json::parse("3"));
    EXPECT_EQ(scalar.target.toString(), "");
    EXPECT_FALSE(scalar.width.has_value());
}

// Variable names are matched whole and case-sensitively, so $width and $WIDTH2 are refused, and
// the message quotes the offending name. A formula that uses only allowed names must still parse.
// Division by zero is accepted because it still yields a value.
TEST(IsfPass, FormulaErrors) {
    const std::string refused = "Lumatrope doesn't support passes with formulas containing any parameters "
                                "other than $WIDTH and $HEIGHT: '";
    const struct {
        const char* item;
        std::string error;
    } cases[] = {
        {R"j({"WIDTH": "max($WIDTH, 64)", "HEIGHT": "$HEIGHT * 1.5 + $WIDTH"})j", ""},
        {R"j({"WIDTH": "$width"})j", refused + "$width' isn't allowed."},
        {R"j({"WIDTH": "$WIDTH2"})j", refused + "$WIDTH2' isn't allowed."},
        {R"j({"HEIGHT": "$HEIGHT / $SIZE"})j", refused + "$SIZE' isn't allowed."},
        {R"j({"WIDTH": "$blurAmount * 2"})j", refused + "$blurAmount' isn't allowed."},
        {R"j({"WIDTH": "$WIDTH /"})j", "IsfPass: Can't compile width formula"},
        {R"j({"HEIGHT": "sqrt("})j", "IsfPass: Can't compile height formula"},
        {R"j({"WIDTH": "$", "HEIGHT": "$HEIGHT"})j", "IsfPass: Can't compile width formula"},
        {R"j({"WIDTH": "$WIDTH/0", "HEIGHT": "0/0"})j", ""},
        {R"j({"PERSISTENT": "true"})j",
         "[json.exception.type_error.302] type must be boolean, but is string"},
        {R"j({"TARGET": [1]})j", "[json.exception.type_error.302] type must be string, but is array"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(passErrorOf(c.item), c.error) << c.item;
}

// $WIDTH and $HEIGHT take the render size's x and y. For example, $WIDTH/2 at 1920 gives 960 and
// $HEIGHT*1.5 at 1080 gives 1620. NaN passes through, while a formula that does not parse throws
// runtime_error.
TEST(IsfPass, SizesAreEvaluatedAtTheRenderSize) {
    EXPECT_EQ(IsfPass::evaluateSize("$WIDTH/2", "$HEIGHT*1.5", {1920.0f, 1080.0f}),
              glm::vec2(960.0f, 1620.0f));
    EXPECT_EQ(IsfPass::evaluateSize("$WIDTH/3", "max($HEIGHT, 64)", {10.0f, 10.0f}),
              glm::vec2(10.0f / 3.0f, 64.0f));
    EXPECT_EQ(IsfPass::evaluateSize("$HEIGHT", "$WIDTH", {1.5f, 7.0f}), glm::vec2(7.0f, 1.5f));
    EXPECT_TRUE(std::isnan(IsfPass::evaluateSize("0/0", "1", {4.0f, 4.0f}).x));
    EXPECT_THROW(IsfPass::evaluateSize("1", "pi(", {4.0f, 4.0f}), std::runtime_error);
}
