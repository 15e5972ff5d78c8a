#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>

/** An analogue-style needle over -30 dB ... 0 dB, drawn over a dial that belongs
    to the window behind it. It polls a linear level 120 times a second and
    smooths its decibel value. Clicks go through it to the component beneath. */
class NeedleVUMeter : public juce::Component,
                      private juce::Timer
{
public:
    /** Shows the linear level stored at source, which must be non-null and
        outlive the meter. Starts polling at once. */
    explicit NeedleVUMeter (const std::atomic<float>* source);
    ~NeedleVUMeter() override;

    /** Draws the needle only: a faint shadow, then the needle over it. */
    void paint (juce::Graphics&) override;

private:
    friend struct NeedleVUMeterTestAccess;

    void timerCallback() override;

    const std::atomic<float>* source;
    float needleDb = -60.0f;

public:
    /** The needle's pivot in the parent's coordinates, converted to the meter's
        own at every paint. The owner sets it after placing the meter. */
    float pivotX = 0.0f;
    float pivotY = 0.0f;

    /** Distances in pixels from the pivot to the needle's tip and to its visible start. */
    float needleLength = 63.0f;
    float needleStart = 17.0f;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NeedleVUMeter)
};
