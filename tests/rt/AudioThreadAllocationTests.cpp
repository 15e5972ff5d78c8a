#include "AllocationCounter.h"
#include "ProcessorTestAccess.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>

using AllocationCounter::countAllocations;
using Access = VorniqueProcessorTestAccess;

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int preparedBlockSize = 512;

    // Keeps a pointer observable, so the compiler cannot drop the allocation.
    void* volatile allocationSink = nullptr;

    struct TempoPlayHead : juce::AudioPlayHead
    {
        juce::Optional<PositionInfo> getPosition() const override
        {
            PositionInfo info;
            info.setBpm (123.0);
            info.setIsPlaying (true);
            return info;
        }
    };

    /** A processor prepared the way a host prepares it, with a play head that reports a tempo. */
    struct PreparedProcessor
    {
        explicit PreparedProcessor (int blockSize)
        {
            processor.setPlayHead (&playHead);
            processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
            processor.prepareToPlay (sampleRate, blockSize);
        }

        ~PreparedProcessor()  { processor.setPlayHead (nullptr); }

        /** One audio block, counting only what processBlock allocates on this thread. */
        std::int64_t processCounted (juce::AudioBuffer<float>& block)
        {
            return countAllocations ([&] { processor.processBlock (block, midi); });
        }

        TempoPlayHead playHead;
        VorniqueAudioProcessor processor;
        juce::MidiBuffer midi;
    };

    void fillWithSine (juce::AudioBuffer<float>& block, int& phase)
    {
        for (int i = 0; i < block.getNumSamples(); ++i, ++phase)
        {
            const auto x = 0.25f * std::sin (0.05f * (float) phase);
            block.setSample (0, i, x);
            block.setSample (1, i, -x);
        }
    }
}

TEST (AllocationCounter, CountsAllocationsOfTheArmedThreadOnly)
{
    // The checks below are only worth something if the counter really counts.
    EXPECT_EQ (countAllocations ([] {}), 0);

    EXPECT_GE (countAllocations ([] { allocationSink = new int (7); }), 1);
    delete static_cast<int*> (allocationSink);

    EXPECT_GE (countAllocations ([] { allocationSink = std::malloc (100); }), 1);
    std::free (allocationSink);

    // JUCE's buffers allocate through its HeapBlock, as the mix buffer does when it grows.
    EXPECT_GE (countAllocations ([] {
                   juce::AudioBuffer<float> b (2, 4096);
                   allocationSink = b.getWritePointer (0);
               }),
               1);

    // Another thread allocating while this one is armed is not counted here.
    std::atomic<bool> go { false }, done { false };
    std::thread other ([&] {
        while (! go.load())
            std::this_thread::yield();

        for (int i = 0; i < 100; ++i)
            delete new int (i);

        done.store (true);
    });

    EXPECT_EQ (countAllocations ([&] {
                   go.store (true);
                   while (! done.load())
                       std::this_thread::yield();
               }),
               0);
    other.join();
}

TEST (AudioThreadAllocations, NoneInBlocksUpToThePreparedSizeWhileOtherThreadsPlayAndAutomate)
{
    PreparedProcessor host (preparedBlockSize);
    auto& p = host.processor;
    auto* level = p.parameters.getParameter ("level");
    const auto* rawLevel = p.parameters.getRawParameterValue ("level");

    std::atomic<bool> stop { false };

    // The editor's side: pads clicked, and now and then the verdict's bell.
    std::thread messageThread ([&] {
        juce::Random random (17);

        for (int n = 0; ! stop.load(); ++n)
        {
            p.triggerPad (random.nextInt (VorniqueAudioProcessor::numPads));

            if (n % 16 == 0)
                p.triggerBell();

            std::this_thread::sleep_for (std::chrono::microseconds (300));
        }
    });

    // The host's side: the level automated in small steps over its whole range.
    std::thread automationThread ([&] {
        float normalised = 0.5f;

        while (! stop.load())
        {
            level->setValueNotifyingHost (normalised);
            normalised = normalised >= 1.0f ? 0.0f : normalised + 0.01f;
            std::this_thread::sleep_for (std::chrono::microseconds (100));
        }
    });

    juce::AudioBuffer<float> storage (2, preparedBlockSize);
    constexpr int blockSizes[] = { 512, 1, 64, 0, 333, 128, 511, 256, 17, 480, 2, 512 };
    constexpr int numBlocks = 20000;

    std::int64_t allocations = 0;
    int blocksWithPads = 0, blocksWithBell = 0, levelChanges = 0, phase = 0;
    float lastLevel = rawLevel->load();

    for (int n = 0; n < numBlocks; ++n)
    {
        const int size = blockSizes[(size_t) n % std::size (blockSizes)];
        juce::AudioBuffer<float> block (storage.getArrayOfWritePointers(), 2, size);
        fillWithSine (block, phase);

        allocations += host.processCounted (block);

        blocksWithPads += p.padMixRms.load() > 0.0f ? 1 : 0;
        blocksWithBell += Access::bellVoice (p).playing.load() ? 1 : 0;
        levelChanges += juce::exactlyEqual (rawLevel->load(), lastLevel) ? 0 : 1;
        lastLevel = rawLevel->load();

        // Leave the other threads time to act between blocks, as a real audio period would.
        if (n % 8 == 0)
            std::this_thread::sleep_for (std::chrono::microseconds (50));
    }

    stop.store (true);
    messageThread.join();
    automationThread.join();

    EXPECT_EQ (allocations, 0);

    // The paths that mix, scale, clip and add really ran.
    EXPECT_GT (blocksWithPads, 0);
    EXPECT_GT (blocksWithBell, 0);
    EXPECT_GT (levelChanges, 0);
}

TEST (AudioThreadAllocations, OnlyTheFirstBlockLongerThanPreparedAllocates)
{
    constexpr int preparedSize = 256, hostSize = 1024;

    PreparedProcessor host (preparedSize);
    host.processor.triggerPad (0);

    juce::AudioBuffer<float> longBlock (2, hostSize);
    juce::AudioBuffer<float> shortBlock (2, preparedSize / 2);
    int phase = 0;
    fillWithSine (longBlock, phase);
    fillWithSine (shortBlock, phase);

    // The mix buffer grows once: the one allocation on the audio thread.
    EXPECT_GE (host.processCounted (longBlock), 1);
    EXPECT_EQ (Access::mixBuffer (host.processor).getNumSamples(), hostSize);

    // Later blocks of that size, or shorter ones, reuse the memory.
    std::int64_t later = 0;
    for (int n = 0; n < 200; ++n)
    {
        if (n % 50 == 0)
            host.processor.triggerPad (n % VorniqueAudioProcessor::numPads);

        later += host.processCounted (n % 3 == 2 ? shortBlock : longBlock);
    }

    EXPECT_EQ (later, 0);
}
