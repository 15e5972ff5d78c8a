find_package(PkgConfig REQUIRED)
pkg_check_modules(MPG123 REQUIRED IMPORTED_TARGET libmpg123)
# Saved states are parsed by expat, not by JUCE's XML reader.
find_package(EXPAT REQUIRED)

set(VORNIQUE_LV2_URI "urn:vornique:plugin:vornique")

juce_add_plugin(Vornique
    COMPANY_NAME "Vornique"
    PRODUCT_NAME "Vornique"
    DESCRIPTION "Pass-through meter with pads and a talent analyser"
    PLUGIN_MANUFACTURER_CODE Vrnq
    PLUGIN_CODE Vrnk
    FORMATS VST3 LV2 Standalone
    IS_SYNTH FALSE
    NEEDS_MIDI_INPUT FALSE
    NEEDS_MIDI_OUTPUT FALSE
    IS_MIDI_EFFECT FALSE
    EDITOR_WANTS_KEYBOARD_FOCUS FALSE
    COPY_PLUGIN_AFTER_BUILD FALSE
    VST3_CATEGORIES Fx Analyzer
    LV2URI "${VORNIQUE_LV2_URI}")

if(APPLE)
    message(STATUS "Vornique: the Audio Unit format is not part of this build")
endif()

target_sources(Vornique PRIVATE
    processor/VorniqueAudioProcessor.cpp
    processor/SampleLoading.cpp
    processor/Mpg123AudioFormat.cpp
    processor/StateXmlReader.cpp
    editor/VorniqueAudioProcessorEditor.cpp
    editor/SoundpadButton.cpp
    editor/ScaledImageCache.cpp
    editor/RotaryKnob.cpp
    editor/VUMeter.cpp
    editor/NeedleVUMeter.cpp
    editor/TalentChecker.cpp)

target_include_directories(Vornique PUBLIC
    "${CMAKE_SOURCE_DIR}/processor"
    "${CMAKE_SOURCE_DIR}/editor")

target_compile_definitions(Vornique
    PUBLIC
        # Debian's JUCE patches would otherwise fall back to the product name.
        JucePlugin_LV2URI="${VORNIQUE_LV2_URI}"
        JUCE_WEB_BROWSER=0
        JUCE_USE_CURL=0
        JUCE_VST3_CAN_REPLACE_VST2=0
        JUCE_DISPLAY_SPLASH_SCREEN=0
        JUCE_MODAL_LOOPS_PERMITTED=1
        JUCE_JACK=1
        JUCE_ALSA=1)

target_link_libraries(Vornique
    PRIVATE
        juce::juce_audio_utils
        juce::juce_audio_processors
        juce::juce_audio_formats
        juce::juce_gui_basics
        EXPAT::EXPAT
    PUBLIC
        VorniqueBinaryData
        PkgConfig::MPG123
        juce::juce_recommended_config_flags
        juce::juce_recommended_warning_flags
        # Debian's JUCE uses the system's codec and image libraries.
        FLAC vorbisenc vorbisfile vorbis ogg png jpeg z)

# Tests and benchmarks link the shared code (so JUCE is compiled once) and
# need JUCE's headers and settings without its module sources.
add_library(VorniqueShared INTERFACE)
target_link_libraries(VorniqueShared INTERFACE Vornique)
target_include_directories(VorniqueShared INTERFACE
    $<TARGET_PROPERTY:Vornique,INCLUDE_DIRECTORIES>)
target_compile_definitions(VorniqueShared INTERFACE
    $<TARGET_PROPERTY:Vornique,COMPILE_DEFINITIONS>)
