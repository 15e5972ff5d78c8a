#pragma once

#include "VorniqueAudioProcessor.h"
#include "ScaledImageCache.h"
#include "SoundpadButton.h"
#include "RotaryKnob.h"
#include "VUMeter.h"
#include "NeedleVUMeter.h"
#include "TalentChecker.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <atomic>
#include <functional>
#include <memory>

/** The plug-in's window: nine pads, the analyse button, the level knob, two meters
    and the analysis console, laid out from a 750 x 500 design space scaled by the
    window's width. */
class VorniqueAudioProcessorEditor : public juce::AudioProcessorEditor,
                                     private juce::Timer
{
public:
    explicit VorniqueAudioProcessorEditor (VorniqueAudioProcessor&);
    ~VorniqueAudioProcessorEditor() override;

    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    void resized() override;

    /** Design space every child and every drawing is laid out in. */
    static constexpr float designWidth = 750.0f;
    static constexpr float designHeight = 500.0f;

    /** The console lines shown at the given analysis step (0 to 8), each measured
        value read once through its pointer while its line is built. Null pointers
        give the silent defaults: -96 dB, "N/A", 44100 Hz, a crest factor of 0. */
    static juce::StringArray buildConsoleLines (int step,
                                                const std::atomic<float>* peakSource,
                                                const std::atomic<float>* rmsSource,
                                                const std::atomic<float>* bpmSource,
                                                const std::atomic<float>* sampleRateSource);

    //==============================================================================
    /** Transparent layer over the whole window while an analysis runs or a verdict
        is shown: it takes every mouse event, and turns a mouse-down in the "OK" area
        into onClick while clickable. */
    class OverlayBlocker : public juce::Component
    {
    public:
        OverlayBlocker() = default;

        std::function<void()> onClick;
        juce::Rectangle<int> buttonArea;   // the "OK" area, in design units
        bool clickable = false;
        float scale = 1.0f;                // window width / design width

        void mouseDown (const juce::MouseEvent&) override;
        bool hitTest (int x, int y) override;
        void paint (juce::Graphics&) override;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OverlayBlocker)
    };

private:
    friend struct VorniqueEditorTestAccess;

    void timerCallback() override;

    void handlePadClick (int index);
    void handleAnalyseClick();
    void handleOkClick();
    void handleAnalysisStateChange();

    void drawResultScreen (juce::Graphics&);
    void drawConsole (juce::Graphics&, bool withResultLabel);
    void drawScaledBackground (juce::Graphics&, float scale);
    void drawScaledLogo (juce::Graphics&, float scale);

    static juce::Image loadImageResource (const char* resourceId);

    VorniqueAudioProcessor& audioProcessor;

    juce::Image backgroundImage;
    std::array<std::unique_ptr<SoundpadButton>, VorniqueAudioProcessor::numPads> pads;
    std::unique_ptr<SoundpadButton> analyseButton;
    std::unique_ptr<RotaryKnob> levelKnob;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> levelAttachment;
    std::unique_ptr<VUMeter> vuMeter;
    std::unique_ptr<NeedleVUMeter> needleMeter;
    juce::Image resultNakedImage;
    juce::Image resultWaitImage;
    juce::Image logoImage;
    juce::Typeface::Ptr customTypeface;
    TalentChecker talentChecker;
    std::unique_ptr<OverlayBlocker> overlay;
    juce::ComponentBoundsConstrainer constrainer;

    // The background and the logo at the size they are drawn at.
    ScaledImageCache scaledBackground;
    ScaledImageCache scaledLogo;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VorniqueAudioProcessorEditor)
};
