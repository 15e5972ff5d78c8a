/*
 * Tests the processor's audio callback one block at a time against hand-computed numbers. It
 * covers input metering, tempo capture, and pad voices mixed with the level parameter times a +9
 * dB boost, clipped, then added to the input, with the bell added after the clip and left out of
 * the pad meter. CallbackFixture sets a 48 kHz, 64-sample context and silences every voice through
 * the test-access class. Each test then loads only the signals it needs with loadPad or loadVoice,
 * triggers, and calls process. Triggers are taken up by the next processBlock, so tests trigger
 * first and read voice state after processing.
 */
#include "ProcessorTestAccess.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using Access = VorniqueProcessorTestAccess;

namespace
{
    // About 2.818; every expected pad sample below carries this factor on top of the level
    // parameter's gain.
    const float padBoost = juce::Decibels::decibelsToGain (9.0f);
    // The bell is added at this gain whatever the level parameter holds, as the minimum-level test
    // shows.
    constexpr float bellGain = 0.31622776f;

    // Play head whose tempo can be set or removed between blocks, to see what hostBpm keeps when
    // the host stops reporting one.
    struct FakePlayHead : juce::AudioPlayHead
    {
        std::optional<double> bpm;

        // Reports a tempo only while bpm holds a value; every other field of the position is left
        // unset.
        juce::Optional<PositionInfo> getPosition() const override
        {
            PositionInfo info;
            if (bpm)
                info.setBpm (*bpm);
            return info;
        }
    };

    /** A processor whose voices hold test signals instead of the embedded sounds. */
    struct CallbackFixture : ::testing::Test
    {
        VorniqueAudioProcessor p;
        juce::MidiBuffer midi;

        // prepareToPlay is not called here, so the one test that checks the mix buffer's size
        // calls it itself and then silences the voices again.
        void SetUp() override
        {
            p.setRateAndBufferSizeDetails (48000.0, 64);
            Access::silenceAllVoices (p, 16);
            // At 0 dB the parameter's gain is 1, so pad output is the sound times padBoost alone.
            setLevelDb (0.0f);
        }

        // Moves the level as a host would, converting decibels to the parameter's normalised range
        // before setting it.
        void setLevelDb (float db)
        {
            auto* level = p.parameters.getParameter ("level");
            level->setValueNotifyingHost (level->convertTo0to1 (db));
        }

        // One channel vector makes a mono voice, which the level-table test shows feeding both
        // output channels.
        void loadPad (int index, std::vector<std::vector<float>> channels)
        {
            Access::loadVoice (Access::padVoice (p, index), channels);
        }

        // One constant per channel keeps every expected output a simple sum.
        static juce::AudioBuffer<float> constantBuffer (int numSamples, float left, float right)
        {
            juce::AudioBuffer<float> b (2, numSamples);
            for (int i = 0; i < numSamples; ++i)
            {
                b.setSample (0, i, left);
                b.setSample (1, i, right);
            }
            return b;
        }

        void process (juce::AudioBuffer<float>& b)  { p.processBlock (b, midi); }
    };

    // For example, ramp (100, 0.001f, 0.001f) holds 0.001 to 0.100, so an output sample at unity
    // gain tells which sound position was played.
    std::vector<float> ramp (int length, float start, float step)
    {
        std::vector<float> v ((size_t) length);
        for (int i = 0; i < length; ++i)
            v[(size_t) i] = start + step * (float) i;
        return v;
    }
}

TEST_F (CallbackFixture, MeasuresMeanOfChannelRmsAndPeakAndPassesAudioThrough)
{
    auto buffer = constantBuffer (64, 0.5f, 0.0f);
    buffer.setSample (0, 10, -0.8f);   // one negative spike on the left
    const auto input = buffer;

    process (buffer);

    // Left channel: 63 samples of 0.5 squared give 15.75, plus 0.64 for the spike, 16.39 in all;
    // sqrt (16.39 / 64) ≈ 0.506. The silent right channel has RMS 0, so the mean is ≈ 0.253.
    double sumSquares = 63 * 0.25 + 0.64;
    const float leftRms = (float) std::sqrt (sumSquares / 64.0);

    EXPECT_FLOAT_EQ (p.inputRms.load(), leftRms / 2.0f);   // mean of the two channels, not RMS of all samples
    EXPECT_FLOAT_EQ (p.inputPeak.load(), 0.8f);
    EXPECT_FLOAT_EQ (p.hostSampleRate.load(), 48000.0f);
    // No pad is triggered, so the pad meter is exactly zero.
    EXPECT_EQ (p.padMixRms.load(), 0.0f);

    // Compared bit for bit: with nothing triggered the callback leaves the audio untouched.
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 64; ++i)
            ASSERT_EQ (buffer.getSample (ch, i), input.getSample (ch, i));
}

TEST_F (CallbackFixture, TempoIsKeptWhenTheHostReportsNone)
{
    FakePlayHead head;
    auto buffer = constantBuffer (32, 0.0f, 0.0f);

    process (buffer);
    EXPECT_EQ (p.hostBpm.load(), 0.0f);   // no play head at all

    p.setPlayHead (&head);
    process (buffer);
    EXPECT_EQ (p.hostBpm.load(), 0.0f);   // play head without tempo

    head.bpm = 119.5;
    process (buffer);
    EXPECT_EQ (p.hostBpm.load(), 119.5f);

    // A tempo once seen is kept when the play head stops reporting one, and again after the play
    // head is removed.
    head.bpm.reset();
    process (buffer);
    EXPECT_EQ (p.hostBpm.load(), 119.5f);

    p.setPlayHead (nullptr);
    process (buffer);
    EXPECT_EQ (p.hostBpm.load(), 119.5f);
}

TEST_F (CallbackFixture, EmptyBlockTakesTriggersWithoutAdvancing)
{
    loadPad (0, { ramp (100, 0.1f, 0.0f), ramp (100, 0.1f, 0.0f) });
    loadPad (1, { {}, {} });   // a sound of length zero
    auto& longVoice = Access::padVoice (p, 0);

    // Measure something first so the zeros below are proven to be stored.
    auto loud = constantBuffer (8, 0.5f, 0.5f);
    process (loud);

    // Both triggers are taken up by the empty block. Pad 0 starts but stays at position 0 because
    // no samples pass, while pad 1 has no samples at all.
    p.triggerPad (0);
    p.triggerPad (1);
    juce::AudioBuffer<float> empty (2, 0);
    process (empty);

    // The empty block stores zeros rather than keeping the values measured from the loud block.
    EXPECT_EQ (p.inputRms.load(), 0.0f);
    EXPECT_EQ (p.inputPeak.load(), 0.0f);
    EXPECT_EQ (p.padMixRms.load(), 0.0f);
    EXPECT_TRUE (longVoice.playing.load());
    EXPECT_EQ (longVoice.playPosition, 0);
    EXPECT_FALSE (Access::padVoice (p, 1).playing.load());   // zero-length sound stops at once
}

TEST_F (CallbackFixture, BuffersFlaggedClearAreSilenceWhateverTheirMemoryHolds)
{
    // clear() zeroes the memory it flags, so only a write around the flag can
    // leave something else under it: then JUCE's measurements still take the
    // buffer as silence, while a plain read of its samples would not.
    auto flaggedClearHolding = [] (int numSamples, float stale)
    {
        juce::AudioBuffer<float> b (2, numSamples);
        b.clear();
        for (int ch = 0; ch < 2; ++ch)
            juce::FloatVectorOperations::fill (const_cast<float*> (b.getReadPointer (ch)), stale, numSamples);
        return b;
    };

    auto loud = constantBuffer (16, 0.5f, 0.5f);
    process (loud);   // so the zeros below are proven to be stored

    auto input = flaggedClearHolding (16, 0.7f);
    ASSERT_TRUE (input.hasBeenCleared());
    process (input);

    // Every sample holds 0.7, yet both meters read zero, so measurement goes by the flag.
    EXPECT_EQ (p.inputRms.load(), 0.0f);
    EXPECT_EQ (p.inputPeak.load(), 0.0f);

    // A voice whose buffer is flagged clear adds nothing, but still advances
    // and ends.
    auto& staleVoice = Access::padVoice (p, 1);
    // The 16-sample length matches the buffer swapped in next, so the 32-sample block below runs
    // past the sound's end.
    Access::loadVoice (staleVoice, { std::vector<float> (16, 0.0f) });
    staleVoice.buffer = flaggedClearHolding (16, 0.9f);
    ASSERT_TRUE (staleVoice.buffer.hasBeenCleared());
    p.triggerPad (1);

    auto buffer = constantBuffer (32, 0.1f, -0.1f);
    process (buffer);

    // The voice reaches its end inside the block, so it stops and its position returns to 0, yet
    // the stale 0.9 reaches neither the meter nor the output.
    EXPECT_EQ (p.padMixRms.load(), 0.0f);
    EXPECT_FALSE (staleVoice.playing.load());
    EXPECT_EQ (staleVoice.playPosition, 0);

    for (int i = 0; i < 32; ++i)
    {
        ASSERT_EQ (buffer.getSample (0, i), 0.1f) << i;
        ASSERT_EQ (buffer.getSample (1, i), -0.1f) << i;
    }
}

TEST_F (CallbackFixture, BellRunsToItsEndThenTheInputPassesThroughAndATriggerRestartsIt)
{
    auto& bell = Access::bellVoice (p);
    const auto left = ramp (100, 0.01f, 0.01f);
    const auto right = ramp (100, -0.01f, -0.01f);
    Access::loadVoice (bell, { left, right });

    // Input plus the bell from sample start of its sound, for count samples.
    auto expectBell = [&] (const juce::AudioBuffer<float>& out, int start, int count, const char* what)
    {
        for (int i = 0; i < count; ++i)
        {
            // At i = 0 of the first block this is 0.25 + bellGain × 0.01, the sound's first
            // sample.
            ASSERT_NEAR (out.getSample (0, i), 0.25f + bellGain * left[(size_t) (start + i)], 1e-6f) << what << " " << i;
            ASSERT_NEAR (out.getSample (1, i), -0.25f + bellGain * right[(size_t) (start + i)], 1e-6f) << what << " " << i;
        }
    };

    auto expectPassThrough = [] (const juce::AudioBuffer<float>& out, int from, const char* what)
    {
        for (int i = from; i < out.getNumSamples(); ++i)
        {
            ASSERT_EQ (out.getSample (0, i), 0.25f) << what << " " << i;
            ASSERT_EQ (out.getSample (1, i), -0.25f) << what << " " << i;
        }
    };

    p.triggerBell();
    auto first = constantBuffer (64, 0.25f, -0.25f);
    process (first);
    expectBell (first, 0, 64, "first block");
    EXPECT_TRUE (bell.playing.load());
    // 64 of the bell's 100 samples are used, and it is still playing.
    EXPECT_EQ (bell.playPosition, 64);

    // The last 36 samples, then the input alone.
    auto second = constantBuffer (64, 0.25f, -0.25f);
    process (second);
    expectBell (second, 64, 36, "second block");
    expectPassThrough (second, 36, "second block");
    EXPECT_FALSE (bell.playing.load());
    // The position returns to 0 at the end, so the next trigger starts from the first sample.
    EXPECT_EQ (bell.playPosition, 0);

    auto third = constantBuffer (64, 0.25f, -0.25f);
    process (third);
    expectPassThrough (third, 0, "third block");

    // Triggered again after its end, and again while it sounds: each time it
    // starts over from its first sample.
    p.triggerBell();
    auto fourth = constantBuffer (40, 0.25f, -0.25f);
    process (fourth);
    expectBell (fourth, 0, 40, "retriggered after its end");
    EXPECT_EQ (bell.playPosition, 40);

    p.triggerBell();
    auto fifth = constantBuffer (40, 0.25f, -0.25f);
    process (fifth);
    expectBell (fifth, 0, 40, "retriggered while sounding");
    EXPECT_EQ (bell.playPosition, 40);
    EXPECT_TRUE (bell.playing.load());
}

TEST_F (CallbackFixture, PadMixIsBoostedClippedThenAddedWithoutClippingTheSum)
{
    // 0.5 * +9 dB exceeds 1 and is clipped; -0.1 * +9 dB stays inside.
    loadPad (2, { std::vector<float> (64, 0.5f), std::vector<float> (64, -0.1f) });
    p.triggerPad (2);

    auto buffer = constantBuffer (64, 0.6f, -0.95f);
    process (buffer);

    EXPECT_FLOAT_EQ (buffer.getSample (0, 0), 1.6f);                       // 0.6 + clip(1.41) = 1.6: not limited
    // The right pad sample, -0.1 × padBoost ≈ -0.282, is inside the clip; the sum of ≈ -1.232 is
    // likewise left unlimited.
    EXPECT_FLOAT_EQ (buffer.getSample (1, 0), -0.95f + -0.1f * padBoost);
    // Mean of the channel RMS of the clipped mix: left 1.0, right ≈ 0.282, giving ≈ 0.641.
    const float expectedRms = (1.0f + 0.1f * padBoost) / 2.0f;
    EXPECT_NEAR (p.padMixRms.load(), expectedRms, 1e-6f);
    EXPECT_FLOAT_EQ (p.inputRms.load(), (0.6f + 0.95f) / 2.0f);           // measured before the pads
}

TEST_F (CallbackFixture, LevelGainTable)
{
    struct Case { float db; float expectedGain; };
    // The -100 dB case demands true silence: the tolerance of 1e-7 is below 0.01 × 10^-5 ×
    // padBoost ≈ 2.8e-7, which a plain -100 dB gain would give.
    const Case cases[] = {
        { 0.0f,    1.0f },
        { -20.0f,  0.1f },
        { 6.0f,    juce::Decibels::decibelsToGain (6.0f) },
        { -100.0f, 0.0f },
    };

    for (const auto& c : cases)
    {
        setLevelDb (c.db);
        // Reloaded and retriggered each round, so each case reads sample 5 of a fresh 32-sample
        // sound.
        loadPad (3, { std::vector<float> (32, 0.01f) });   // mono voice feeds both channels
        p.triggerPad (3);

        auto buffer = constantBuffer (32, 0.0f, 0.0f);
        process (buffer);

        for (int ch = 0; ch < 2; ++ch)
            EXPECT_NEAR (buffer.getSample (ch, 5), 0.01f * c.expectedGain * padBoost, 1e-7f) << c.db << " dB, channel " << ch;
    }
}

TEST_F (CallbackFixture, MinimumLevelSilencesPadsButTheyStillAdvanceAndTheBellSounds)
{
    setLevelDb (-100.0f);
    loadPad (0, { std::vector<float> (100, 0.5f), std::vector<float> (100, 0.5f) });
    Access::loadVoice (Access::bellVoice (p), { std::vector<float> (100, 1.0f), std::vector<float> (100, -1.0f) });
    p.triggerPad (0);
    p.triggerBell();

    auto buffer = constantBuffer (64, 0.9f, 0.0f);
    process (buffer);

    // Exactly zero, so at its floor the level gives no gain at all.
    EXPECT_EQ (p.padMixRms.load(), 0.0f);
    EXPECT_TRUE (p.isPadPlaying (0));
    // The silenced pad still advances by the block length.
    EXPECT_EQ (Access::padVoice (p, 0).playPosition, 64);
    // The bell is neither scaled by the level nor clipped.
    EXPECT_FLOAT_EQ (buffer.getSample (0, 0), 0.9f + bellGain);
    EXPECT_FLOAT_EQ (buffer.getSample (1, 0), -bellGain);
}

TEST_F (CallbackFixture, BellIsAddedAfterTheClipAndLeftOutOfThePadMeter)
{
    loadPad (0, { std::vector<float> (64, 1.0f), std::vector<float> (64, 1.0f) });
    // The mono bell of 1.0 feeds both channels.
    Access::loadVoice (Access::bellVoice (p), { std::vector<float> (64, 1.0f) });
    p.triggerPad (0);
    p.triggerBell();

    auto buffer = constantBuffer (64, 0.0f, 0.0f);
    process (buffer);

    // The pad, 1.0 × padBoost, is clipped to 1.0 before the bell is added, so the sum goes past
    // full scale. The pad meter reads the clipped pad alone, 1.0.
    EXPECT_FLOAT_EQ (buffer.getSample (0, 10), 1.0f + bellGain);
    EXPECT_FLOAT_EQ (buffer.getSample (1, 10), 1.0f + bellGain);
    EXPECT_FLOAT_EQ (p.padMixRms.load(), 1.0f);
}

TEST_F (CallbackFixture, NaNLevelGivesSilentPads)
{
    loadPad (0, { std::vector<float> (128, 0.2f), std::vector<float> (128, 0.2f) });
    // Stores NaN straight into the raw value, bypassing the parameter's range conversion.
    p.parameters.getRawParameterValue ("level")->store (std::numeric_limits<float>::quiet_NaN());
    p.triggerPad (0);

    auto buffer = constantBuffer (64, 0.0f, 0.0f);
    process (buffer);

    // The NaN gain yields zeros, not NaN samples, while the pad keeps playing.
    EXPECT_EQ (buffer.getSample (0, 0), 0.0f);
    EXPECT_EQ (p.padMixRms.load(), 0.0f);
    EXPECT_TRUE (p.isPadPlaying (0));
}

TEST_F (CallbackFixture, TwoPadsAreSummedBeforeTheClip)
{
    setLevelDb (-9.0f);   // total gain 1: the sum of the pads is what gets clipped
    loadPad (0, { std::vector<float> (16, 0.7f) });
    loadPad (1, { std::vector<float> (16, 0.6f) });
    p.triggerPad (0);
    p.triggerPad (1);

    auto buffer = constantBuffer (16, 0.0f, 0.0f);
    process (buffer);

    // 0.7 + 0.6 = 1.3 is clipped to 1.0; clipping each pad on its own would leave 1.3, since each
    // is below 1.
    EXPECT_NEAR (buffer.getSample (0, 0), 1.0f, 1e-6f);
}

TEST_F (CallbackFixture, SoundEndingInsideABlockStopsInThatBlock)
{
    setLevelDb (-9.0f);
    loadPad (4, { ramp (100, 0.001f, 0.001f), ramp (100, 0.001f, 0.001f) });
    p.triggerPad (4);

    auto first = constantBuffer (64, 0.0f, 0.0f);
    process (first);
    EXPECT_TRUE (p.isPadPlaying (4));
    // At -9 dB total gain is 1, so sample 63 is the ramp's 64th value, 0.064.
    EXPECT_NEAR (first.getSample (0, 63), 0.064f, 1e-6f);

    auto second = constantBuffer (64, 0.0f, 0.0f);
    process (second);
    EXPECT_FALSE (p.isPadPlaying (4));
    EXPECT_EQ (Access::padVoice (p, 4).playPosition, 0);
    // The second block continues at 0.065. The 36 values left (100 - 64) end with 0.100 at sample
    // 35, and sample 36 onward is silent.
    EXPECT_NEAR (second.getSample (0, 0), 0.065f, 1e-6f);
    EXPECT_NEAR (second.getSample (0, 35), 0.100f, 1e-6f);
    EXPECT_EQ (second.getSample (0, 36), 0.0f);

    auto third = constantBuffer (64, 0.0f, 0.0f);
    process (third);
    EXPECT_EQ (third.getMagnitude (0, 64), 0.0f);
}

TEST_F (CallbackFixture, SoundEndingExactlyAtTheBlockEndStops)
{
    loadPad (5, { std::vector<float> (64, 0.01f) });
    p.triggerPad (5);
    auto buffer = constantBuffer (64, 0.0f, 0.0f);
    process (buffer);
    // Position 64 equals the length 64, so the voice stops in this block rather than the next.
    EXPECT_FALSE (p.isPadPlaying (5));
}

TEST_F (CallbackFixture, RetriggerRestartsFromTheFirstSample)
{
    setLevelDb (-9.0f);
    loadPad (6, { ramp (200, 0.001f, 0.001f) });
    p.triggerPad (6);

    auto first = constantBuffer (50, 0.0f, 0.0f);
    process (first);
    EXPECT_EQ (Access::padVoice (p, 6).playPosition, 50);

    p.triggerPad (6);
    p.triggerPad (6);   // several triggers before a block start the sound once
    auto second = constantBuffer (50, 0.0f, 0.0f);
    process (second);
    // 0.001 is the ramp's first value, so playback restarted at position 0 instead of continuing
    // from 50.
    EXPECT_NEAR (second.getSample (1, 0), 0.001f, 1e-6f);
    EXPECT_EQ (Access::padVoice (p, 6).playPosition, 50);
    EXPECT_FALSE (Access::padVoice (p, 6).triggerPending.load());
}

TEST_F (CallbackFixture, MixBufferGrowsForLongerBlocksAndKeepsItsMemory)
{
    p.prepareToPlay (48000.0, 64);
    Access::silenceAllVoices (p, 16);
    setLevelDb (-9.0f);
    loadPad (0, { std::vector<float> (1000, 0.25f) });

    // prepareToPlay sized the mix buffer to the prepared block of 64 samples.
    EXPECT_EQ (Access::mixBuffer (p).getNumSamples(), 64);

    p.triggerPad (0);
    auto longBlock = constantBuffer (256, 0.0f, 0.0f);
    // 256 is longer than prepared, so the mix buffer grows during processBlock; the 1000-sample
    // pad still plays to the block's last sample at gain 1.
    process (longBlock);
    EXPECT_EQ (Access::mixBuffer (p).getNumSamples(), 256);
    EXPECT_NEAR (longBlock.getSample (0, 255), 0.25f, 1e-6f);

    const auto* storage = Access::mixBuffer (p).getReadPointer (0);
    auto shortBlock = constantBuffer (32, 0.0f, 0.0f);
    process (shortBlock);
    EXPECT_EQ (Access::mixBuffer (p).getReadPointer (0), storage);   // memory reused, not reallocated
    EXPECT_NEAR (shortBlock.getSample (1, 31), 0.25f, 1e-6f);
}

TEST_F (CallbackFixture, VoiceNotReadyPlaysNothingAndDoesNotAdvance)
{
    loadPad (7, { std::vector<float> (64, 0.5f) });
    auto& voice = Access::padVoice (p, 7);
    // A pending trigger on a voice marked not ready.
    voice.triggerPending.store (true);
    voice.setReady (false);

    auto buffer = constantBuffer (64, 0.0f, 0.0f);
    process (buffer);

    // The trigger is taken up, so playing is true, but nothing is mixed and the position stays at
    // 0.
    EXPECT_TRUE (voice.playing.load());
    EXPECT_EQ (voice.playPosition, 0);
    EXPECT_EQ (buffer.getMagnitude (0, 64), 0.0f);
}

TEST_F (CallbackFixture, InputAboveFullScaleIsNotClipped)
{
    auto buffer = constantBuffer (16, 2.0f, -3.0f);
    process (buffer);
    EXPECT_EQ (buffer.getSample (0, 0), 2.0f);
    EXPECT_EQ (buffer.getSample (1, 15), -3.0f);
    // The peak is the largest absolute value across both channels, here |-3|.
    EXPECT_EQ (p.inputPeak.load(), 3.0f);
}

TEST_F (CallbackFixture, OutputWithoutAnInputBusStartsSilent)
{
    // A host that switches the input bus off hands over output channels that
    // hold stale memory.
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (juce::AudioChannelSet::disabled());
    layout.outputBuses.add (juce::AudioChannelSet::stereo());
    ASSERT_TRUE (p.setBusesLayout (layout));
    // With the input disabled the processor has no input channels.
    ASSERT_EQ (p.getTotalNumInputChannels(), 0);

    auto buffer = constantBuffer (32, 12345.0f, -3.0e30f);
    process (buffer);

    // Output channels not filled by an input are zeroed, so 12345 and -3e30 become silence and the
    // input meter reads 0.
    EXPECT_EQ (buffer.getMagnitude (0, 32), 0.0f);
    EXPECT_EQ (p.inputRms.load(), 0.0f);

    loadPad (0, { std::vector<float> (32, 0.1f) });
    setLevelDb (-9.0f);
    p.triggerPad (0);
    auto withPad = constantBuffer (32, 7.0f, 7.0f);
    process (withPad);
    // The pad mixes onto the zeroed output: 0.1 at unity gain, with the 7.0 left in the block
    // discarded.
    EXPECT_NEAR (withPad.getSample (1, 4), 0.1f, 1e-6f);   // the pads still play
}
