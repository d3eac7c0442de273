/*
 * Checks IsfMetaData, which parses an ISF header's JSON text for a given ISF version, and the text
 * helpers findMetaDataHeader and replaceAll. The constructor reads keys in any spelling, collects
 * inputs, imports and passes, and works out the shader's kind from its inputs. Every failure is a
 * thrown exception whose text the tests compare exactly. The last tests make very long, deeply
 * nested or unterminated texts either load or throw.
 */
#include "plugins/isf/metadata/IsfMetaData.h"
#include "plugins/isf/metadata/IsfText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The text of the error that reading the header throws, or "" when it loads.
std::string headerErrorOf(const std::string& header) {
    // The temporary is built only to see whether it throws; the object itself is discarded.
    try {
        IsfMetaData(header, 2);
        return "";
    } catch (const std::exception& error) {
        return error.what();
    }
}

} // namespace

// credit, Description and categories are found whatever their spelling, but lower-case passes and
// imported are not read. The one pass is a default pass with no TARGET, and imports stays empty.
// With no image inputs the kind is Generator, and the version is whatever the caller passed.
TEST(IsfMetaData, KeysAreFoundInAnySpellingExceptPassesAndImported) {
    const IsfMetaData lower(R"({"inputs": [], "credit": "me", "Description": "d", "categories": ["A", "B"],
                                "passes": [{"TARGET": "a"}], "imported": {"x": {"PATH": "x.png"}}})",
                            2);
    EXPECT_EQ(lower.credit, "me");
    EXPECT_EQ(lower.description, "d");
    EXPECT_EQ(lower.categories, (std::vector<std::string>{"A", "B"}));
    ASSERT_EQ(lower.passes.size(), 1u);
    EXPECT_EQ(lower.passes[0].target.toString(), "");
    EXPECT_TRUE(lower.imports.empty());
    EXPECT_EQ(lower.type, IsfType::Generator);
    EXPECT_EQ(lower.version, 2);

    // Sorted keys: the upper-case spelling sorts first and wins.
    const IsfMetaData twice(R"({"INPUTS": [], "credit": "low", "CREDIT": "up", "Credit": "mixed"})", 1);
    EXPECT_EQ(twice.credit, "up");
    EXPECT_EQ(twice.version, 1);
    // A key absent in every spelling leaves the optional empty, not holding empty text.
    EXPECT_FALSE(twice.description.has_value());
}

// The first row is the reader's own INPUTS check. Later rows show JSON type mismatches keeping the
// library's wording, and an unknown type worded differently from an unsupported one. An IMPORTED
// entry must be an object whose key is spelled exactly PATH.
TEST(IsfMetaData, ErrorsAreWordedAsTheJsonLibraryAndTheReaderWordThem) {
    const struct {
        const char* header;
        const char* error;
    } cases[] = {
        {R"({"CREDIT": "x"})", "ISF metadata does not contain INPUTS info"},
        {R"({"INPUTS": [], "CREDIT": null})",
         "[json.exception.type_error.302] type must be string, but is null"},
        {R"({"INPUTS": [], "CATEGORIES": "Blur"})",
         "[json.exception.type_error.302] type must be array, but is string"},
        {R"({"INPUTS": [], "CATEGORIES": [1]})",
         "[json.exception.type_error.302] type must be string, but is number"},
        {R"({"INPUTS": [{"TYPE": "text", "NAME": "a"}]})", "Unknown ISF input type 'text'"},
        {R"({"INPUTS": [{"TYPE": "AudioFFT", "NAME": "a"}]})",
         "Lumatrope does not support ISF input type 'AudioFFT'"},
        {R"({"INPUTS": [{"TYPE": "audio", "NAME": "a"}]})",
         "Lumatrope does not support ISF input type 'audio'"},
        {R"({"INPUTS": [], "IMPORTED": {"logo": "logo.png"}})",
         "[json.exception.type_error.305] cannot use operator[] with a string argument with string"},
        {R"({"INPUTS": [], "IMPORTED": {"logo": {"PATH": 3}}})",
         "[json.exception.type_error.302] type must be string, but is number"},
        {R"({"INPUTS": [], "IMPORTED": {"logo": {"path": "logo.png"}}})",
         "IMPORTED image 'logo' has no PATH"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(headerErrorOf(c.header), c.error) << c.header;
    // Trailing text, plain prose and a comment inside the object all fail in the JSON parser. Only
    // the message's start is compared, since the parser appends position details.
    for (const char* header : {R"({"INPUTS": []} trailing)", "Copyright 2020, all rights reserved",
                               R"({"INPUTS": [], /* comment */})"})
        EXPECT_EQ(headerErrorOf(header).rfind("[json.exception.parse_error.101] parse error", 0), 0u) << header;
}

// The item with no TYPE is dropped rather than refused, so two inputs remain, in the order
// written.
TEST(IsfMetaData, InputsAreReadInOrderAndItemsWithoutTypeAreSkipped) {
    const IsfMetaData array(R"({"INPUTS": [{"NAME": "b", "TYPE": "Float"}, {"NAME": "skipped"},
                                           {"NAME": "a", "TYPE": "POINT2D"}]})",
                            2);
    ASSERT_EQ(array.inputs.size(), 2u);
    EXPECT_EQ(array.inputs[0]->name.toString(), "b");
    EXPECT_EQ(array.inputs[1]->type, IsfInputType::Point2D);

    // An object's members are visited in key order; null has none.
    const IsfMetaData object(R"({"INPUTS": {"z": {"NAME": "first", "TYPE": "bool"},
                                            "a": {"NAME": "second", "TYPE": "event"}}})",
                             2);
    // Key z comes before a in the text, yet the first input is the one under key a, because the
    // object is visited in sorted key order. An INPUTS of null yields no inputs rather than an
    // error.
    ASSERT_EQ(object.inputs.size(), 2u);
    EXPECT_EQ(object.inputs[0]->name.toString(), "second");
    EXPECT_TRUE(IsfMetaData(R"({"INPUTS": null})", 2).inputs.empty());
}

// In the object form, each import is named by its key and takes its PATH from the entry. An empty
// PASSES array stays empty rather than getting a default pass.
TEST(IsfMetaData, ImportsAndPassesFollowTheirItems) {
    const IsfMetaData object(R"({"INPUTS": [], "IMPORTED": {"logo": {"PATH": "logo.png"}}, "PASSES": []})",
                             2);
    ASSERT_EQ(object.imports.size(), 1u);
    EXPECT_EQ(object.imports[0]->name.toString(), "logo");
    EXPECT_EQ(object.imports[0]->path.toString(), "logo.png");
    EXPECT_TRUE(object.passes.empty());

    // In the array form, the import's name is its index as text, "0", not the item's NAME. Every
    // PASSES item becomes a pass, even an empty object, and WIDTH is kept as formula text.
    const IsfMetaData array(R"({"INPUTS": [], "IMPORTED": [{"NAME": "tex", "PATH": "a.jpg"}],
                                "PASSES": [{"TARGET": "half", "WIDTH": "$WIDTH/2"}, {}]})",
                            2);
    ASSERT_EQ(array.imports.size(), 1u);
    EXPECT_EQ(array.imports[0]->name.toString(), "0");
    ASSERT_EQ(array.passes.size(), 2u);
    EXPECT_EQ(array.passes[0].target.toString(), "half");
    EXPECT_EQ(array.passes[0].width, "$WIDTH/2");
    EXPECT_EQ(array.passes[1].target.toString(), "");

    // With no PASSES key, one default pass is made, with no width and not persistent.
    const IsfMetaData none(R"({"INPUTS": []})", 2);
    ASSERT_EQ(none.passes.size(), 1u);
    EXPECT_FALSE(none.passes[0].width.has_value());
    EXPECT_FALSE(none.passes[0].persistent);
}

// The kind is Filter when an image input is named inputImage, even alongside transition inputs. It
// is Transition for images startImage and endImage plus a float named progress, and Generator
// otherwise. Both name and type matter: a float called inputImage, or an image called InputImage,
// makes no filter.
TEST(IsfMetaData, KindFollowsTheInputNamesAndTypes) {
    const std::string image = R"({"TYPE": "image", "NAME": ")";
    const std::string end = R"("})";
    const std::string progress = R"({"TYPE": "float", "NAME": "progress"})";
    const struct {
        std::string inputs;
        IsfType type;
    } cases[] = {
        {image + "inputImage" + end + "," + image + "startImage" + end + "," + image + "endImage" + end +
             "," + progress,
         IsfType::Filter},
        {image + "startImage" + end + "," + image + "endImage" + end + "," + progress, IsfType::Transition},
        {image + "startImage" + end + "," + image + "endImage" + end, IsfType::Generator},
        {R"({"TYPE": "float", "NAME": "inputImage"})", IsfType::Generator},
        {image + "InputImage" + end, IsfType::Generator},
        {"", IsfType::Generator},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsfMetaData(R"({"INPUTS": [)" + c.inputs + "]}", 2).type, c.type) << c.inputs;
    EXPECT_EQ(IsfMetaData::typeToString(IsfType::Transition), "transition");
    // A value outside the enumerators prints as unknown instead of throwing.
    EXPECT_EQ(IsfMetaData::typeToString(static_cast<IsfType>(7)), "unknown");
}

TEST(IsfText, HeaderIsTheFirstBlockComment) {
    EXPECT_EQ(findMetaDataHeader("// line\nvoid f();/*{\"A\":1}*/ code /* later */"), "{\"A\":1}");
    EXPECT_EQ(findMetaDataHeader("/**/"), "");
    for (const char* text : {"", "void main() {}", "/* never closed", "*/ /"}) {
        try {
            findMetaDataHeader(text);
            // Reached only when findMetaDataHeader returned instead of throwing.
            ADD_FAILURE() << text;
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), "No MetaData present in ISF fragment shader");
        }
    }
}

TEST(IsfText, HostileHeadersFailOrLoadWithoutCrashing) {
    // A long file parses without the recursion of a backtracking scan.
    const std::string longFile = "/*{\"INPUTS\": []}*/\n" + std::string(10 * 1024 * 1024, 'x');
    EXPECT_EQ(IsfMetaData(findMetaDataHeader(longFile), 2).inputs.size(), 0u);

    const std::string hugeCredit =
        R"({"INPUTS": [], "CREDIT": ")" + std::string(10 * 1024 * 1024, 'c') + "\"}";
    // A credit ten megabytes long is kept whole.
    EXPECT_EQ(IsfMetaData(hugeCredit, 2).credit->size(), 10u * 1024 * 1024);

    // A hundred thousand nested brackets that close again load without error, so no depth limit
    // applies here. Left unclosed, the same nesting fails as a parse error.
    const std::string deep =
        R"({"INPUTS": [], "X": )" + std::string(100000, '[') + std::string(100000, ']') + "}";
    EXPECT_EQ(headerErrorOf(deep), "");
    EXPECT_NE(headerErrorOf(R"({"INPUTS": )" + std::string(100000, '[')).find("parse_error"), std::string::npos);
}

// Each row pins where the search goes on after a replacement. Only the first attribute and the
// first ab are replaced, an empty search text changes nothing, and a replacement that contains the
// search text still terminates.
TEST(IsfText, ReplaceAllResumesAfterTheFoundText) {
    EXPECT_EQ(replaceAll("showcase case", "case", "caseVar"), "showcaseVar caseVar");
    EXPECT_EQ(replaceAll("attributeattribute", "attribute", "in"), "inattribute");
    EXPECT_EQ(replaceAll("vv_FragNormCoord", "vv_FragNormCoord", "isf_FragNormCoord"), "isf_FragNormCoord");
    EXPECT_EQ(replaceAll("aaa", "a", "aa"), "aaaaaa"); // ends although the replacement holds the text
    EXPECT_EQ(replaceAll("abab", "ab", ""), "ab");
    EXPECT_EQ(replaceAll("text", "", "x"), "text");
}
