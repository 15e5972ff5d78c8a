#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <cstdlib>

// JUCE's message manager runs without a display, so GUI classes, fonts and
// timers can be exercised headless.
int main (int argc, char** argv)
{
    // Stay off any X server, even one that happens to run on JUCE's default
    // display: these tests never show a window, and a display that comes and
    // goes under them would break them. An empty name would not do: JUCE
    // then opens :0. A name without a colon names no display at all.
    setenv ("DISPLAY", "none", 1);

    ::testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    return RUN_ALL_TESTS();
}
