/*
 * Stress-tests one processor while three threads use it at once. A worker thread feeds sine blocks
 * through processBlock under the callback lock. A second worker saves and restores the state about
 * once a millisecond. The test thread opens, drives, paints and closes the editor a hundred times.
 * The shared atomics stop both workers and count their work, so the final checks show that each
 * worker really ran alongside the editor rounds.
 */
#include "ProcessorTestAccess.h"

#include <juce_events/juce_events.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

// Hosts open and close the window while audio runs and projects are saved and
// loaded. This runs all of that at once for a while.
TEST (Stability, EditorOpenedAndClosedWhileAudioAndStateThreadsRun)
{
    VorniqueAudioProcessor processor;
    processor.setRateAndBufferSizeDetails (48000.0, 256);
    processor.prepareToPlay (48000.0, 256);

    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 }, saves { 0 };

    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        int n = 0;

        while (! stop.load())
        {
            // The phase runs on across blocks (n * 256 + i) at 0.05 rad per sample, so each
            // 256-sample block spans 12.8 rad, about two periods, and no block is silent.
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 256; ++i)
                    buffer.setSample (ch, i, 0.3f * (float) std::sin (0.05 * (n * 256 + i)));

            // Held the way a host holds it around each callback, so any code that takes this lock
            // waits for a whole block.
            const juce::ScopedLock sl (processor.getCallbackLock());
            processor.processBlock (buffer, midi);
            ++n;
            blocks.store (n);
        }
    });

    std::thread host ([&]
    {
        juce::MemoryBlock state;
        int n = 0;

        while (! stop.load())
        {
            processor.getStateInformation (state);
            processor.setStateInformation (state.getData(), (int) state.getSize());
            saves.store (++n);
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }
    });

    auto* level = processor.parameters.getParameter ("level");

    for (int round = 0; round < 100; ++round)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
        ASSERT_NE (editor, nullptr);
        EXPECT_EQ (editor->getWidth(), 1050);

        // All ten voices retriggered while the window is up.
        for (int pad = 0; pad < VorniqueAudioProcessor::numPads; ++pad)
            processor.triggerPad (pad);
        processor.triggerBell();
        // The normalised level steps through 0.0, 0.1 … 1.0 and wraps; round 23 gives 23 % 11 = 1,
        // so 0.1.
        level->setValueNotifyingHost ((float) (round % 11) / 10.0f);

        juce::Image snapshot (juce::Image::ARGB, 1050, 700, true);
        {
            juce::Graphics g (snapshot);
            editor->paintEntireComponent (g, false);
        }

        // Runs the message loop for 2 ms so that queued messages reach the editor while it still
        // exists.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (2);
        editor.reset();
    }

    // Both workers are joined before the counters are read, so the checks see their final values.
    stop.store (true);
    audio.join();
    host.join();

    EXPECT_GT (blocks.load(), 100);
    EXPECT_GT (saves.load(), 10);
    EXPECT_TRUE (std::isfinite (processor.inputRms.load()));
    EXPECT_GT (processor.inputRms.load(), 0.0f);
}
