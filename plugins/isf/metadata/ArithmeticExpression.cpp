/*
 * Evaluates an arithmetic text by recursive descent, computing the value while it parses instead
 * of building a tree. evaluateArithmetic builds a Parser over the text and the caller's extra
 * two-argument functions, and parseWhole walks sum, product, power, signed and atom, each level
 * calling the next one down for its operands. Every rejection is thrown as SyntaxError and turned
 * into an empty optional at the top, so a failed parse never yields a partial value. A name is
 * tried as a constant, then as a one-argument function, then in the caller's table, then among the
 * built-in two-argument functions.
 */
#include "plugins/isf/metadata/ArithmeticExpression.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

namespace {

// Bounds how many parentheses, unary signs and call arguments may be open at once. Chains such as
// "1+1+1" are handled by loops and do not count.
constexpr int maximumNesting = 200;
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();

// Negative or NaN input gives NaN, and anything above 170 gives infinity because 171! no longer
// fits a double. A fraction is truncated by the loop bound, so fac(4.7) multiplies 2, 3 and 4 to
// give 24.
double factorial(double a) {
    if (a < 0.0 || std::isnan(a))
        return notANumber;
    if (a > 170.0)
        return std::numeric_limits<double>::infinity();
    double result = 1.0;
    for (unsigned i = 2; i <= static_cast<unsigned>(a); ++i)
        result *= i;
    return result;
}

// Counted with logarithms of the gamma function so that huge arguments cost nothing.
double permutations(double n, double r) {
    // Both arguments are floored after the range check, so npr(2.7, 2.5) is npr(2, 2) = 2, while
    // npr(2.5, 2.7) fails the n < r test and is NaN. Example: npr(5, 2) is exp(ln 120 - ln 6) =
    // 20, and the round removes the error of the logarithms.
    if (n < 0.0 || r < 0.0 || n < r || std::isnan(n) || std::isnan(r))
        return notANumber;
    const double whole = std::floor(n), chosen = std::floor(r);
    return std::round(std::exp(std::lgamma(whole + 1.0) - std::lgamma(whole - chosen + 1.0)));
}

// n! / (r! (n-r)!) in logarithms, so ncr(5, 2) is 120 / (2 * 6) = 10. It floors and rejects its
// arguments exactly as permutations does.
double combinations(double n, double r) {
    if (n < 0.0 || r < 0.0 || n < r || std::isnan(n) || std::isnan(r))
        return notANumber;
    const double whole = std::floor(n), chosen = std::floor(r);
    return std::round(
        std::exp(std::lgamma(whole + 1.0) - std::lgamma(chosen + 1.0) - std::lgamma(whole - chosen + 1.0)));
}

using UnaryFunction = double (*)(double);

// Built once on first use. The transparent std::less<> lets find take the string_view name without
// building a string. "log" and "log10" are both base 10, and "ln" is the natural logarithm.
const std::map<std::string, UnaryFunction, std::less<>>& unaryFunctions() {
    static const std::map<std::string, UnaryFunction, std::less<>> functions{
        {"abs", [](double a) { return std::fabs(a); }},
        {"acos", [](double a) { return std::acos(a); }},
        {"asin", [](double a) { return std::asin(a); }},
        {"atan", [](double a) { return std::atan(a); }},
        {"ceil", [](double a) { return std::ceil(a); }},
        {"cos", [](double a) { return std::cos(a); }},
        {"cosh", [](double a) { return std::cosh(a); }},
        {"exp", [](double a) { return std::exp(a); }},
        {"fac", factorial},
        {"floor", [](double a) { return std::floor(a); }},
        {"ln", [](double a) { return std::log(a); }},
        {"log", [](double a) { return std::log10(a); }},
        {"log10", [](double a) { return std::log10(a); }},
        {"sin", [](double a) { return std::sin(a); }},
        {"sinh", [](double a) { return std::sinh(a); }},
        {"sqrt", [](double a) { return std::sqrt(a); }},
        {"tan", [](double a) { return std::tan(a); }},
        {"tanh", [](double a) { return std::tanh(a); }},
    };
    return functions;
}

// Looked up only after the caller's table, so a caller's "pow" replaces this one.
const BinaryFunctions& builtInBinaryFunctions() {
    static const BinaryFunctions functions{
        {"atan2", [](double a, double b) { return std::atan2(a, b); }},
        {"ncr", combinations},
        {"npr", permutations},
        {"pow", [](double a, double b) { return std::pow(a, b); }},
    };
    return functions;
}

// Carries no data. It is thrown for every kind of rejection and caught only in evaluateArithmetic.
struct SyntaxError {};

// Recursive descent over the text; every rule consumes what it reads and throws SyntaxError
// at the first thing it cannot read.
class Parser {
  public:
    // Keeps only references. The text and the extra table must outlive the parser, which holds
    // because evaluateArithmetic uses it within a single call.
    Parser(std::string_view source, const BinaryFunctions& extra) : text(source), extraFunctions(extra) {}

    // Trailing text after a complete sum is an error rather than being ignored, so "1 2" and "3)"
    // both fail.
    double parseWhole() {
        const double value = parseSum();
        skipSpaces();
        if (position != text.size())
            throw SyntaxError{};
        return value;
    }

  private:
    std::string_view text;
    const BinaryFunctions& extraFunctions;
    // Index of the next unread character. Each rule advances it past what it consumed.
    std::size_t position = 0;
    // Number of nested rules now open, checked against maximumNesting.
    int depth = 0;

    // The unsigned char cast keeps bytes above 127 from reaching isspace as negative values, which
    // would be undefined.
    void skipSpaces() {
        while (position < text.size() && std::isspace(static_cast<unsigned char>(text[position])))
            ++position;
    }

    // Skips spaces first, which is what allows whitespace before any operator or bracket. The
    // character is consumed only when it matches.
    bool accept(char wanted) {
        skipSpaces();
        if (position < text.size() && text[position] == wanted) {
            ++position;
            return true;
        }
        return false;
    }

    void expect(char wanted) {
        if (!accept(wanted))
            throw SyntaxError{};
    }

    // The loop makes + and - left-associative, so "8-3-2" is (8-3)-2 = 3.
    double parseSum() {
        double value = parseProduct();
        for (;;) {
            if (accept('+'))
                value += parseProduct();
            else if (accept('-'))
                value -= parseProduct();
            else
                return value;
        }
    }

    // Left-associative like sums. % is fmod, which keeps the dividend's sign, so 7 % 3 is 1 and -7
    // % 3 is -1. Division by zero follows IEEE arithmetic, so 1/0 gives infinity.
    double parseProduct() {
        double value = parsePower();
        for (;;) {
            if (accept('*'))
                value *= parsePower();
            else if (accept('/'))
                value /= parsePower();
            else if (accept('%'))
                value = std::fmod(value, parsePower());
            else
                return value;
        }
    }

    // Evaluated left to right, so "2^3^2" is (2^3)^2 = 64. Each operand is read by parseSigned, so
    // "2^-1" is 0.5 and "-2^2" is (-2)^2 = 4.
    double parsePower() {
        double value = parseSigned();
        while (accept('^'))
            value = std::pow(value, parseSigned());
        return value;
    }

    // Each sign recurses through nested, so "--5" is 5 and a long run of signs reaches the nesting
    // limit.
    double parseSigned() {
        if (accept('-'))
            return -nested([this] { return parseSigned(); });
        if (accept('+'))
            return nested([this] { return parseSigned(); });
        return parseAtom();
    }

    // Counts depth around one recursive rule. A throw inside it leaves depth raised, which has no
    // effect because the parse ends there.
    template <typename Rule>
    double nested(Rule rule) {
        if (++depth > maximumNesting)
            throw SyntaxError{};
        const double value = rule();
        --depth;
        return value;
    }

    // The first character picks the rule: '(' opens a group, a digit or '.' starts a number, and a
    // letter starts a name. Anything else, including the end of the text, is an error.
    double parseAtom() {
        skipSpaces();
        if (position >= text.size())
            throw SyntaxError{};
        const char next = text[position];
        if (next == '(') {
            ++position;
            const double value = nested([this] { return parseSum(); });
            expect(')');
            return value;
        }
        if (std::isdigit(static_cast<unsigned char>(next)) || next == '.')
            return parseNumber();
        if (std::isalpha(static_cast<unsigned char>(next)))
            return parseName();
        throw SyntaxError{};
    }

    // Finds the longest number-shaped span itself: digits, an optional point, more digits, and an
    // exponent only when a digit follows the e (after an optional sign). So "2e3" is 2000, while
    // "2e" reads 2 and leaves "e" to fail as trailing text. from_chars must then consume exactly
    // that span, which rejects a lone ".". A value too large for a double, such as 1e999, becomes
    // infinity.
    double parseNumber() {
        const std::size_t start = position;
        while (position < text.size() && std::isdigit(static_cast<unsigned char>(text[position])))
            ++position;
        if (position < text.size() && text[position] == '.')
            ++position;
        while (position < text.size() && std::isdigit(static_cast<unsigned char>(text[position])))
            ++position;
        if (position < text.size() && (text[position] == 'e' || text[position] == 'E')) {
            std::size_t exponent = position + 1;
            if (exponent < text.size() && (text[exponent] == '+' || text[exponent] == '-'))
                ++exponent;
            if (exponent < text.size() && std::isdigit(static_cast<unsigned char>(text[exponent]))) {
                position = exponent;
                while (position < text.size() && std::isdigit(static_cast<unsigned char>(text[position])))
                    ++position;
            }
        }
        double value = 0.0;
        const auto [end, error] = std::from_chars(text.data() + start, text.data() + position, value);
        if (error == std::errc::result_out_of_range)
            return std::numeric_limits<double>::infinity();
        if (error != std::errc() || end != text.data() + position)
            throw SyntaxError{};
        return value;
    }

    // Letters, digits and underscores. parseAtom has already checked that the first character is a
    // letter.
    std::string_view parseIdentifier() {
        const std::size_t start = position;
        while (position < text.size() &&
               (std::isalnum(static_cast<unsigned char>(text[position])) || text[position] == '_'))
            ++position;
        return text.substr(start, position - start);
    }

    // The '(' must follow the name, with spaces allowed between them. "f()" yields no arguments,
    // and the count check in parseName then rejects it. Each argument is a full sum read under
    // nested.
    std::vector<double> parseArguments() {
        expect('(');
        std::vector<double> arguments;
        if (accept(')'))
            return arguments;
        do
            arguments.push_back(nested([this] { return parseSum(); }));
        while (accept(','));
        expect(')');
        return arguments;
    }

    // The constants are tested first, so no table entry can replace "pi" or "e". One-argument
    // names come next and win over a caller's two-argument function of the same name.
    double parseName() {
        const std::string_view name = parseIdentifier();
        if (name == "pi")
            return std::numbers::pi;
        if (name == "e")
            return std::numbers::e;
        if (const auto unary = unaryFunctions().find(name); unary != unaryFunctions().end()) {
            const auto arguments = parseArguments();
            // A name that is found but called with the wrong number of arguments fails at once,
            // e.g. "sqrt(1, 2)".
            if (arguments.size() != 1)
                throw SyntaxError{};
            return unary->second(arguments[0]);
        }
        // The caller's table comes before the built-ins. A wrong argument count in the first table
        // that has the name fails instead of trying the next table, e.g. "pow(2)".
        const BinaryFunctions* tables[] = {&extraFunctions, &builtInBinaryFunctions()};
        for (const BinaryFunctions* table : tables) {
            if (const auto binary = table->find(name); binary != table->end()) {
                const auto arguments = parseArguments();
                if (arguments.size() != 2)
                    throw SyntaxError{};
                return binary->second(arguments[0], arguments[1]);
            }
        }
        throw SyntaxError{};
    }
};

} // namespace

// Only SyntaxError becomes nullopt. A NaN or infinite result is returned as an ordinary value.
std::optional<double> evaluateArithmetic(std::string_view text, const BinaryFunctions& extraFunctions) {
    try {
        return Parser(text, extraFunctions).parseWhole();
    } catch (const SyntaxError&) {
        return std::nullopt;
    }
}
