#include "VirtualDisplay.h"

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <iostream>
#include <memory>

namespace
{
    std::unique_ptr<VirtualDisplay> display;
}

bool testRunHasDisplay()
{
    return display != nullptr && display->isAvailable();
}

// The message thread is this one, as in a host: plug-ins are created, saved,
// restored and given their editors here, and JUCE's message loop runs here
// whenever a test dispatches messages.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);

    // A desktop host has a display; the editor tests need one for LV2. It
    // must exist before JUCE (the host's or a plug-in's) first looks for one.
    if (! ::testing::GTEST_FLAG (list_tests))
    {
        display = std::make_unique<VirtualDisplay>();

        // Without Xvfb the tests that need a display skip; with a broken one
        // they would skip too, so that is a failure.
        if (! display->getProblem().empty())
        {
            std::cerr << "FAIL: " << display->getProblem() << std::endl;
            return 1;
        }
    }

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juceInitialiser;
        result = RUN_ALL_TESTS();
    }

    display.reset();
    return result;
}
