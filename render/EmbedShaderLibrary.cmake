# Writes the C++ table of the built-in shader library: every file of SHADER_FILES as its
# exact bytes under its file name. Run as a build step:
#   cmake -DSHADER_FILES=<files> -DOUTPUT=<file.cpp> -P EmbedShaderLibrary.cmake

set(arrays "")
set(entries "")
set(index 0)
foreach(file IN LISTS SHADER_FILES)
    get_filename_component(name "${file}" NAME)
    file(READ "${file}" bytes HEX)
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${bytes}")
    # A trailing NUL keeps an empty file a valid array; it is not part of the source.
    string(APPEND arrays "const unsigned char source${index}[] = {${bytes}0x00};\n")
    string(APPEND entries "    {\"${name}\", source${index}, sizeof(source${index}) - 1},\n")
    math(EXPR index "${index} + 1")
endforeach()

file(CONFIGURE OUTPUT "${OUTPUT}.tmp" CONTENT [==[
// Generated from the shaders folder by render/EmbedShaderLibrary.cmake: do not edit.
#include "render/ShaderLibrary.h"

namespace quenlark::lumatrope {
namespace {

@arrays@
const ShaderLibrary::Entry entries[] = {
@entries@};

} // namespace

std::span<const ShaderLibrary::Entry> ShaderLibrary::getEntries() { return entries; }

} // namespace quenlark::lumatrope
]==] @ONLY)
execute_process(COMMAND ${CMAKE_COMMAND} -E copy_if_different "${OUTPUT}.tmp" "${OUTPUT}")
