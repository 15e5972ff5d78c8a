/*
 * Polls a linear level 30 times a second into a display level that jumps to any higher reading and
 * otherwise decays by 0.95 per tick, and paints it as a gradient bar inside a rounded background.
 * The timer, started in the constructor and stopped in the destructor, is the only writer of
 * displayLevel; paint only reads it.
 */
#include "VUMeter.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace
{
    constexpr int refreshRateHz = 30;
    // At 30 ticks a second, 0.95 per tick is a fall of about 13.4 dB each second (0.95^30 ≈
    // 0.215).
    constexpr float fallFactor = 0.95f;

    constexpr float floorDb = -60.0f;
    constexpr float rangeDb = 66.0f; // -60 dB ... +6 dB
    constexpr float inset = 2.0f;
    constexpr float cornerProportion = 0.3f;

    const juce::Colour backgroundColour { 0xff3d2b1a };
    const juce::Colour lowColour { 0xffd4a017 };
    const juce::Colour midColour { 0xffe8a020 };
    const juce::Colour highColour { 0xffcc3300 };
    constexpr double midColourPosition = 0.7;
}

VUMeter::VUMeter (const std::atomic<float>* sourceToUse)
    : source (sourceToUse)
{
    jassert (source != nullptr);
    startTimerHz (refreshRateHz);
}

VUMeter::~VUMeter()
{
    // Stops the ticks before the component is torn down.
    stopTimer();
}

void VUMeter::timerCallback()
{
    const float level = source->load();

    // An equal level is not a rise, so a steady input alternates with its fall.
    if (displayLevel < level)
        displayLevel = level;
    else
        displayLevel *= fallFactor;

    repaint();
}

void VUMeter::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    const float corner = cornerProportion * h;

    g.setColour (backgroundColour);
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, corner);

    const float db = juce::Decibels::gainToDecibels (displayLevel, floorDb);
    // For example, a level of 0.1 is -20 dB, which fills (−20 + 60) / 66 ≈ 0.61 of the inner
    // width; any level at or below 0.001 (−60 dB) draws no bar.
    const float normalised = juce::jlimit (0.0f, 1.0f, (db - floorDb) / rangeDb);

    if (normalised > 0.0f)
    {
        const float innerW = juce::jmax (w - 2.0f * inset, 0.0f);
        const float innerH = juce::jmax (h - 2.0f * inset, 0.0f);

        // The gradient spans the whole inner width, so each point of the bar
        // keeps its colour whatever the level.
        juce::ColourGradient gradient (lowColour, inset, 0.0f, highColour, inset + innerW, 0.0f, false);
        gradient.addColour (midColourPosition, midColour);
        g.setGradientFill (gradient);

        g.fillRoundedRectangle (inset, inset, innerW * normalised, innerH, corner - 1.0f);
    }
}
