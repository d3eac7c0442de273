# Helpers shared by every subsystem's CMakeLists.

function(lumatrope_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor
                                             -Wno-missing-field-initializers)
    if(LUMATROPE_UNITY_BUILD)
        lumatrope_unity_build(${target})
    endif()
endfunction()

# Compiles a target's sources in batches, each batch one translation unit, so the heavy
# headers are parsed once per batch instead of once per source. Sources that include Xlib
# stay on their own: its macros (None, KeyPress, Status, ...) would break the sources after
# them in a batch.
function(lumatrope_unity_build target)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 16)
    # Each source of a batch is an included file there, so GCC takes types of its anonymous
    # namespace for a header's, which is what this warning is about.
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
    get_target_property(sources ${target} SOURCES)
    get_target_property(source_dir ${target} SOURCE_DIR)
    foreach(source IN LISTS sources)
        cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${source_dir} OUTPUT_VARIABLE path)
        if(path MATCHES "\\.cpp$" AND EXISTS "${path}")
            file(STRINGS ${path} xlib_includes REGEX "^#include <X11/")
            if(xlib_includes)
                set_source_files_properties(${path} TARGET_DIRECTORY ${target}
                                            PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
            endif()
        endif()
    endforeach()
endfunction()

# lumatrope_library(<name> SOURCES ... [PUBLIC_LIBS ...] [PRIVATE_LIBS ...])
# A static library of one subsystem or platform layer. Headers are included by their
# path from the repository root, e.g. #include "foundation/Observable.h".
function(lumatrope_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;PUBLIC_LIBS;PRIVATE_LIBS" ${ARGN})
    add_library(${name} STATIC ${ARG_SOURCES})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_LIBS} PRIVATE ${ARG_PRIVATE_LIBS})
    lumatrope_warnings(${name})
endfunction()

# lumatrope_tool(<name> SOURCES ... LIBS ...)
# A program built with the tests and run by hand (benchmarks, probes); not registered with CTest.
function(lumatrope_tool name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS})
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
    lumatrope_warnings(${name})
endfunction()

# lumatrope_test(<name> SOURCES ... LIBS ... [LABEL <label>] [SANITIZE] [SERIAL] [NO_GTEST_MAIN])
# A GoogleTest executable registered with CTest, a CTest test per GoogleTest test, or one
# test for the whole program with -DLUMATROPE_ONE_TEST_PER_PROGRAM=ON. SANITIZE marks it for
# the sanitizer build, which builds only the programs so marked and registers each as one
# test; SERIAL keeps its tests from running beside others (fixed ports, reading the screen).
function(lumatrope_test name)
    cmake_parse_arguments(ARG "SANITIZE;SERIAL;NO_GTEST_MAIN" "LABEL" "SOURCES;LIBS" ${ARGN})
    if(LUMATROPE_SANITIZE AND NOT ARG_SANITIZE)
        return()
    endif()
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock)
    if(NOT ARG_NO_GTEST_MAIN)
        target_link_libraries(${name} PRIVATE GTest::gtest_main)
    endif()
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
    lumatrope_warnings(${name})
    if(ARG_SANITIZE)
        set_property(GLOBAL APPEND PROPERTY LUMATROPE_SANITIZE_TESTS ${name})
    endif()
    set(properties "")
    if(ARG_LABEL)
        list(APPEND properties LABELS ${ARG_LABEL})
    endif()
    if(ARG_SERIAL)
        list(APPEND properties RUN_SERIAL TRUE)
    endif()
    if(LUMATROPE_SANITIZE OR LUMATROPE_ONE_TEST_PER_PROGRAM)
        # One test per program: every test of the program still runs, in one process, which
        # pays once for what each process starts with (a GL context, the media files a
        # program's tests make); under the sanitizers starting a process alone costs a second
        # or more.
        add_test(NAME ${name} COMMAND ${name} WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
        if(properties)
            set_tests_properties(${name} PROPERTIES ${properties})
        endif()
    else()
        gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ${properties})
    endif()
endfunction()
