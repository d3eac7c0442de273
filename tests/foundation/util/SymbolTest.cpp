/*
 * Tests interned symbols. Equal text, whether from a _sym literal or a runtime string, gives equal
 * symbols with equal hashes. Comparison is case-sensitive and keeps embedded zero bytes. A default
 * symbol is null and differs from the empty text, though both print nothing. The last test interns
 * the same 500 texts on eight threads at once.
 */
#include "foundation/util/Symbol.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <thread>
#include <unordered_map>
#include <vector>

using quenlark::foundation::Symbol;

namespace {

std::string printed(const Symbol& symbol) {
    std::ostringstream stream;
    stream << symbol;
    return stream.str();
}

TEST(Symbol, LiteralAndRuntimeTextGiveTheSameSymbol) {
    const Symbol literal = "uAmount"_sym;
    const Symbol runtime(std::string("uAm") + "ount");
    EXPECT_EQ(literal, runtime);
    EXPECT_EQ(runtime.toString(), "uAmount");
    EXPECT_EQ(std::hash<Symbol>{}(literal), std::hash<Symbol>{}(runtime));
}

TEST(Symbol, TextsDifferingInCaseAreDifferent) {
    EXPECT_NE("Post FX"_sym, "post fx"_sym);
}

TEST(Symbol, LiteralKeepsEmbeddedZeroBytes) {
    // The literal operator is given the literal's length, so the zero byte and the b stay part of
    // the text.
    const Symbol symbol = "a\0b"_sym;
    EXPECT_EQ(symbol.toString().size(), 3u);
    EXPECT_NE(symbol, "a"_sym);
    EXPECT_EQ(printed(symbol), std::string("a\0b", 3));
}

TEST(Symbol, NullAndEmptyAreDistinctButBothPrintNothing) {
    const Symbol null;
    const Symbol empty{std::string()};
    EXPECT_NE(null, empty);
    EXPECT_TRUE(null.isNull());
    EXPECT_FALSE(empty.isNull());
    EXPECT_EQ(null.toString(), "");
    EXPECT_EQ(empty.toString(), "");
    EXPECT_EQ(printed(null), "");
    EXPECT_EQ(printed(empty), "");
}

TEST(Symbol, HashMapFindsEntryThroughLaterSymbol) {
    std::unordered_map<Symbol, int> values;
    values["linkvolume"_sym] = 7;
    // The key is built from a separate std::string, so the lookup depends only on the text's hash
    // and equality.
    const auto found = values.find(Symbol(std::string("linkvolume")));
    ASSERT_NE(found, values.end());
    EXPECT_EQ(found->second, 7);
}

TEST(Symbol, ConcurrentInterningGivesOneIdentityPerText) {
    constexpr int threadCount = 8;
    constexpr int textCount = 500;
    std::vector<std::vector<Symbol>> made(threadCount);
    std::vector<std::thread> threads;
    for (int t = 0; t < threadCount; ++t) {
        threads.emplace_back([&made, t] {
            for (int i = 0; i < textCount; ++i) {
                made[t].emplace_back("concurrent-" + std::to_string(i));
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    for (int t = 1; t < threadCount; ++t) {
        // Symbols compare equal position by position across all eight threads, whichever thread
        // interned a text first.
        EXPECT_EQ(made[t], made[0]);
    }
    const std::set<std::string> distinct = [&] {
        std::set<std::string> texts;
        for (const auto& symbol : made[0]) {
            texts.insert(symbol.toString());
        }
        return texts;
    }();
    // There are 500 distinct texts back, so no two texts collapsed into one symbol.
    EXPECT_EQ(distinct.size(), static_cast<std::size_t>(textCount));
}

} // namespace
