#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

// JUCE's message manager runs without a display, so GUI classes, fonts and
// timers can be exercised headless.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    return RUN_ALL_TESTS();
}
