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
    const auto& image = showPressed ? pressedImage : normalImage;

    if (! image.isValid())
        return;

    // Each face is resampled once per size and then blitted: the window redraws
    // every pad 30 times a second while an analysis runs.
    const auto area = getLocalBounds().toFloat();
    const float pixelScale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const int width = juce::roundToInt (area.getWidth() * pixelScale);
    const int height = juce::roundToInt (area.getHeight() * pixelScale);

    if (width <= 0 || height <= 0)
        return;

    auto& scaled = showPressed ? scaledPressedImage : scaledNormalImage;

    if (scaled.getWidth() != width || scaled.getHeight() != height)
        scaled = image.rescaled (width, height, juce::Graphics::highResamplingQuality);

    if (juce::approximatelyEqual (pixelScale, 1.0f))
        g.drawImageAt (scaled, 0, 0);
    else
        g.drawImage (scaled, area, juce::RectanglePlacement::stretchToFit);
}
