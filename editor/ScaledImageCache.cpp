#include "ScaledImageCache.h"

void ScaledImageCache::draw (juce::Graphics& g, const juce::Image& source, juce::Rectangle<float> area,
                             juce::Colour opaqueBackdrop)
{
    if (! source.isValid())
        return;

    const float pixelScale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const int width = juce::roundToInt (area.getWidth() * pixelScale);
    const int height = juce::roundToInt (area.getHeight() * pixelScale);

    if (width <= 0 || height <= 0)
        return;

    if (scaled.getWidth() != width || scaled.getHeight() != height)
    {
        if (opaqueBackdrop.isOpaque())
        {
            scaled = juce::Image (juce::Image::RGB, width, height, false);
            juce::Graphics sg (scaled);
            sg.fillAll (opaqueBackdrop);
            sg.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
            sg.drawImage (source, scaled.getBounds().toFloat(), juce::RectanglePlacement::stretchToFit);
        }
        else
        {
            scaled = source.rescaled (width, height, juce::Graphics::highResamplingQuality);
        }
    }

    // On whole pixels at a physical scale of 1 the copy is blitted; anywhere
    // else it is stretched, which is still far cheaper than the full-size image.
    const auto onPixels = area.withPosition (area.getPosition().roundToInt().toFloat());

    if (juce::approximatelyEqual (pixelScale, 1.0f) && onPixels == area
        && juce::approximatelyEqual (area.getWidth(), (float) width)
        && juce::approximatelyEqual (area.getHeight(), (float) height))
        g.drawImageAt (scaled, juce::roundToInt (area.getX()), juce::roundToInt (area.getY()));
    else
        g.drawImage (scaled, area, juce::RectanglePlacement::stretchToFit);
}
