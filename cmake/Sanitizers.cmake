# Sanitizer builds, for a build dir of their own:
#
#   VORNIQUE_SANITIZE=address,undefined   AddressSanitizer + UndefinedBehaviorSanitizer
#   VORNIQUE_SANITIZE=thread              ThreadSanitizer
#
# The flags apply to everything this project compiles, JUCE's modules included,
# so the whole build dir uses one compiler. Clang is the one used for these
# builds (the Makefile's sanitize and tsan targets); GCC works for ASan/UBSan too.
# Any undefined behaviour stops the program, so a test that hits one fails.
#
# VORNIQUE_FUZZ_COVERAGE (clang only) adds libFuzzer's coverage instrumentation
# to all code, so the state fuzzer in tests/fuzz is guided by what happens
# inside JUCE's XML reader and the value-tree state, not only in its harness.
option(VORNIQUE_FUZZ_COVERAGE "Instrument all code for libFuzzer (clang)" OFF)

set(_vornique_sanitizers "")
if(VORNIQUE_SANITIZE)
    string(REPLACE "," ";" _vornique_sanitizers "${VORNIQUE_SANITIZE}")
    foreach(_san IN LISTS _vornique_sanitizers)
        if(NOT _san MATCHES "^(address|undefined|thread)$")
            message(FATAL_ERROR "VORNIQUE_SANITIZE: unknown sanitizer '${_san}' (use address,undefined or thread)")
        endif()
    endforeach()
    if("thread" IN_LIST _vornique_sanitizers AND "address" IN_LIST _vornique_sanitizers)
        message(FATAL_ERROR "VORNIQUE_SANITIZE: thread and address cannot be combined")
    endif()

    add_compile_options(-fsanitize=${VORNIQUE_SANITIZE} -fno-omit-frame-pointer)
    add_link_options(-fsanitize=${VORNIQUE_SANITIZE})
    if("undefined" IN_LIST _vornique_sanitizers)
        add_compile_options(-fno-sanitize-recover=undefined)
        if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
            # JUCE's bundled LV2 hosting libraries (serd, sord, lilv), which the
            # host tests use, call their C callbacks through pointers of another
            # function type by design; clang's check for that would stop them.
            add_compile_options(-fno-sanitize=function)
        endif()
    endif()
    message(STATUS "Vornique: sanitizers ${VORNIQUE_SANITIZE} (${CMAKE_CXX_COMPILER_ID} ${CMAKE_CXX_COMPILER_VERSION})")
endif()

if(VORNIQUE_FUZZ_COVERAGE)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        message(FATAL_ERROR "VORNIQUE_FUZZ_COVERAGE needs clang")
    endif()
    add_compile_options(-fsanitize=fuzzer-no-link)
    add_link_options(-fsanitize=fuzzer-no-link)
endif()

# The sanitizer runtimes live in the executable that loads a plug-in, so the
# VST3 and LV2 modules of a sanitizer build keep their references to them
# open; JUCE links plug-in modules with --no-undefined, which this lifts. Run
# once the plug-in targets exist, at the end of the top-level CMakeLists.txt.
function(_vornique_allow_sanitizer_runtime_in_host)
    foreach(_format IN ITEMS VST3 LV2)
        if(TARGET Vornique_${_format})
            target_link_options(Vornique_${_format} PRIVATE "-Wl,-z,undefs")
        endif()
    endforeach()

    # JUCE's LV2 wrapper reads the host's atom events in ways UBSan reports:
    # jalv hands it events that are only 4-byte aligned, and it computes
    # "atom + 1" before checking the atom for null. Both are harmless here and
    # are JUCE's and the host's code, not this plug-in's, so that one file is
    # built without UBSan (ASan stays). Everything else keeps every check.
    if(TARGET Vornique_LV2 AND "undefined" IN_LIST _vornique_sanitizers)
        set_source_files_properties(
            "${VORNIQUE_JUCE_DIR}/modules/juce_audio_plugin_client/juce_audio_plugin_client_LV2.cpp"
            TARGET_DIRECTORY Vornique_LV2
            PROPERTIES COMPILE_OPTIONS "-fno-sanitize=undefined")
    endif()
endfunction()

if(VORNIQUE_SANITIZE OR VORNIQUE_FUZZ_COVERAGE)
    cmake_language(DEFER DIRECTORY "${CMAKE_SOURCE_DIR}" CALL _vornique_allow_sanitizer_runtime_in_host)
endif()

# LeakSanitizer's suppressions of system libraries' own leaks
# (LeakSuppressions.cpp) go into every executable of an AddressSanitizer build:
# the hook that hands them over is looked up in the program, not in a plug-in,
# and built in it needs no file path in the environment. Run once every
# target exists, at the end of the top-level CMakeLists.txt.
function(_vornique_executables_below dir result)
    get_property(_targets DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
    get_property(_subdirs DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
    set(_found "")
    foreach(_target IN LISTS _targets)
        get_target_property(_type "${_target}" TYPE)
        if(_type STREQUAL "EXECUTABLE")
            list(APPEND _found "${_target}")
        endif()
    endforeach()
    foreach(_subdir IN LISTS _subdirs)
        _vornique_executables_below("${_subdir}" _below)
        list(APPEND _found ${_below})
    endforeach()
    set(${result} "${_found}" PARENT_SCOPE)
endfunction()

function(_vornique_add_leak_suppressions)
    _vornique_executables_below("${CMAKE_SOURCE_DIR}" _executables)
    foreach(_executable IN LISTS _executables)
        target_sources("${_executable}" PRIVATE "${CMAKE_SOURCE_DIR}/cmake/LeakSuppressions.cpp")
    endforeach()
endfunction()

if("address" IN_LIST _vornique_sanitizers)
    cmake_language(DEFER DIRECTORY "${CMAKE_SOURCE_DIR}" CALL _vornique_add_leak_suppressions)
endif()
