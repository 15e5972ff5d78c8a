#include "RotaryKnob.h"

namespace
{
    // The image turns through 300 degrees in all: half of it either side of upright.
    constexpr float angleSpan = 5.23598f;
    constexpr float angleOffset = 2.61799f;

    constexpr float rotaryStartAngle = 0.5236027f;
    constexpr float rotaryEndAngle = 5.7595825f;
}

RotaryKnob::RotaryKnob (const juce::Image& image)
    : knobImage (image)
{
    setSliderStyle (juce::Slider::RotaryVerticalDrag);
    setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    setRotaryParameters (rotaryStartAngle, rotaryEndAngle, true);
}

RotaryKnob::~RotaryKnob() = default;

void RotaryKnob::paint (juce::Graphics& g)
{
    if (! knobImage.isValid())
        return;

    const double value = getValue();
    const double proportion = valueToProportionOfLength (value);
    const float angle = (float) proportion * angleSpan - angleOffset;

    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    const auto iw = (float) knobImage.getWidth();
    const auto ih = (float) knobImage.getHeight();

    // Turn about the image's own centre first, then stretch to the knob's box.
    const auto transform = juce::AffineTransform::translation (-iw / 2.0f, -ih / 2.0f)
                               .rotated (angle)
                               .scaled (w / iw, h / ih)
                               .translated (w / 2.0f, h / 2.0f);

    g.drawImageTransformed (knobImage, transform, false);
}
