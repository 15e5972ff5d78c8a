#pragma once

#include "VorniqueAudioProcessor.h"
#include "VorniqueAudioProcessorEditor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

/** Reaches the editor's private parts: its children, its sequencer, its images and
    its timer tick, so tests can drive the window without a message loop. */
struct VorniqueEditorTestAccess
{
    using Editor = VorniqueAudioProcessorEditor;

    static SoundpadButton& pad (Editor& e, int index)         { return *e.pads[(size_t) index]; }
    static SoundpadButton& analyseButton (Editor& e)          { return *e.analyseButton; }
    static RotaryKnob& levelKnob (Editor& e)                  { return *e.levelKnob; }
    static VUMeter& vuMeter (Editor& e)                       { return *e.vuMeter; }
    static NeedleVUMeter& needleMeter (Editor& e)             { return *e.needleMeter; }
    static Editor::OverlayBlocker& overlay (Editor& e)        { return *e.overlay; }
    static TalentChecker& checker (Editor& e)                 { return e.talentChecker; }
    static juce::Image& backgroundImage (Editor& e)           { return e.backgroundImage; }
    static juce::Typeface::Ptr& customTypeface (Editor& e)    { return e.customTypeface; }
    static bool isTimerRunning (Editor& e)                    { return e.isTimerRunning(); }
    static int timerInterval (Editor& e)                      { return e.getTimerInterval(); }

    /** One 33 ms tick of the editor's timer. */
    static void tick (Editor& e)                              { e.timerCallback(); }
};

/** The meters' level readouts and timer ticks, for the meter tests and for the
    editor tests that check which measurement each meter is fed. */
struct VUMeterTestAccess
{
    static void tick (VUMeter& m)                 { m.timerCallback(); }
    static float& displayLevel (VUMeter& m)       { return m.displayLevel; }
    static int timerInterval (const VUMeter& m)   { return m.isTimerRunning() ? m.getTimerInterval() : 0; }
};

struct NeedleVUMeterTestAccess
{
    static void tick (NeedleVUMeter& m)                { m.timerCallback(); }
    static float& needleDb (NeedleVUMeter& m)          { return m.needleDb; }
    static int timerInterval (const NeedleVUMeter& m)  { return m.isTimerRunning() ? m.getTimerInterval() : 0; }
};

namespace editor_test
{
    /** The sequencer's timer is a private base; a C-style cast may name an
        inaccessible base, and the timer's own callback is public. */
    inline juce::Timer& timerOf (TalentChecker& checker)      { return (juce::Timer&) checker; }

    /** One 66 ms tick of the sequencer. */
    inline void tickChecker (TalentChecker& checker)          { timerOf (checker).timerCallback(); }

    /** Ticks that take a freshly started analysis to its verdict. */
    constexpr int ticksToVerdict = 150;

    inline const juce::String noSignalText { "Aucun signal detecte.\nJouez de la musique !" };

    /** Delivers a mouse-down (and its mouse-up) at a point in the editor to the
        component that JUCE's peer would hand it to: the front-most visible child
        that takes clicks there. Returns that component. */
    inline juce::Component* clickAt (juce::Component& editor, juce::Point<int> where,
                                     juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        auto* target = editor.getComponentAt (where);

        if (target == nullptr)
            return nullptr;

        const auto local = target->getLocalPoint (&editor, where.toFloat());
        const auto now = juce::Time::getCurrentTime();
        const juce::MouseEvent down (juce::Desktop::getInstance().getMainMouseSource(), local, mods,
                                     juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                                     target, target, now, local, now, 1, false);
        target->mouseDown (down);

        const juce::MouseEvent up (juce::Desktop::getInstance().getMainMouseSource(), local,
                                   juce::ModifierKeys(), juce::MouseInputSource::defaultPressure,
                                   0.0f, 0.0f, 0.0f, 0.0f, target, target, now, local, now, 1, false);
        target->mouseUp (up);
        return target;
    }

    inline juce::Point<int> centreOf (const juce::Component& c)
    {
        return c.getBounds().getCentre();
    }

    /** A processor prepared as a host's wrapper would: 48 kHz, 512-sample blocks. */
    struct PreparedProcessor
    {
        static constexpr double sampleRate = 48000.0;
        static constexpr int blockSize = 512;

        PreparedProcessor()
        {
            processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
            processor.prepareToPlay (sampleRate, blockSize);
        }

        /** Runs one audio block of a 750 Hz sine (64 samples a period, so a block
            holds whole periods) at the given amplitude (0 gives
            silence) through the processor. */
        void runBlock (float amplitude)
        {
            buffer.setSize (2, blockSize);

            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < blockSize; ++i)
                    buffer.setSample (ch, i, amplitude * std::sin (juce::MathConstants<float>::twoPi
                                                                   * (float) ((phase + i) % 64) / 64.0f));

            phase += blockSize;
            processor.processBlock (buffer, midi);
        }

        VorniqueAudioProcessor processor;
        juce::AudioBuffer<float> buffer;
        juce::MidiBuffer midi;
        int phase = 0;
    };
}
