#pragma once

#include "ScaledImageCache.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** A two-image push pad: shows its pressed image while a mouse button is held on
    it or while it is lit, and fires onClick at the moment of every mouse-down. */
class SoundpadButton : public juce::Component
{
public:
    /** Keeps (shared) copies of both images; onClick is empty and the pad is
        neither held nor lit. An invalid image draws nothing in its states. */
    SoundpadButton (const juce::Image& normal, const juce::Image& pressed);
    ~SoundpadButton() override;

    /** Marks the pad as held and fires onClick, whatever the button, modifiers
        or click count. */
    void mouseDown (const juce::MouseEvent&) override;

    /** Releases the pad, wherever the pointer is. */
    void mouseUp (const juce::MouseEvent&) override;

    /** Stretches the current image over the whole pad. */
    void paint (juce::Graphics&) override;

    /** Called on every mouse-down; skipped while empty. */
    std::function<void()> onClick;

private:
    juce::Image normalImage;
    juce::Image pressedImage;
    ScaledImageCache scaledNormalImage, scaledPressedImage;   // the faces at the current size

public:
    /** True from a mouse-down on the pad until the matching mouse-up; read-only for callers. */
    bool isDown = false;

    /** True while the pad's sound plays. Written only by the owner, which
        repaints the pad when the value changes. */
    bool isLit = false;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SoundpadButton)
};
