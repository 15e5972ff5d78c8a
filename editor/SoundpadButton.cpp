#include "SoundpadButton.h"

SoundpadButton::SoundpadButton (const juce::Image& normal, const juce::Image& pressed)
    : normalImage (normal), pressedImage (pressed)
{
}

SoundpadButton::~SoundpadButton() = default;

void SoundpadButton::mouseDown (const juce::MouseEvent&)
{
    // Pads fire on the press, so a sound starts as early as possible; the event
    // itself doesn't matter (a right-click or each click of a double-click counts).
    isDown = true;
    repaint();

    if (onClick != nullptr)
        onClick();
}

void SoundpadButton::mouseUp (const juce::MouseEvent&)
{
    isDown = false;
    repaint();
}

void SoundpadButton::paint (juce::Graphics& g)
{
    const bool showPressed = isDown || isLit;

    // Each face keeps its own copy at the pad's size: lit pads flip faces
    // while the window redraws every pad 30 times a second.
    if (showPressed)
        scaledPressedImage.draw (g, pressedImage, getLocalBounds().toFloat());
    else
        scaledNormalImage.draw (g, normalImage, getLocalBounds().toFloat());
}
