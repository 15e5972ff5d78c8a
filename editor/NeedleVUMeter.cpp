#include "NeedleVUMeter.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>

namespace
{
    constexpr int refreshRateHz = 120;
    constexpr float smoothing = 0.12f;
    constexpr float floorDb = -60.0f;

    constexpr float scaleLowDb = -30.0f;
    constexpr float scaleSpanDb = 30.0f;
    constexpr float angleSpan = 1.5708f;   // 45 degrees either side of upright
    constexpr float angleOffset = 0.7854f;

    const juce::Colour shadowColour { 0x25000000 };
    const juce::Colour needleColour { 0xff1a1a1a };
    constexpr float shadowOffset = 0.5f;
    constexpr float shadowThickness = 1.4f;
    constexpr float needleThickness = 0.9f;
}

NeedleVUMeter::NeedleVUMeter (const std::atomic<float>* sourceToUse)
    : source (sourceToUse)
{
    jassert (source != nullptr);
    setInterceptsMouseClicks (false, false);
    startTimerHz (refreshRateHz);
}

NeedleVUMeter::~NeedleVUMeter()
{
    stopTimer();
}

void NeedleVUMeter::timerCallback()
{
    const float target = juce::Decibels::gainToDecibels (source->load(), floorDb);

    needleDb += (target - needleDb) * smoothing;
    repaint();
}

void NeedleVUMeter::paint (juce::Graphics& g)
{
    const float t = needleDb < scaleLowDb ? 0.0f
                                          : (juce::jmin (needleDb, 0.0f) - scaleLowDb) / scaleSpanDb;
    const float angle = t * angleSpan - angleOffset;

    // y grows downwards, so a positive angle leans the needle to the right.
    const juce::Point<float> direction { std::sin (angle), -std::cos (angle) };

    // The pivot is kept in the parent's coordinates so it stays put on the dial
    // whatever the meter's own position.
    const juce::Point<float> pivot { pivotX - (float) getX(), pivotY - (float) getY() };

    const auto base = pivot + direction * needleStart;
    const auto tip = pivot + direction * needleLength;
    const juce::Point<float> offset { shadowOffset, shadowOffset };

    g.setColour (shadowColour);
    g.drawLine (juce::Line<float> (base + offset, tip + offset), shadowThickness);

    g.setColour (needleColour);
    g.drawLine (juce::Line<float> (base, tip), needleThickness);
}
