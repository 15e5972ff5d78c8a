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
    const auto& image = (isDown || isLit) ? pressedImage : normalImage;

    if (! image.isValid())
        return;

    g.drawImage (image, getLocalBounds().toFloat(), juce::RectanglePlacement::stretchToFit);
}
