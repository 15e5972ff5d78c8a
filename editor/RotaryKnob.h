#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A rotary slider drawn as one knob image, turned to follow the slider's
    normalised value: upright at the middle of the range, 150 degrees either side
    at the ends. Dragging, the wheel and double-click are the slider's own. */
class RotaryKnob : public juce::Slider
{
public:
    /** Keeps a (shared) copy of the image, which shows the knob upright. An invalid
        image draws nothing; the slider still works. */
    explicit RotaryKnob (const juce::Image& image);
    ~RotaryKnob() override;

    /** Draws only the turned knob image, scaled to the component's bounds. */
    void paint (juce::Graphics&) override;

private:
    juce::Image knobImage;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RotaryKnob)
};
