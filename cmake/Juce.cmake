# JUCE 8.0.6 from Debian's source package, unpacked (with Debian's patches) by
# scripts/bootstrap.sh into a cache outside the source tree.
if(DEFINED ENV{XDG_CACHE_HOME} AND NOT "$ENV{XDG_CACHE_HOME}" STREQUAL "")
    set(_vornique_cache "$ENV{XDG_CACHE_HOME}")
else()
    set(_vornique_cache "$ENV{HOME}/.cache")
endif()
set(VORNIQUE_JUCE_DIR "${_vornique_cache}/vornique/juce-8.0.6" CACHE PATH "JUCE source tree")

if(NOT EXISTS "${VORNIQUE_JUCE_DIR}/CMakeLists.txt")
    message(FATAL_ERROR "JUCE not found in ${VORNIQUE_JUCE_DIR}: run scripts/bootstrap.sh first")
endif()

add_subdirectory("${VORNIQUE_JUCE_DIR}" "${CMAKE_BINARY_DIR}/juce" EXCLUDE_FROM_ALL)
