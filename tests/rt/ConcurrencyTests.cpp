#include "VorniqueAudioProcessor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

namespace
{
    // Levels that survive the dB -> normalised -> dB round trip exactly, so any
    // value read anywhere must be one of them: the message thread moves the knob
    // through the first set, the host restores states holding the second.
    constexpr float knobLevels[] = { -100.0f, -50.0f, 0.0f, 3.0f, 6.0f };
    constexpr float restoredLevels[] = { -75.0f, -25.0f, 1.5f };

    bool isKnownLevel (float db)
    {
        const auto matches = [db] (float known) { return juce::exactlyEqual (db, known); };
        return std::any_of (std::begin (knobLevels), std::end (knobLevels), matches)
            || std::any_of (std::begin (restoredLevels), std::end (restoredLevels), matches);
    }

    float level (VorniqueAudioProcessor& p)  { return p.parameters.getRawParameterValue ("level")->load(); }

    void setLevel (VorniqueAudioProcessor& p, float db)
    {
        auto* parameter = p.parameters.getParameter ("level");
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (db));
    }
}

// The three threads a host runs at once: its audio thread in processBlock, the
// message thread clicking pads and turning the level knob (with JUCE's timers
// running), and a host thread saving and restoring the project's state.
TEST (Concurrency, AudioMessageAndHostThreadsShareOneProcessor)
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 256;
    constexpr int messageLoopRounds = 300;

    VorniqueAudioProcessor p;
    p.setRateAndBufferSizeDetails (sampleRate, blockSize);
    p.prepareToPlay (sampleRate, blockSize);

    // The states the host restores, saved beforehand by a second instance that
    // the host thread then uses to read back what it saves.
    VorniqueAudioProcessor reader;
    std::vector<juce::MemoryBlock> states;

    for (auto db : restoredLevels)
    {
        setLevel (reader, db);
        states.emplace_back();
        reader.getStateInformation (states.back());
    }

    std::atomic<bool> stop { false };
    std::atomic<int> unknownLevels { 0 }, badMeters { 0 };
    std::atomic<int> blocks { 0 }, blocksWithPads { 0 }, saves { 0 }, restores { 0 };

    std::thread audioThread ([&] {
        juce::AudioBuffer<float> storage (2, blockSize);
        juce::MidiBuffer midi;
        constexpr int sizes[] = { 256, 100, 31, 256, 7, 0, 200 };

        for (int n = 0; ! stop.load(); ++n)
        {
            juce::AudioBuffer<float> block (storage.getArrayOfWritePointers(), 2, sizes[n % 7]);

            for (int i = 0; i < block.getNumSamples(); ++i)
            {
                block.setSample (0, i, 0.1f * std::sin ((float) i * 0.1f));
                block.setSample (1, i, 0.0f);
            }

            p.processBlock (block, midi);

            if (! isKnownLevel (level (p)))
                ++unknownLevels;

            const float mix = p.padMixRms.load();

            if (! (mix >= 0.0f && mix <= 1.0f))
                ++badMeters;

            blocksWithPads += mix > 0.0f ? 1 : 0;
            ++blocks;
        }
    });

    std::thread hostThread ([&] {
        for (int n = 0; ! stop.load(); ++n)
        {
            if (n % 2 == 0)
            {
                juce::MemoryBlock saved;
                p.getStateInformation (saved);
                reader.setStateInformation (saved.getData(), (int) saved.getSize());

                if (! isKnownLevel (level (reader)))
                    ++unknownLevels;

                ++saves;
            }
            else
            {
                const auto& state = states[(size_t) (n / 2) % states.size()];
                p.setStateInformation (state.getData(), (int) state.getSize());
                ++restores;
            }

            std::this_thread::yield();
        }
    });

    // This thread is JUCE's message thread: between clicks it runs the
    // dispatch loop, so the value-tree state's timer flushes as it would live.
    for (int round = 0; round < messageLoopRounds; ++round)
    {
        p.triggerPad (round % VorniqueAudioProcessor::numPads);

        if (round % 16 == 0)
            p.triggerBell();

        setLevel (p, knobLevels[(size_t) round % std::size (knobLevels)]);

        // What the editor's timer reads.
        for (int pad = 0; pad < VorniqueAudioProcessor::numPads; ++pad)
            (void) p.isPadPlaying (pad);

        if (! std::isfinite (p.inputRms.load() + p.inputPeak.load() + p.padMixRms.load() + p.hostSampleRate.load()))
            ++badMeters;

        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
    }

    stop.store (true);
    audioThread.join();
    hostThread.join();

    EXPECT_EQ (unknownLevels.load(), 0);
    EXPECT_EQ (badMeters.load(), 0);

    // Every thread really did its share while the others ran.
    EXPECT_GT (blocks.load(), 0);
    EXPECT_GT (blocksWithPads.load(), 0);
    EXPECT_GT (saves.load(), 0);
    EXPECT_GT (restores.load(), 0);

    // Afterwards the processor is whole: the last restore is what it saves and plays.
    p.setStateInformation (states[1].getData(), (int) states[1].getSize());
    juce::MemoryBlock saved;
    p.getStateInformation (saved);
    EXPECT_EQ (level (p), restoredLevels[1]);
    EXPECT_EQ (saved, states[1]);
}
