# Compiles the JUCE modules the program uses once, into one static library that every
# target links, so that no target rebuilds JUCE of its own.

add_library(lumatrope_juce STATIC)
target_link_libraries(lumatrope_juce
    PRIVATE
        juce::juce_core
        juce::juce_events
        juce::juce_data_structures
        juce::juce_graphics
        juce::juce_gui_basics
        juce::juce_gui_extra
    PUBLIC
        # Debian's JUCE decodes PNG and JPEG with the system libraries.
        juce::pkgconfig_JUCE_IMG_LINUX_DEPS)

# JUCE's recommended configuration flags are left out: they only repeat the build type's
# own optimisation and debug flags, and coming last they would override the line-tables-only
# setting of every target linking JUCE. The sanitizer build leaves JUCE itself uninstrumented:
# its errors are not what the tests look for, and instrumenting it triples its compile time.
if(LUMATROPE_SANITIZE)
    target_compile_options(lumatrope_juce PRIVATE -fno-sanitize=all)
endif()

target_compile_definitions(lumatrope_juce
    PUBLIC
        JUCE_STANDALONE_APPLICATION=1
        JUCE_WEB_BROWSER=0
        JUCE_USE_CURL=0
        JUCE_DISPLAY_SPLASH_SCREEN=0
        JUCE_USE_XRANDR=1
        JUCE_USE_XINERAMA=1
        JUCE_USE_XCURSOR=1
        DONT_SET_USING_JUCE_NAMESPACE=1
        JUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1)

# Users of the library see the module headers and the module-availability flags
# exactly as the library itself was compiled with them.
target_include_directories(lumatrope_juce SYSTEM
    INTERFACE $<TARGET_PROPERTY:lumatrope_juce,INCLUDE_DIRECTORIES>)
target_compile_definitions(lumatrope_juce
    INTERFACE $<TARGET_PROPERTY:lumatrope_juce,COMPILE_DEFINITIONS>)
set_target_properties(lumatrope_juce PROPERTIES POSITION_INDEPENDENT_CODE ON)
