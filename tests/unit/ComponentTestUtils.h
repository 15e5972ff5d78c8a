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
        buttons, modifiers and click count. (JUCE's slider takes one wheel event
        per event time, so successive wheel events need times of their own.) */
    inline juce::MouseEvent mouseEvent (juce::Component& component, juce::Point<float> position,
                                        juce::ModifierKeys modifiers, int numberOfClicks = 1,
                                        juce::Time eventTime = juce::Time::getCurrentTime())
    {
        return { juce::Desktop::getInstance().getMainMouseSource(), position, modifiers,
                 juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                 juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                 juce::MouseInputSource::defaultTiltY, &component, &component, eventTime, position, eventTime,
                 numberOfClicks, false };
    }

    /** A press at from, a drag to to and the release there, with the left button. */
    inline void dragMouse (juce::Component& component, juce::Point<float> from, juce::Point<float> to)
    {
        const auto button = juce::ModifierKeys::leftButtonModifier;
        component.mouseDown (mouseEvent (component, from, button));
        component.mouseDrag (mouseEvent (component, to, button));
        component.mouseUp (mouseEvent (component, to, {}));
    }

    /** One turn of the mouse wheel over the component, deltaY > 0 away from the
        user; each call is a new wheel event. */
    inline void turnWheel (juce::Component& component, float deltaY)
    {
        static juce::int64 lastEventMs = 0;
        lastEventMs = juce::jmax (lastEventMs + 1, juce::Time::currentTimeMillis());

        juce::MouseWheelDetails wheel;
        wheel.deltaX = 0.0f;
        wheel.deltaY = deltaY;
        wheel.isReversed = false;
        wheel.isSmooth = false;
        wheel.isInertial = false;

        const auto centre = component.getLocalBounds().getCentre().toFloat();
        component.mouseWheelMove (mouseEvent (component, centre, {}, 1, juce::Time (lastEventMs)), wheel);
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
