#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

// A small arithmetic evaluator for size formulas. It reads decimal numbers, the operators
// + - * / ^ % (left-associative; unary signs bind tighter than ^; % is the floating remainder),
// parentheses, calls with comma-separated arguments, the constants pi and e, and the usual
// functions (abs, acos, asin, atan, atan2, ceil, cos, cosh, exp, fac, floor, ln, log (base 10),
// log10, ncr, npr, pow, sin, sinh, sqrt, tan, tanh). Callers may add two-argument functions.
using BinaryFunctions = std::map<std::string, std::function<double(double, double)>, std::less<>>;

// The value of the expression, or nothing when the text is not such an expression (a syntax
// error, an unknown name, a call with the wrong number of arguments, nesting that is too deep).
// A well-formed expression may still evaluate to infinity or not-a-number.
std::optional<double> evaluateArithmetic(std::string_view text, const BinaryFunctions& extraFunctions = {});
