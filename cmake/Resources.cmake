# Embedded resources, listed file by file (in the order of their ids) so that
# nothing stray ends up in the binary: the font's licence text, which sits next
# to it in resources/, is not embedded. The font is committed as TrueType;
# tools/fetch_font.sh remakes it from Debian's fonts-inter package.
set(_res "${CMAKE_SOURCE_DIR}/resources")
set(VORNIQUE_RESOURCE_FILES
    "${_res}/Inter_ExtraBoldItalic.ttf"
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
