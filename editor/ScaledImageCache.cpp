#include "ScaledImageCache.h"

#include <cmath>

void ScaledImageCache::draw (juce::Graphics& g, const juce::Image& source, juce::Rectangle<float> area,
                             juce::Colour opaqueBackdrop)
{
    if (! source.isValid() || area.isEmpty())
        return;

    const float pixelScale = g.getInternalContext().getPhysicalPixelScaleFactor();

    if (juce::approximatelyEqual (pixelScale, 1.0f))
    {
        // One unit is one pixel: the copy starts at the whole pixel where the
        // area starts, with the image placed within it as it falls between
        // pixels, so that blitting it draws what stretching the source would.
        const juce::Point<float> origin { std::floor (area.getX()), std::floor (area.getY()) };
        const auto placement = area - origin;

        update (source, placement, (int) std::ceil (placement.getRight()), (int) std::ceil (placement.getBottom()),
                opaqueBackdrop);
        g.drawImageAt (scaled, (int) origin.x, (int) origin.y);
        return;
    }

    // On a scaled display the copy is made at the area's size in physical
    // pixels and stretched over it, which is still far cheaper than the source.
    const int width = juce::roundToInt (area.getWidth() * pixelScale);
    const int height = juce::roundToInt (area.getHeight() * pixelScale);

    if (width <= 0 || height <= 0)
        return;

    update (source, { (float) width, (float) height }, width, height, opaqueBackdrop);
    g.drawImage (scaled, area, juce::RectanglePlacement::stretchToFit);
}

void ScaledImageCache::update (const juce::Image& source, juce::Rectangle<float> placement, int width, int height,
                               juce::Colour opaqueBackdrop)
{
    if (scaled.isValid() && scaled.getWidth() == width && scaled.getHeight() == height && scaledPlacement == placement)
        return;

    const bool opaque = opaqueBackdrop.isOpaque();
    scaled = juce::Image (opaque ? juce::Image::RGB : juce::Image::ARGB, width, height, ! opaque);
    scaledPlacement = placement;

    juce::Graphics sg (scaled);

    if (opaque)
        sg.fillAll (opaqueBackdrop);

    sg.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    sg.drawImage (source, placement, juce::RectanglePlacement::stretchToFit);
}
