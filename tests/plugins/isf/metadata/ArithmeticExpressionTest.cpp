/*
 * Checks evaluateArithmetic, which turns a text into an optional double. The cases cover
 * precedence and associativity, named constants, one- and two-argument functions, and extra
 * two-argument functions passed in by the caller. They also check that infinity and NaN come back
 * as values, and that very deep or very long inputs end quickly. An empty optional means the text
 * was refused; nothing here catches exceptions, so a throw would fail the test.
 */
#include "plugins/isf/metadata/ArithmeticExpression.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

// Each row pairs a text with its value, and several rows pin rules that differ from common habit.
// For example, 2^3^2 is (2^3)^2 = 8^2 = 64 rather than 2^9 = 512, and -2^2 is (-2)^2 = 4.
TEST(ArithmeticExpression, EvaluatesTheGrammar) {
    const struct {
        const char* text;
        double expected;
    } cases[] = {
        {"1+2*3", 7.0},
        {"(1+2)*3", 9.0},
        {"  12.5 / 2 ", 6.25},
        {".5+1.", 1.5},
        {"1e3", 1000.0},
        {"2.5E-1", 0.25},
        {"2^3^2", 64.0}, // left-associative
        {"-2^2", 4.0},   // the sign binds tighter than ^
        {"2*-3", -6.0},
        {"--3", 3.0},
        {"+4", 4.0},
        {"7%3", 1.0},
        {"-7%3", -1.0}, // floating remainder keeps the dividend's sign
        {"10-4-3", 3.0},
        {"pi", std::numbers::pi},
        {"e", std::numbers::e},
        {"abs(-3)", 3.0},
        {"floor(2.7)+ceil(2.2)", 5.0},
        {"sqrt(16)", 4.0},
        {"log(1000)", 3.0},
        {"log10(100)", 2.0},
        {"ln(e)", 1.0},
        {"exp(0)", 1.0},
        {"pow(2, 10)", 1024.0},
        {"atan2(1, 1)", std::numbers::pi / 4},
        {"fac(5)", 120.0},
        {"ncr(5, 2)", 10.0},
        {"npr(5, 2)", 20.0},
        {"sin(0)+cos(0)+tan(0)+sinh(0)+cosh(0)+tanh(0)+asin(0)+acos(1)+atan(0)", 2.0},
        {"1920.000000/2", 960.0},
    };
    for (const auto& c : cases) {
        const auto value = evaluateArithmetic(c.text);
        // ASSERT leaves the whole test at the first refused text, so the dereference below never
        // reads an empty optional. The 1e-9 tolerance absorbs rounding in cases such as atan2(1,
        // 1) against pi / 4.
        ASSERT_TRUE(value.has_value()) << c.text;
        EXPECT_NEAR(*value, c.expected, 1e-9) << c.text;
    }
}

// Refusals cover a dangling operator, unbalanced brackets, two adjacent numbers, unknown names
// including $-prefixed ones, wrong argument counts and a comma outside a call. Names are case
// sensitive, so PI fails although pi is a constant, and min fails unless the caller supplies it.
TEST(ArithmeticExpression, RefusesWhatIsNotAnExpression) {
    for (const char* text : {"", " ", "1+", "*2", "(1", "1)", "1 2", "foo", "$WIDTH", "sin", "sin()",
                             "sin(1, 2)", "pow(2)", "min(1, 2)", "2..5", "1,2", "PI", "sqrt(4"}) {
        EXPECT_FALSE(evaluateArithmetic(text).has_value()) << text;
    }
}

TEST(ArithmeticExpression, UsesTheCallersExtraFunctions) {
    // BinaryFunctions maps a name to a two-argument function. With min registered, min(3, 4) + 1
    // gives 3 + 1 = 4, while a one-argument call to it is still refused.
    const BinaryFunctions extra{{"min", [](double a, double b) { return b < a ? b : a; }}};
    EXPECT_EQ(evaluateArithmetic("min(3, 4) + 1", extra), 4.0);
    EXPECT_FALSE(evaluateArithmetic("min(3)", extra).has_value());
}

// Results that overflow or are undefined still come back as values. For example, 1/0 is infinity
// and 0/0 is NaN, fac(-1) is NaN and fac(1e300) is infinity, so callers must check the number
// itself, not only whether it is present.
TEST(ArithmeticExpression, DivisionByZeroAndHugeArgumentsStillGiveValues) {
    EXPECT_TRUE(std::isinf(*evaluateArithmetic("1/0")));
    EXPECT_TRUE(std::isnan(*evaluateArithmetic("0/0")));
    EXPECT_TRUE(std::isinf(*evaluateArithmetic("fac(1e300)")));
    EXPECT_TRUE(std::isnan(*evaluateArithmetic("fac(-1)")));
    EXPECT_TRUE(std::isinf(*evaluateArithmetic("ncr(1e300, 5e299)")));
    EXPECT_TRUE(std::isinf(*evaluateArithmetic("1e999")));
}

// Texts nested 100,000 deep, in brackets or in signs, are refused. A flat sum of 100,001 ones is
// still evaluated, so it is depth that is refused, not length.
TEST(ArithmeticExpression, HostileTextsEndQuicklyWithoutAValue) {
    EXPECT_FALSE(evaluateArithmetic(std::string(100000, '(') + "1" + std::string(100000, ')')).has_value());
    EXPECT_FALSE(evaluateArithmetic(std::string(100000, '-') + "1").has_value());
    std::string longSum = "1";
    for (int i = 0; i < 100000; ++i)
        longSum += "+1";
    EXPECT_EQ(evaluateArithmetic(longSum), 100001.0);
}
