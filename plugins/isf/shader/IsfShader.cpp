/*
 * Turns an ISF vertex and fragment text into GLSL sources and hands them to the renderer. The
 * constructor picks the version from telltale names, then cuts out and parses the JSON header. It
 * builds both sources from the preludes, inserting declarations for every input, pass target and
 * import, and rewrites the fragment's image macros and older names. Any failing step throws, and
 * IsfResource::reload turns that into its error.
 */
#include "plugins/isf/shader/IsfShader.h"

#include "plugins/isf/metadata/IsfText.h"
#include "plugins/isf/shader/IsfImageMacros.h"
#include "plugins/isf/shader/IsfPreludes.h"
#include "render/Renderer.h"

#include <cctype>
#include <sstream>
#include <stdexcept>

namespace {

bool isIdentifierCharacter(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// Replaces `word` only where it stands as a whole identifier.
std::string replaceIdentifier(const std::string& text, const std::string& word,
                              const std::string& replacement) {
    std::string result;
    std::size_t copied = 0;
    // With "case", both "showcase" and "case_1" are left alone while "case 1:" is rewritten, since
    // both neighbours must be non-identifier characters or the text's ends.
    for (std::size_t found = text.find(word); found != std::string::npos;
         found = text.find(word, found + 1)) {
        const std::size_t after = found + word.size();
        const bool whole = (found == 0 || !isIdentifierCharacter(text[found - 1])) &&
                           (after == text.size() || !isIdentifierCharacter(text[after]));
        if (!whole)
            continue;
        result.append(text, copied, found - copied).append(replacement);
        copied = after;
    }
    return result.append(text, copied);
}

// Every line followed by a line feed, so that the text ends with one.
std::string terminateLines(const std::string& text) {
    std::istringstream lines(text);
    std::string line, result;
    // "a\nb" becomes "a\nb\n"; an empty text stays empty.
    while (std::getline(lines, line))
        result += line + "\n";
    return result;
}

std::string declarations(const IsfMetaData& metaData) {
    std::string text;
    for (const auto& input : metaData.inputs) {
        // Image inputs also get the rect, size, flip and coordinate declarations that their
        // rewritten macros refer to.
        text += "uniform " + IsfInput::glslType(*input) + " " + input->name.toString() + ";\n";
        if (input->type == IsfInputType::Image)
            text += isfImageDeclarations(input->name.toString());
    }
    text += "\n";
    // A pass without a TARGET keeps the empty symbol and declares nothing. Named targets and
    // imports become samplers with the same image declarations.
    for (const auto& pass : metaData.passes)
        if (!pass.target.toString().empty())
            text += "uniform sampler2D " + pass.target.toString() + ";\n" +
                    isfImageDeclarations(pass.target.toString());
    for (const auto& import : metaData.imports)
        text += "uniform sampler2D " + import->name.toString() + ";\n" +
                isfImageDeclarations(import->name.toString());
    return text;
}

// Walks the same images as declarations, so every declared coordinate pair is assigned in the
// vertex stage.
std::string vertexStatements(const IsfMetaData& metaData) {
    std::string text = "\n";
    for (const auto& input : metaData.inputs)
        if (input->type == IsfInputType::Image)
            text += isfImageVertexCode(input->name.toString()) + "\n";
    for (const auto& pass : metaData.passes)
        if (!pass.target.toString().empty())
            text += isfImageVertexCode(pass.target.toString()) + "\n";
    for (const auto& import : metaData.imports)
        text += isfImageVertexCode(import->name.toString()) + "\n";
    return text;
}

} // namespace

IsfShader::IsfShader(const std::optional<std::string>& vertexText, const std::string& fragmentText) {
    // The reference binds either the given text or the global default, both of which outlive the
    // constructor.
    const std::string& vertexInUse = vertexText ? *vertexText : isfDefaultVertexShader;
    const int version = detectVersion(fragmentText, vertexInUse);
    // A missing header throws here unwrapped. Only errors from parsing the header get the "Error
    // parsing metadata" prefix.
    const std::string header = extractMetaData(fragmentText);
    try {
        metaData = std::make_shared<IsfMetaData>(header, version);
    } catch (const std::exception& error) {
        throw std::runtime_error(std::string("Error parsing metadata: ") + error.what());
    }
    std::tie(vertexSource, fragmentSource) = convertToGlsl(vertexInUse, fragmentText, *metaData);
    createShader();
}

std::string IsfShader::extractMetaData(const std::string& fragmentText) {
    return findMetaDataHeader(fragmentText);
}

int IsfShader::detectVersion(const std::string& fragmentText, const std::string& vertexText) {
    const auto contains = [](const std::string& text, const char* part) {
        return text.find(part) != std::string::npos;
    };
    // Any one marker of the older naming makes it version 1. The default vertex text has none, so
    // without a .vs file the fragment alone decides.
    const bool older = contains(fragmentText, "PERSISTENT_BUFFERS") ||
                       contains(fragmentText, "vv_FragNormCoord") ||
                       contains(vertexText, "vv_vertShaderInit") || contains(vertexText, "vv_FragNormCoord");
    return older ? 1 : 2;
}

std::pair<std::string, std::string> IsfShader::convertToGlsl(const std::string& vertexText,
                                                             const std::string& fragmentText,
                                                             const IsfMetaData& metaData) {
    const std::string declared = declarations(metaData);

    std::string fragment = replaceAll(isfFragmentPrelude, "[[uniforms]]", declared);
    fragment = replaceAll(fragment, "[[main]]", "#line 0\n" + rewriteIsfImageMacros(fragmentText));
    fragment = replaceIdentifier(fragment, "case", "caseVar");

    std::string vertex = replaceAll(isfVertexPrelude, "[[uniforms]]", declared);
    vertex = replaceAll(vertex, "[[main]]", "#line 0\n" + vertexText);
    vertex = replaceAll(vertex, "[[functions]]", vertexStatements(metaData));

    // Renaming vv_vertShaderInit makes older vertex files call the prelude's function.
    vertex = replaceAll(replaceAll(vertex, "vv_vertShaderInit", "isf_vertShaderInit"), "vv_FragNormCoord",
                        "isf_FragNormCoord");
    // Runs after the macro rewrite has renamed the file's own outColor, so gl_FragColor writes
    // reach the prelude's output. "varying" here turns the shared image declarations into inputs.
    for (const auto& [from, to] : {std::pair{"vv_FragNormCoord", "isf_FragNormCoord"},
                                   {"attribute", "in"},
                                   {"varying", "in"},
                                   {"gl_FragColor", "outColor"},
                                   {"texture2D", "texture"}})
        fragment = replaceAll(fragment, from, to);
    // In the vertex stage, the same shared declarations become outputs.
    vertex = replaceAll(replaceAll(vertex, "attribute", "in"), "varying", "out");
    return {terminateLines(vertex), terminateLines(fragment)};
}

std::shared_ptr<quenlark::lumatrope::Shader> IsfShader::createShader() const {
    auto* renderer = quenlark::lumatrope::Renderer::getInstance();
    // There must be a renderer instance to compile with.
    if (!renderer)
        throw std::runtime_error("No renderer to compile the shader");
    return renderer->createShaderFromSources(vertexSource, fragmentSource);
}
