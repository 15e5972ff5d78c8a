#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Helpers for headless component tests: nothing here touches the desktop. */
namespace ComponentTestUtils
{
    /** Paints the component (and its children) into a cleared ARGB image of its size. */
    inline juce::Image render (juce::Component& component)
    {
        juce::Image image (juce::Image::ARGB, component.getWidth(), component.getHeight(), true,
                           juce::SoftwareImageType());
        juce::Graphics g (image);
        component.paintEntireComponent (g, true);
        return image;
    }

    inline juce::Image solidImage (juce::Colour colour, int width, int height)
    {
        juce::Image image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
        juce::Graphics g (image);
        g.fillAll (colour);
        return image;
    }

    /** A mouse event on the component, as JUCE would deliver it for the given
        buttons, modifiers and click count. */
    inline juce::MouseEvent mouseEvent (juce::Component& component, juce::Point<float> position,
                                        juce::ModifierKeys modifiers, int numberOfClicks = 1)
    {
        const auto now = juce::Time::getCurrentTime();

        return { juce::Desktop::getInstance().getMainMouseSource(), position, modifiers,
                 juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                 juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                 juce::MouseInputSource::defaultTiltY, &component, &component, now, position, now,
                 numberOfClicks, false };
    }

    /** Lets JUCE's message loop run (timers included) until the condition holds
        or the time limit passes. */
    template <typename Condition>
    bool runMessageLoopUntil (Condition condition, int timeLimitMs)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeLimitMs;

        while (! condition() && juce::Time::getMillisecondCounter() < end)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (10);

        return condition();
    }
}
