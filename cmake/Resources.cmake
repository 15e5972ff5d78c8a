# Embedded resources, listed file by file (in the order of their ids) so that
# nothing stray ends up in the binary. The font is not kept in the repository:
# it is copied from Debian's fonts-inter package at configure time.
set(VORNIQUE_INTER_FONT "/usr/share/fonts/opentype/inter/Inter-ExtraBoldItalic.otf"
    CACHE FILEPATH "Inter ExtraBold Italic, from Debian's fonts-inter")
if(NOT EXISTS "${VORNIQUE_INTER_FONT}")
    message(FATAL_ERROR "${VORNIQUE_INTER_FONT} not found: install fonts-inter (scripts/bootstrap.sh)")
endif()
set(VORNIQUE_FONT_COPY "${CMAKE_BINARY_DIR}/resources/Inter_ExtraBoldItalic.ttf")
configure_file("${VORNIQUE_INTER_FONT}" "${VORNIQUE_FONT_COPY}" COPYONLY)

set(_res "${CMAKE_SOURCE_DIR}/resources")
set(VORNIQUE_RESOURCE_FILES
    "${VORNIQUE_FONT_COPY}"
    "${_res}/background.png"
    "${_res}/btn_analyse_normal.png"
    "${_res}/btn_analyse_pressed.png")
foreach(n RANGE 1 9)
    list(APPEND VORNIQUE_RESOURCE_FILES "${_res}/btn_normal_${n}.png")
endforeach()
foreach(n RANGE 1 9)
    list(APPEND VORNIQUE_RESOURCE_FILES "${_res}/btn_pressed_${n}.png")
endforeach()
list(APPEND VORNIQUE_RESOURCE_FILES
    "${_res}/knob.png"
    "${_res}/logo.png"
    "${_res}/resultat_naked.png"
    "${_res}/resultat_wait.png"
    "${_res}/ringbell.mp3")
foreach(n RANGE 1 9)
    list(APPEND VORNIQUE_RESOURCE_FILES "${_res}/sample_${n}.mp3")
endforeach()

juce_add_binary_data(VorniqueBinaryData
    HEADER_NAME BinaryData.h
    NAMESPACE BinaryData
    SOURCES ${VORNIQUE_RESOURCE_FILES})
set_target_properties(VorniqueBinaryData PROPERTIES POSITION_INDEPENDENT_CODE TRUE)
