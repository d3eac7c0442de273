/*
 * Checks how GlslPreprocessor expands #include lines from a map of library texts and which "#line
 * N 0" it writes after each expansion. Before version 330, or with no version, N is the include's
 * own line number; from 330 on, N is the following line. Table cases cover how includes are
 * recognised, how the version is read, line endings and nesting. Separate tests cover missing
 * names, cycles and findVersion.
 */
#include "render/GlslPreprocessor.h"

#include <gtest/gtest.h>

#include <ostream>
#include <stdexcept>

namespace quenlark::lumatrope {
namespace {

// Library texts for the cases: CR LF endings, a text without a final line feed, one nested include
// and a pair that include each other.
const std::map<std::string, std::string> libraryIncludes{
    {"hsl.glsl", "float hsl;\n"},
    {"crlf.glsl", "float a;\r\nfloat b;\r\n"},
    {"noLineFeed.glsl", "float last;"},
    {"outer.glsl", "float outer;\n#include \"hsl.glsl\"\nfloat after;\n"},
    {"cycleA.glsl", "#include \"cycleB.glsl\"\n"},
    {"cycleB.glsl", "#include \"cycleA.glsl\"\n"},
};

struct PreprocessorCase {
    const char* description;
    std::string source;
    std::string expected;
};

// Prints only the description, so a failed case names itself in gtest's output.
std::ostream& operator<<(std::ostream& stream, const PreprocessorCase& testCase) {
    return stream << testCase.description;
}

class GlslPreprocessorCases : public testing::TestWithParam<PreprocessorCase> {};

TEST_P(GlslPreprocessorCases, ExpandsAsExpected) {
    EXPECT_EQ(GlslPreprocessor::process(GetParam().source, libraryIncludes), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, GlslPreprocessorCases,
    testing::Values(
        PreprocessorCase{"no version: an include on line 3 names line 3", "a\nb\n#include \"hsl.glsl\"\nc\n",
                         "a\nb\nfloat hsl;\n#line 3 0\nc\n"},
        PreprocessorCase{"version 330 names the following line",
                         "#version 330\nb\n#include \"hsl.glsl\"\nc\n",
                         "#version 330\nb\nfloat hsl;\n#line 4 0\nc\n"},
        PreprocessorCase{"version 150 keeps the include's own number",
                         "#version 150\n#include \"hsl.glsl\"\n", "#version 150\nfloat hsl;\n#line 2 0\n"},
        PreprocessorCase{"angle brackets", "#version 330\n#include <hsl.glsl>\n",
                         "#version 330\nfloat hsl;\n#line 3 0\n"},
        PreprocessorCase{"a quote closed by an angle bracket", "#include \"hsl.glsl>\n",
                         "float hsl;\n#line 1 0\n"},
        PreprocessorCase{"blanks and comments around the hash",
                         " /* c */ # /* d */ include\t<hsl.glsl> trailing\n", "float hsl;\n#line 1 0\n"},
        PreprocessorCase{"a commented include is kept", "// #include \"hsl.glsl\"\n",
                         "// #include \"hsl.glsl\"\n"},
        PreprocessorCase{"an include closed after a line comment is not one", "#include \"hsl// x\"\n",
                         "#include \"hsl// x\"\n"},
        PreprocessorCase{"an unclosed name is not an include", "#include \"hsl.glsl\n",
                         "#include \"hsl.glsl\n"},
        PreprocessorCase{"an include inside a multi-line block comment still expands",
                         "/*\n#include \"hsl.glsl\"\n*/\n", "/*\nfloat hsl;\n#line 2 0\n*/\n"},
        PreprocessorCase{"a block comment before the version counts",
                         "/* c */ #version 330\n#include \"hsl.glsl\"\n",
                         "/* c */ #version 330\nfloat hsl;\n#line 3 0\n"},
        PreprocessorCase{"a block comment may span the version line",
                         "#/*\n*/version 330\n#include \"hsl.glsl\"\n",
                         "#/*\n*/version 330\nfloat hsl;\n#line 4 0\n"},
        PreprocessorCase{"a version behind a line comment does not count",
                         "// #version 330\n#include \"hsl.glsl\"\n",
                         "// #version 330\nfloat hsl;\n#line 2 0\n"},
        PreprocessorCase{"a version on an unterminated last line does not count",
                         "#include \"hsl.glsl\"\n#version 330", "float hsl;\n#line 1 0\n#version 330\n"},
        PreprocessorCase{"a hexadecimal version reads as 336", "#version 0x150\n#include \"hsl.glsl\"\n",
                         "#version 0x150\nfloat hsl;\n#line 3 0\n"},
        PreprocessorCase{"a leading zero reads octal (0330 is 216)", "#version 0330\n#include \"hsl.glsl\"\n",
                         "#version 0330\nfloat hsl;\n#line 2 0\n"},
        PreprocessorCase{"the first version line wins", "#version 150\n#version 330\n#include \"hsl.glsl\"\n",
                         "#version 150\n#version 330\nfloat hsl;\n#line 3 0\n"},
        PreprocessorCase{"CR LF line ends survive",
                         "#version 150\r\n#include \"crlf.glsl\"\r\nvoid main(){}\r\n",
                         "#version 150\r\nfloat a;\r\nfloat b;\r\n#line 2 0\nvoid main(){}\r\n"},
        PreprocessorCase{"a missing final line feed is added", "#version 150\nvoid main(){}",
                         "#version 150\nvoid main(){}\n"},
        PreprocessorCase{"an included text without a final line feed gets one",
                         "#include \"noLineFeed.glsl\"\n", "float last;\n#line 1 0\n"},
        PreprocessorCase{
            "extension lines pass through",
            "#version 150\n#extension GL_GOOGLE_include_directive : enable\n#include \"hsl.glsl\"\n",
            "#version 150\n#extension GL_GOOGLE_include_directive : enable\nfloat hsl;\n#line 3 0\n"},
        PreprocessorCase{"nested includes follow the top-level rule",
                         "#version 330\n#include \"outer.glsl\"\n",
                         "#version 330\nfloat outer;\nfloat hsl;\n#line 3 0\nfloat after;\n#line 3 0\n"},
        PreprocessorCase{"an empty source stays empty", "", ""}),
    [](const testing::TestParamInfo<PreprocessorCase>& param) {
        // Names are built from the index because the descriptions hold spaces, which gtest
        // parameter names cannot contain.
        return "Case" + std::to_string(param.index);
    });

// The second source expands outer.glsl, and its nested hsl.glsl, before it reaches the missing
// name. The message must be the same as for a missing include on the first line.
TEST(GlslPreprocessor, MissingIncludeThrowsWithTheNameLast) {
    for (const char* source :
         {"#include \"nothing.glsl\"\n", "#include \"outer.glsl\"\n#include <nothing.glsl>\n"}) {
        try {
            GlslPreprocessor::process(source, libraryIncludes);
            FAIL() << "no exception for " << source;
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(),
                         "Failed to find source in provided includes map for include: nothing.glsl");
        }
    }
}

TEST(GlslPreprocessor, EmptyIncludeNameIsLookedUp) {
    // The quoted empty name is looked up as the key "", which libraryIncludes lacks.
    EXPECT_THROW(GlslPreprocessor::process("#include \"\"\n", libraryIncludes), std::runtime_error);
    // With a key "" in the map, the angle-bracket form expands like any other include.
    EXPECT_EQ(GlslPreprocessor::process("#include <>\n", {{"", "x\n"}}), "x\n#line 1 0\n");
}

TEST(GlslPreprocessor, CyclicIncludesStopAtTheDepthLimit) {
    try {
        // cycleA includes cycleB, which includes cycleA again. The error must name the chain in
        // order.
        GlslPreprocessor::process("#include \"cycleA.glsl\"\n", libraryIncludes);
        FAIL() << "a cycle must end in an error";
    } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find("cycleA.glsl -> cycleB.glsl -> cycleA.glsl"),
                  std::string::npos)
            << error.what();
    }
}

TEST(GlslPreprocessor, FindsTheVersion) {
    EXPECT_EQ(GlslPreprocessor::findVersion("#version 150\n"), 150);
    // Blanks may follow the hash, and the number needs no blank before it.
    EXPECT_EQ(GlslPreprocessor::findVersion("#  version150\n"), 150);
    // The version line must end in a line feed; without it the result is -1.
    EXPECT_EQ(GlslPreprocessor::findVersion("#version 150"), -1);
    // A non-numeric version also gives -1.
    EXPECT_EQ(GlslPreprocessor::findVersion("#version core\n"), -1);
    EXPECT_EQ(GlslPreprocessor::findVersion("// comment\r\n#version 150\r\n"), 150);
}

} // namespace
} // namespace quenlark::lumatrope
