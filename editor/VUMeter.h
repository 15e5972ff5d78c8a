#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>

/** A thin horizontal bar meter with rounded ends over -60 dB ... +6 dB. It polls
    a linear level 30 times a second: the bar jumps up at once and falls back by
    a fixed factor per tick. */
class VUMeter : public juce::Component,
                private juce::Timer
{
public:
    /** Shows the linear level stored at source, which must be non-null and
        outlive the meter. Starts polling at once. */
    explicit VUMeter (const std::atomic<float>* source);
    ~VUMeter() override;

    void paint (juce::Graphics&) override;

private:
    friend struct VUMeterTestAccess;

    void timerCallback() override;

    const std::atomic<float>* source;
    float displayLevel = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VUMeter)
};
