#include "ProcessorTestAccess.h"
#include "SampleLoading.h"

#include <BinaryData.h>
#include <juce_audio_formats/juce_audio_formats.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using Access = VorniqueProcessorTestAccess;

namespace
{
    juce::MemoryBlock makeWav (const std::vector<std::vector<float>>& channels, double rate)
    {
        juce::MemoryBlock block;
        {
            juce::WavAudioFormat wav;
            auto* stream = new juce::MemoryOutputStream (block, false);
            std::unique_ptr<juce::AudioFormatWriter> writer (
                wav.createWriterFor (stream, rate, (unsigned int) channels.size(), 24, {}, 0));
            if (writer == nullptr)
            {
                delete stream;
                return {};
            }

            juce::AudioBuffer<float> buffer ((int) channels.size(), (int) channels.front().size());
            for (size_t ch = 0; ch < channels.size(); ++ch)
                buffer.copyFrom ((int) ch, 0, channels[ch].data(), (int) channels[ch].size());
            writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
        }
        return block;
    }

    juce::AudioBuffer<float> sine (int channels, int length, double cyclesPerSample)
    {
        juce::AudioBuffer<float> b (channels, length);
        for (int ch = 0; ch < channels; ++ch)
            for (int i = 0; i < length; ++i)
                b.setSample (ch, i, 0.5f * (float) std::sin (juce::MathConstants<double>::twoPi * cyclesPerSample * i + ch));
        return b;
    }

    bool sameSamples (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
    {
        if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
            return false;
        for (int ch = 0; ch < a.getNumChannels(); ++ch)
            if (std::memcmp (a.getReadPointer (ch), b.getReadPointer (ch), sizeof (float) * (size_t) a.getNumSamples()) != 0)
                return false;
        return true;
    }
}

//==============================================================================
TEST (SoundLoading, AllTenEmbeddedSoundsDecodeAsStereoAt48k)
{
    VorniqueAudioProcessor p;

    for (int i = 0; i <= VorniqueAudioProcessor::numPads; ++i)
    {
        const auto& s = i < VorniqueAudioProcessor::numPads ? Access::padSample (p, i) : Access::bellSample (p);
        EXPECT_TRUE (s.loaded) << i;
        EXPECT_EQ (s.sampleRate, 48000.0) << i;
        EXPECT_EQ (s.buffer.getNumChannels(), 2) << i;
        EXPECT_GT (s.buffer.getNumSamples(), 20000) << i;
        EXPECT_GT (s.buffer.getMagnitude (0, 0, s.buffer.getNumSamples()), 0.05f) << i;
    }

    // Durations follow the files: pad 7 is the shortest, pad 3 among the longest.
    EXPECT_LT (Access::padSample (p, 6).buffer.getNumSamples(), Access::padSample (p, 2).buffer.getNumSamples());
    EXPECT_NEAR (Access::padSample (p, 0).buffer.getNumSamples() / 48000.0, 1.32, 0.05);
    EXPECT_NEAR (Access::bellSample (p).buffer.getNumSamples() / 48000.0, 3.432, 0.05);
}

TEST (SoundLoading, MonoIsDuplicatedAndStereoKeepsItsSides)
{
    const std::vector<float> left { 0.5f, -0.25f, 0.125f, 0.0f, 0.75f };
    const std::vector<float> right { -0.5f, 0.25f, 0.0f, 0.5f, -0.75f };

    SampleData mono;
    const auto monoWav = makeWav ({ left }, 22050.0);
    loadSampleFromMemory (mono, monoWav.getData(), (int) monoWav.getSize());
    ASSERT_TRUE (mono.loaded);
    EXPECT_EQ (mono.sampleRate, 22050.0);
    ASSERT_EQ (mono.buffer.getNumChannels(), 2);
    ASSERT_EQ (mono.buffer.getNumSamples(), 5);

    SampleData stereo;
    const auto stereoWav = makeWav ({ left, right }, 48000.0);
    loadSampleFromMemory (stereo, stereoWav.getData(), (int) stereoWav.getSize());
    ASSERT_TRUE (stereo.loaded);

    for (int i = 0; i < 5; ++i)
    {
        EXPECT_NEAR (mono.buffer.getSample (0, i), left[(size_t) i], 1e-6f);
        EXPECT_EQ (mono.buffer.getSample (1, i), mono.buffer.getSample (0, i));
        EXPECT_NEAR (stereo.buffer.getSample (0, i), left[(size_t) i], 1e-6f);
        EXPECT_NEAR (stereo.buffer.getSample (1, i), right[(size_t) i], 1e-6f);
    }
}

TEST (SoundLoading, UnreadableBytesLeaveTheRecordUntouched)
{
    juce::Random random (1234);
    std::vector<char> noise (4096);
    for (auto& b : noise)
        b = (char) random.nextInt (256);

    const std::string text = "this is not audio";

    for (const auto& bytes : { noise, std::vector<char> (text.begin(), text.end()) })
    {
        SampleData target;
        loadSampleFromMemory (target, bytes.data(), (int) bytes.size());

        // Either no format claims the bytes, or whatever claims them yields a sane record.
        if (target.loaded)
        {
            EXPECT_EQ (target.buffer.getNumChannels(), 2);
            EXPECT_GT (target.sampleRate, 0.0);
        }
        else
        {
            EXPECT_EQ (target.buffer.getNumChannels(), 0);
            EXPECT_EQ (target.sampleRate, 0.0);
        }
    }
}

TEST (SoundLoading, TruncatedMp3NeverCrashesAndStaysSane)
{
    int size = 0;
    const auto* data = BinaryData::getNamedResource ("sample_3_mp3", size);
    ASSERT_NE (data, nullptr);

    for (int prefix : { 1, 3, 4, 100, 959, 960, 961, 5000, size / 2, size - 1 })
    {
        SampleData target;
        loadSampleFromMemory (target, data, prefix);

        if (target.loaded)
        {
            EXPECT_EQ (target.buffer.getNumChannels(), 2) << prefix;
            EXPECT_EQ (target.sampleRate, 48000.0) << prefix;
            EXPECT_LE (target.buffer.getNumSamples(), 157 * 1152) << prefix;
        }
    }
}

//==============================================================================
struct ResampleCase { int sourceLength; double from; double to; int expectedLength; };

TEST (Resample, OutputLengthsTable)
{
    const ResampleCase cases[] = {
        { 48000, 48000.0, 44100.0, 44100 },
        { 48000, 48000.0, 96000.0, 96000 },
        { 100,   48000.0, 44100.0, 92 },
        { 0,     48000.0, 44100.0, 0 },
        { 1000,  48000.0, 48000.005, 1000 },   // closer than 0.01 Hz: a plain copy
    };

    for (const auto& c : cases)
    {
        const auto source = sine (2, c.sourceLength, 0.01);
        const auto result = resampleBuffer (source, c.from, c.to);
        EXPECT_EQ (result.getNumChannels(), 2);
        EXPECT_EQ (result.getNumSamples(), c.expectedLength) << c.sourceLength << " @ " << c.to;
    }
}

TEST (Resample, NearlyEqualRatesCopyExactly)
{
    const auto source = sine (2, 777, 0.013);
    EXPECT_TRUE (sameSamples (resampleBuffer (source, 48000.0, 48000.0), source));
    EXPECT_TRUE (sameSamples (resampleBuffer (source, 48000.0, 47999.995), source));
    EXPECT_FALSE (sameSamples (resampleBuffer (source, 48000.0, 47999.99), source));
}

TEST (Resample, InterpolatedOutputStartsFromSilenceAndFollowsTheSource)
{
    juce::AudioBuffer<float> source (1, 4800);
    source.clear();
    for (int i = 0; i < 4800; ++i)
        source.setSample (0, i, 0.5f);

    const auto result = resampleBuffer (source, 48000.0, 96000.0);
    EXPECT_EQ (result.getSample (0, 0), 0.0f);                        // fresh, silent history
    EXPECT_NEAR (result.getSample (0, 4000), 0.5f, 1e-5f);            // a constant stays constant
    EXPECT_NEAR (result.getSample (0, result.getNumSamples() - 1), 0.5f, 1e-5f);
}

//==============================================================================
TEST (Voices, PreparingAt48kGivesSampleIdenticalVoices)
{
    VorniqueAudioProcessor p;
    p.prepareToPlay (48000.0, 512);

    for (int i = 0; i < VorniqueAudioProcessor::numPads; ++i)
    {
        EXPECT_TRUE (Access::padVoice (p, i).isReady()) << i;
        EXPECT_TRUE (sameSamples (Access::padVoice (p, i).buffer, Access::padSample (p, i).buffer)) << i;
    }
    EXPECT_TRUE (sameSamples (Access::bellVoice (p).buffer, Access::bellSample (p).buffer));
    EXPECT_EQ (Access::preparedSampleRate (p), 48000.0);
    EXPECT_EQ (Access::mixBuffer (p).getNumChannels(), 2);
    EXPECT_EQ (Access::mixBuffer (p).getNumSamples(), 512);
}

TEST (Voices, FirstPreparationAtTheInitialRateStillPrepares)
{
    VorniqueAudioProcessor p;
    p.prepareToPlay (44100.0, 256);

    const auto& sample = Access::padSample (p, 0);
    const auto& voice = Access::padVoice (p, 0);
    EXPECT_TRUE (voice.isReady());
    EXPECT_EQ (voice.buffer.getNumSamples(), (int) std::ceil (sample.buffer.getNumSamples() * 44100.0 / 48000.0));
    EXPECT_EQ (voice.buffer.getSample (0, 0), 0.0f);
    EXPECT_EQ (voice.buffer.getSample (1, 0), 0.0f);
}

TEST (Voices, SameRateAgainLeavesSoundingVoicesAndOnlyReshapesTheMixBuffer)
{
    VorniqueAudioProcessor p;
    p.prepareToPlay (48000.0, 512);
    p.setRateAndBufferSizeDetails (48000.0, 512);

    p.triggerPad (2);
    juce::AudioBuffer<float> buffer (2, 512);
    buffer.clear();
    juce::MidiBuffer midi;
    p.processBlock (buffer, midi);
    ASSERT_TRUE (p.isPadPlaying (2));
    const auto* voiceData = Access::padVoice (p, 2).buffer.getReadPointer (0);

    p.prepareToPlay (48000.005, 256);

    EXPECT_TRUE (p.isPadPlaying (2));
    EXPECT_EQ (Access::padVoice (p, 2).playPosition, 512);
    EXPECT_EQ (Access::padVoice (p, 2).buffer.getReadPointer (0), voiceData);
    EXPECT_EQ (Access::preparedSampleRate (p), 48000.0);
    EXPECT_EQ (Access::mixBuffer (p).getNumSamples(), 256);
}

TEST (Voices, NewRateSilencesSoundingVoicesButKeepsPendingTriggers)
{
    VorniqueAudioProcessor p;
    p.prepareToPlay (48000.0, 128);
    p.setRateAndBufferSizeDetails (48000.0, 128);

    p.triggerPad (0);
    juce::AudioBuffer<float> buffer (2, 128);
    buffer.clear();
    juce::MidiBuffer midi;
    p.processBlock (buffer, midi);
    ASSERT_TRUE (p.isPadPlaying (0));

    p.triggerPad (4);
    p.prepareToPlay (96000.0, 128);

    EXPECT_FALSE (p.isPadPlaying (0));
    EXPECT_EQ (Access::padVoice (p, 0).playPosition, 0);
    EXPECT_TRUE (Access::padVoice (p, 4).triggerPending.load());
    EXPECT_EQ (Access::padVoice (p, 0).buffer.getNumSamples(),
               (int) std::ceil (Access::padSample (p, 0).buffer.getNumSamples() * 2.0));

    p.setRateAndBufferSizeDetails (96000.0, 128);
    buffer.clear();
    p.processBlock (buffer, midi);
    EXPECT_TRUE (p.isPadPlaying (4));
}

TEST (Voices, RepeatedRateChangesConvertFromTheDecodedSound)
{
    VorniqueAudioProcessor p;
    p.prepareToPlay (44100.0, 64);
    p.prepareToPlay (96000.0, 64);
    p.prepareToPlay (48000.0, 64);

    EXPECT_TRUE (sameSamples (Access::padVoice (p, 8).buffer, Access::padSample (p, 8).buffer));
}

TEST (Voices, RatesThatAreNotUsableLeaveTheVoicesAlone)
{
    VorniqueAudioProcessor p;
    p.prepareToPlay (48000.0, 64);
    const auto* before = Access::padVoice (p, 1).buffer.getReadPointer (0);

    for (double rate : { 0.0, -44100.0, std::numeric_limits<double>::infinity(),
                         std::numeric_limits<double>::quiet_NaN(), 1.0e12 })
    {
        p.prepareToPlay (rate, 32);
        EXPECT_TRUE (Access::padVoice (p, 1).isReady()) << rate;
        EXPECT_EQ (Access::padVoice (p, 1).buffer.getReadPointer (0), before) << rate;
        EXPECT_EQ (Access::preparedSampleRate (p), 48000.0) << rate;
        EXPECT_EQ (Access::mixBuffer (p).getNumSamples(), 32) << rate;
    }

    // Before any usable preparation, nothing becomes ready.
    VorniqueAudioProcessor fresh;
    fresh.prepareToPlay (0.0, 64);
    EXPECT_FALSE (Access::padVoice (fresh, 0).isReady());
}

TEST (Voices, RejectedTriggersLeaveNothingPending)
{
    VorniqueAudioProcessor p;

    // Nothing is ready before the first preparation.
    p.triggerPad (0);
    p.triggerBell();
    EXPECT_FALSE (Access::padVoice (p, 0).triggerPending.load());
    EXPECT_FALSE (Access::bellVoice (p).triggerPending.load());

    p.prepareToPlay (48000.0, 64);
    p.triggerPad (-1);
    p.triggerPad (9);
    for (int i = 0; i < VorniqueAudioProcessor::numPads; ++i)
        EXPECT_FALSE (Access::padVoice (p, i).triggerPending.load()) << i;
    EXPECT_FALSE (p.isPadPlaying (-1));
    EXPECT_FALSE (p.isPadPlaying (9));

    p.triggerBell();
    EXPECT_TRUE (Access::bellVoice (p).triggerPending.load());
}

TEST (Voices, MissingPadOneSoundMeansEveryCallPrepares)
{
    VorniqueAudioProcessor p;
    Access::padSample (p, 0) = SampleData {};   // as if pad 1's file were missing
    p.prepareToPlay (48000.0, 64);
    p.setRateAndBufferSizeDetails (48000.0, 64);

    EXPECT_FALSE (Access::padVoice (p, 0).isReady());
    p.triggerPad (0);
    EXPECT_FALSE (Access::padVoice (p, 0).triggerPending.load());

    p.triggerPad (1);
    juce::AudioBuffer<float> buffer (2, 64);
    buffer.clear();
    juce::MidiBuffer midi;
    p.processBlock (buffer, midi);
    ASSERT_TRUE (p.isPadPlaying (1));

    p.prepareToPlay (48000.0, 64);   // same rate, but pad 1 is never ready
    EXPECT_FALSE (p.isPadPlaying (1));
}

TEST (Voices, TriggeredPadIsHeardWithLevelBoostAndClip)
{
    VorniqueAudioProcessor p;
    p.prepareToPlay (48000.0, 1024);
    p.setRateAndBufferSizeDetails (48000.0, 1024);

    auto* level = p.parameters.getParameter ("level");
    level->setValueNotifyingHost (level->convertTo0to1 (-20.0f));

    p.triggerPad (0);
    juce::AudioBuffer<float> buffer (2, 1024);
    buffer.clear();
    juce::MidiBuffer midi;
    p.processBlock (buffer, midi);

    const auto& voice = Access::padVoice (p, 0).buffer;
    const float gain = juce::Decibels::decibelsToGain (-20.0f) * juce::Decibels::decibelsToGain (9.0f);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 1024; ++i)
            ASSERT_NEAR (buffer.getSample (ch, i), juce::jlimit (-1.0f, 1.0f, voice.getSample (ch, i) * gain), 1e-6f);

    EXPECT_GT (p.padMixRms.load(), 0.0f);
}
