#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Draws an image stretched over an area from a copy resampled, once, for that
    area; while the area stays the same, every later draw is a plain copy of
    pixels. The window redraws 30 times a second while an analysis runs, and
    resampling the full-size images through a transform every frame costs far
    more than that leaves time for. */
class ScaledImageCache
{
public:
    /** Draws source stretched over area (in g's coordinates, edges anywhere, also
        between pixels), with high-quality resampling. With an opaque backdrop the
        copy is kept without alpha: what the image leaves uncovered shows the
        backdrop, and the copy is blitted rather than blended. An invalid source
        draws nothing. */
    void draw (juce::Graphics& g, const juce::Image& source, juce::Rectangle<float> area,
               juce::Colour opaqueBackdrop = juce::Colours::transparentBlack);

private:
    /** Makes the copy width x height pixels, with source stretched over placement
        within it, unless it is that already. */
    void update (const juce::Image& source, juce::Rectangle<float> placement, int width, int height,
                 juce::Colour opaqueBackdrop);

    juce::Image scaled;
    juce::Rectangle<float> scaledPlacement;
};
