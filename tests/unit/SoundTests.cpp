/*
 * Checks how sounds get from bytes to playable voices, using `ProcessorTestAccess` to reach a
 * processor's decoded sounds, voices and mix buffer. It covers: the embedded MP3s decoding to
 * their exact frame-based lengths; WAVs written in memory being reduced or widened to two
 * channels; a damaged reader leaving silence where it stopped; and unreadable or truncated bytes.
 * The `Resample` tests pin down the output lengths and the near-equal-rate copy. The `Voices`
 * tests drive `prepareToPlay`, `triggerPad`/`triggerBell` and `processBlock` in sequence. They
 * show when a preparation rebuilds voices from the decoded sounds, when it leaves them sounding,
 * and how gain and clipping shape the output.
 */
#include "ProcessorTestAccess.h"
#include "SampleLoading.h"

#include <BinaryData.h>
#include <juce_audio_formats/juce_audio_formats.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

using Access = VorniqueProcessorTestAccess;

namespace
{
    // Writes the given channels as a 24-bit WAV into a memory block, or returns an empty block if
    // no writer can be made; `channels` must not be empty, and every channel is cut or padded to
    // the length of the first.
    juce::MemoryBlock makeWav (const std::vector<std::vector<float>>& channels, double rate)
    {
        juce::MemoryBlock block;
        {
            juce::WavAudioFormat wav;
            // On success the writer owns this stream, which is why it is deleted here only when
            // `createWriterFor` fails.
            auto* stream = new juce::MemoryOutputStream (block, false);
            std::unique_ptr<juce::AudioFormatWriter> writer (
                wav.createWriterFor (stream, rate, (unsigned int) channels.size(), 24, {}, 0));
            if (writer == nullptr)
            {
                delete stream;
                return {};
            }

            // The inner scope makes the writer be destroyed, finishing the WAV header, before the
            // block is returned.
            juce::AudioBuffer<float> buffer ((int) channels.size(), (int) channels.front().size());
            for (size_t ch = 0; ch < channels.size(); ++ch)
                buffer.copyFrom ((int) ch, 0, channels[ch].data(), (int) channels[ch].size());
            writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
        }
        return block;
    }

    // A sine of amplitude 0.5, offset in phase by `ch` radians per channel so that no two channels
    // are equal and a swap of sides would show.
    juce::AudioBuffer<float> sine (int channels, int length, double cyclesPerSample)
    {
        juce::AudioBuffer<float> b (channels, length);
        for (int ch = 0; ch < channels; ++ch)
            for (int i = 0; i < length; ++i)
                b.setSample (ch, i, 0.5f * (float) std::sin (juce::MathConstants<double>::twoPi * cyclesPerSample * i + ch));
        return b;
    }

    // Largest absolute difference over the first `count` samples; 0 when `count` is 0.
    float maxDifference (const float* a, const float* b, int count)
    {
        float worst = 0.0f;
        for (int i = 0; i < count; ++i)
            worst = std::max (worst, std::abs (a[i] - b[i]));
        return worst;
    }

    // The embedded sounds are bare 48 kHz MPEG-1 Layer III frames of 960
    // bytes. libmpg123 would trim the encoder's delay and padding only if a
    // LAME/Info tag stated them; the files carry none, so every frame decodes
    // to its full 1152 samples: the decoded length is exactly
    // frames x 1152 = size / 960 x 1152.
    constexpr int samplesPerFrame = 1152;

    // `frames` is the file's frame count, so its embedded size must be `frames` x 960 bytes and
    // its decoded length `frames` x 1152 samples: `sample_3_mp3` has 157 frames, 150720 bytes,
    // 180864 samples.
    struct EmbeddedSound { int pad; const char* id; int frames; };   // pad -1: the bell

    constexpr EmbeddedSound embeddedSounds[] = {
        { 0, "sample_1_mp3", 55 },  { 1, "sample_2_mp3", 83 },  { 2, "sample_3_mp3", 157 },
        { 3, "sample_4_mp3", 60 },  { 4, "sample_5_mp3", 155 }, { 5, "sample_6_mp3", 153 },
        { 6, "sample_7_mp3", 21 },  { 7, "sample_8_mp3", 28 },  { 8, "sample_9_mp3", 154 },
        { -1, "ringbell_mp3", 143 },
    };

    // A pad index picks that pad's decoded sound; any negative index picks the bell's.
    const SampleData& decodedSound (VorniqueAudioProcessor& p, int pad)
    {
        return pad >= 0 ? Access::padSample (p, pad) : Access::bellSample (p);
    }

    /** A float reader that reports length samples but delivers only the first
        deliveredSamples of them and then fails, as a decoder does whose data
        is damaged part-way. It writes nothing past what it delivers. */
    class FailingReader final : public juce::AudioFormatReader
    {
    public:
        FailingReader (int channels, int length, int deliveredSamples)
            : juce::AudioFormatReader (nullptr, "failing"), delivered (deliveredSamples)
        {
            sampleRate = 44100.0;
            numChannels = (unsigned int) channels;
            lengthInSamples = length;
            bitsPerSample = 32;
            usesFloatingPointData = true;
        }

        /** A different ramp in every channel. */
        static float valueAt (int channel, int sample)
        {
            // Using `sample + 1` makes no delivered value zero, so delivered samples always differ
            // from the silence the loader must leave: channel 0 rises by 0.001, channel 1 falls by
            // 0.0005, channel 2 falls by 0.001 per sample.
            return 0.001f * (float) (sample + 1) * (channel == 0 ? 1.0f : -0.5f * (float) channel);
        }

        // The reader declares floating-point data, so the `int` pointers are written as floats.
        // With 300 delivered, a request of 1000 from 0 fills samples 0..299 and returns false.
        bool readSamples (int* const* dest, int numDestChannels, int offset, juce::int64 start, int count) override
        {
            for (int ch = 0; ch < numDestChannels; ++ch)
                if (dest[ch] != nullptr)
                    for (int i = 0; i < count && start + i < delivered; ++i)
                        reinterpret_cast<float*> (dest[ch])[offset + i] = valueAt (ch, (int) start + i);

            return start + count <= delivered;
        }

    private:
        const int delivered;
    };

    // Compares bit for bit with `memcmp`, so it holds only for an exact copy, not for values that
    // are merely close; buffers of different shape never match.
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
TEST (SoundLoading, EachPadAndTheBellHoldTheirOwnFilesDecodedLength)
{
    // The ten lengths all differ, so two sounds loaded into each other's
    // places fail here.
    VorniqueAudioProcessor p;

    for (const auto& sound : embeddedSounds)
    {
        int size = 0;
        // The resource size must be exactly the frame count times 960, so the table's frame count
        // and the file agree before the decoded length is judged by it.
        ASSERT_NE (BinaryData::getNamedResource (sound.id, size), nullptr) << sound.id;
        ASSERT_EQ (size, sound.frames * 960) << sound.id;

        const auto& s = decodedSound (p, sound.pad);
        EXPECT_TRUE (s.loaded) << sound.id;
        EXPECT_EQ (s.sampleRate, 48000.0) << sound.id;
        EXPECT_EQ (s.buffer.getNumChannels(), 2) << sound.id;
        EXPECT_EQ (s.buffer.getNumSamples(), sound.frames * samplesPerFrame) << sound.id;
        // A peak above 0.05 rules out a sound that decoded to the right length but stayed silent.
        EXPECT_GT (s.buffer.getMagnitude (0, 0, s.buffer.getNumSamples()), 0.05f) << sound.id;
    }
}

TEST (SoundLoading, MonoIsDuplicatedAndStereoKeepsItsSides)
{
    const std::vector<float> left { 0.5f, -0.25f, 0.125f, 0.0f, 0.75f };
    const std::vector<float> right { -0.5f, 0.25f, 0.0f, 0.5f, -0.75f };

    SampleData mono;
    // A one-channel file at 22050 Hz must come back with two channels and keep its rate
    // unconverted.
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
        // The tolerance covers the 24-bit round trip; the right channel of a mono file must equal
        // the left exactly, not just closely.
        EXPECT_NEAR (mono.buffer.getSample (0, i), left[(size_t) i], 1e-6f);
        EXPECT_EQ (mono.buffer.getSample (1, i), mono.buffer.getSample (0, i));
        EXPECT_NEAR (stereo.buffer.getSample (0, i), left[(size_t) i], 1e-6f);
        EXPECT_NEAR (stereo.buffer.getSample (1, i), right[(size_t) i], 1e-6f);
    }
}

TEST (SoundLoading, OnlyTheFirstTwoOfMoreChannelsAreUsed)
{
    const std::vector<float> first { 0.5f, -0.25f, 0.125f };
    const std::vector<float> second { -0.5f, 0.25f, 0.0f };
    const std::vector<float> third { 0.75f, 0.75f, -0.75f };
    const std::vector<float> fourth { -0.125f, 0.625f, 0.375f };

    // Both a three- and a four-channel file are tried, so the rule is not tied to one layout: only
    // channels 0 and 1 reach the record, in that order.
    for (const auto& channels : { std::vector<std::vector<float>> { first, second, third },
                                  std::vector<std::vector<float>> { first, second, third, fourth } })
    {
        SampleData sample;
        const auto wav = makeWav (channels, 32000.0);
        loadSampleFromMemory (sample, wav.getData(), (int) wav.getSize());

        ASSERT_TRUE (sample.loaded) << channels.size();
        EXPECT_EQ (sample.sampleRate, 32000.0) << channels.size();
        ASSERT_EQ (sample.buffer.getNumChannels(), 2) << channels.size();
        ASSERT_EQ (sample.buffer.getNumSamples(), 3) << channels.size();

        for (int i = 0; i < 3; ++i)
        {
            EXPECT_NEAR (sample.buffer.getSample (0, i), first[(size_t) i], 1e-6f) << channels.size();
            EXPECT_NEAR (sample.buffer.getSample (1, i), second[(size_t) i], 1e-6f) << channels.size();
        }
    }
}

TEST (SoundLoading, AReadFailingPartWayStaysLoadedWithWhatWasDeliveredAndSilenceElsewhere)
{
    struct Case { int channels; int delivered; };
    // Mono, stereo and three channels each fail after 300 of 1000 samples; the last case delivers
    // nothing at all and must still count as loaded.
    const Case cases[] = { { 2, 300 }, { 1, 300 }, { 3, 300 }, { 2, 0 } };
    constexpr int length = 1000;

    for (const auto& c : cases)
    {
        // The record's buffer already has the sound's shape and holds other
        // samples: setSize keeps them, so only the loader's clearing can make
        // the undelivered part silent.
        SampleData target;
        // Filling with 7.0 makes any sample the loader forgets to clear stand out against the zero
        // magnitude checked below.
        target.buffer.setSize (2, length);
        for (int ch = 0; ch < 2; ++ch)
            juce::FloatVectorOperations::fill (target.buffer.getWritePointer (ch), 7.0f, length);

        FailingReader reader (c.channels, length, c.delivered);
        loadSampleFromReader (target, reader);

        ASSERT_TRUE (target.loaded) << c.channels << " x " << c.delivered;
        EXPECT_EQ (target.sampleRate, 44100.0) << c.channels << " x " << c.delivered;
        ASSERT_EQ (target.buffer.getNumChannels(), 2) << c.channels << " x " << c.delivered;
        ASSERT_EQ (target.buffer.getNumSamples(), length) << c.channels << " x " << c.delivered;

        for (int ch = 0; ch < 2; ++ch)
        {
            // Beyond two source channels the extra ones are ignored, so channel `ch` comes from
            // source `ch`.
            const int source = c.channels == 1 ? 0 : ch;   // a mono sound fills both

            for (int i = 0; i < c.delivered; ++i)
                ASSERT_EQ (target.buffer.getSample (ch, i), FailingReader::valueAt (source, i))
                    << c.channels << " x " << c.delivered << ", channel " << ch << " sample " << i;

            EXPECT_EQ (target.buffer.getMagnitude (ch, c.delivered, length - c.delivered), 0.0f)
                << c.channels << " x " << c.delivered << ", channel " << ch;
        }
    }
}

TEST (SoundLoading, UnreadableBytesLeaveTheRecordUntouched)
{
    // A fixed seed keeps the noise the same on every run.
    juce::Random random (1234);
    std::vector<char> noise (4096);
    for (auto& b : noise)
        b = (char) random.nextInt (256);

    const std::string text = "this is not audio";

    for (const auto& bytes : { noise, std::vector<char> (text.begin(), text.end()) })
    {
        // No format claims these bytes: whatever the record held stays.
        SampleData target;
        // The record starts with a 1 x 3 buffer of 0.25 at 22050 Hz, and a failed load must change
        // none of the three.
        target.buffer.setSize (1, 3);
        juce::FloatVectorOperations::fill (target.buffer.getWritePointer (0), 0.25f, 3);
        target.sampleRate = 22050.0;

        loadSampleFromMemory (target, bytes.data(), (int) bytes.size());

        EXPECT_FALSE (target.loaded) << bytes.size();
        EXPECT_EQ (target.sampleRate, 22050.0) << bytes.size();
        ASSERT_EQ (target.buffer.getNumChannels(), 1) << bytes.size();
        ASSERT_EQ (target.buffer.getNumSamples(), 3) << bytes.size();
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ (target.buffer.getSample (0, i), 0.25f) << bytes.size();
    }
}

TEST (SoundLoading, TruncatedMp3LoadsItsCompleteFramesOrNothing)
{
    int size = 0;
    // `sample_3_mp3` decodes to 157 frames, enough to cut it at many points.
    const auto* data = BinaryData::getNamedResource ("sample_3_mp3", size);
    ASSERT_NE (data, nullptr);

    SampleData whole;
    loadSampleFromMemory (whole, data, size);
    ASSERT_EQ (whole.buffer.getNumSamples(), 157 * samplesPerFrame);

    // libmpg123 counts the complete 960-byte frames, and accepts a lone first
    // frame only once the next frame's 4-byte header follows it: below 964
    // bytes nothing opens.
    struct Case { int prefix; int frames; };
    // 5000 bytes hold five whole frames (4800) plus the sixth's header, giving 5; half of 150720
    // is 75360, 78.5 frames, giving 78; one byte short loses only the last frame, giving 156.
    const Case cases[] = {
        { 1, 0 }, { 3, 0 }, { 4, 0 }, { 100, 0 }, { 959, 0 }, { 960, 0 }, { 961, 0 },
        { 5000, 5 }, { size / 2, 78 }, { size - 1, 156 },
    };

    for (const auto& c : cases)
    {
        SampleData target;
        loadSampleFromMemory (target, data, c.prefix);

        if (c.frames == 0)
        {
            EXPECT_FALSE (target.loaded) << c.prefix;
            // A failed load leaves a default record as it was: not loaded, rate 0, no channels.
            EXPECT_EQ (target.sampleRate, 0.0) << c.prefix;
            EXPECT_EQ (target.buffer.getNumChannels(), 0) << c.prefix;
            continue;
        }

        ASSERT_TRUE (target.loaded) << c.prefix;
        EXPECT_EQ (target.sampleRate, 48000.0) << c.prefix;
        ASSERT_EQ (target.buffer.getNumChannels(), 2) << c.prefix;
        ASSERT_EQ (target.buffer.getNumSamples(), c.frames * samplesPerFrame) << c.prefix;

        // A decoder only looks back, so the frames that are there decode as
        // they do in the whole file.
        for (int ch = 0; ch < 2; ++ch)
            EXPECT_LT (maxDifference (target.buffer.getReadPointer (ch), whole.buffer.getReadPointer (ch),
                                      c.frames * samplesPerFrame), 1.0e-6f) << c.prefix << " channel " << ch;
    }
}

//==============================================================================
struct ResampleCase { int sourceLength; double from; double to; int expectedLength; };

TEST (Resample, OutputLengthsTable)
{
    // Lengths are rounded up: 100 samples x 44100 / 48000 = 91.875 gives 92, and an empty source
    // stays empty.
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
    // A 0.005 Hz gap still copies bit for bit, but a 0.01 Hz gap already resamples.
    EXPECT_TRUE (sameSamples (resampleBuffer (source, 48000.0, 48000.0), source));
    EXPECT_TRUE (sameSamples (resampleBuffer (source, 48000.0, 47999.995), source));
    EXPECT_FALSE (sameSamples (resampleBuffer (source, 48000.0, 47999.99), source));
}

TEST (Resample, InterpolatedOutputStartsFromSilenceAndFollowsTheSource)
{
    juce::AudioBuffer<float> source (1, 4800);
    // A constant 0.5 source makes any settled output sample easy to predict.
    source.clear();
    for (int i = 0; i < 4800; ++i)
        source.setSample (0, i, 0.5f);

    const auto result = resampleBuffer (source, 48000.0, 96000.0);
    // The first output is exactly 0, because the interpolator starts from a silent history rather
    // than from the first source sample.
    EXPECT_EQ (result.getSample (0, 0), 0.0f);                        // fresh, silent history
    // By sample 4000 of about 9600 the output has settled onto the constant.
    EXPECT_NEAR (result.getSample (0, 4000), 0.5f, 1e-5f);            // a constant stays constant
    EXPECT_NEAR (result.getSample (0, result.getNumSamples() - 1), 0.5f, 1e-5f);
}

//==============================================================================
TEST (Voices, PreparingAt48kGivesSampleIdenticalVoices)
{
    VorniqueAudioProcessor p;
    // At the sounds' own rate no conversion happens, so each voice must be an exact copy of its
    // decoded sound.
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

TEST (Voices, EachPadAndTheBellPlayTheirOwnSoundToItsEnd)
{
    // At 48 kHz a voice is its decoded sound sample for sample, and blocks of
    // one frame's length play a sound of n frames in exactly n blocks.
    VorniqueAudioProcessor p;
    // Setting the processor's reported rate and block size as well keeps `processBlock` consistent
    // with the preparation.
    p.prepareToPlay (48000.0, samplesPerFrame);
    p.setRateAndBufferSizeDetails (48000.0, samplesPerFrame);

    // -9 dB against the +9 dB boost: a pad gain of about 1, so nothing clips.
    auto* level = p.parameters.getParameter ("level");
    // The level is read back from the parameter rather than assumed to be -9, so any snapping by
    // the parameter's range is included in the expected gain.
    level->setValueNotifyingHost (level->convertTo0to1 (-9.0f));
    const float padGain = juce::Decibels::decibelsToGain (p.parameters.getRawParameterValue ("level")->load())
                        * juce::Decibels::decibelsToGain (9.0f);
    // The bell is expected at this fixed gain, not at the level parameter's gain.
    constexpr float bellGain = 0.31622776f;

    juce::MidiBuffer midi;
    juce::AudioBuffer<float> block (2, samplesPerFrame);

    for (const auto& sound : embeddedSounds)
    {
        const bool isBell = sound.pad < 0;
        const auto& source = decodedSound (p, sound.pad).buffer;
        const float gain = isBell ? bellGain : padGain;
        auto isPlaying = [&] { return isBell ? Access::bellVoice (p).playing.load() : p.isPadPlaying (sound.pad); };

        if (isBell)
            p.triggerBell();
        else
            p.triggerPad (sound.pad);

        for (int n = 0; n < sound.frames; ++n)
        {
            // Each block starts cleared, so anything in it after `processBlock` is the voice's
            // output alone.
            block.clear();
            p.processBlock (block, midi);

            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < samplesPerFrame; ++i)
                    ASSERT_NEAR (block.getSample (ch, i), source.getSample (ch, n * samplesPerFrame + i) * gain, 1e-6f)
                        << sound.id << ": block " << n << ", channel " << ch << ", sample " << i;

            // A voice stays playing after every block but the one that plays its last frame: a
            // 55-frame sound plays in blocks 0..53 and stops after block 54.
            ASSERT_EQ (isPlaying(), n < sound.frames - 1) << sound.id << ": block " << n;
        }

        // A finished sound must not leave any pad sounding, whichever sound it was.
        for (int i = 0; i < VorniqueAudioProcessor::numPads; ++i)
            EXPECT_FALSE (p.isPadPlaying (i)) << sound.id << ", then pad index " << i;

        // One more block after the end must be silent, so nothing wraps round or replays.
        block.clear();
        p.processBlock (block, midi);
        EXPECT_EQ (block.getMagnitude (0, samplesPerFrame), 0.0f) << sound.id;
    }
}

TEST (Voices, FirstPreparationAtTheInitialRateStillPrepares)
{
    VorniqueAudioProcessor p;
    p.prepareToPlay (44100.0, 256);

    const auto& sample = Access::padSample (p, 0);
    const auto& voice = Access::padVoice (p, 0);
    EXPECT_TRUE (voice.isReady());
    // The voice holds the decoded sound resampled to 44100 Hz, its length rounded up as in the
    // table of lengths.
    EXPECT_EQ (voice.buffer.getNumSamples(), (int) std::ceil (sample.buffer.getNumSamples() * 44100.0 / 48000.0));
    // A converted voice starts from silence, as the interpolated-output test shows, so both sides
    // begin at exactly 0.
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
    // The data pointer shows whether the next preparation keeps this voice's buffer or makes a new
    // one.
    const auto* voiceData = Access::padVoice (p, 2).buffer.getReadPointer (0);

    // 48000.005 is close enough to count as the same rate, so only the mix buffer follows the new
    // block size of 256.
    p.prepareToPlay (48000.005, 256);

    EXPECT_TRUE (p.isPadPlaying (2));
    // The play position of 512 is what one 512-sample block left, so the voice was neither reset
    // nor rebuilt.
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

    // A trigger set before the rate change must survive it, though the voice already sounding is
    // stopped.
    p.triggerPad (4);
    p.prepareToPlay (96000.0, 128);

    EXPECT_FALSE (p.isPadPlaying (0));
    EXPECT_EQ (Access::padVoice (p, 0).playPosition, 0);
    EXPECT_TRUE (Access::padVoice (p, 4).triggerPending.load());
    // At 96000 Hz each voice is twice its decoded length, rounded up.
    EXPECT_EQ (Access::padVoice (p, 0).buffer.getNumSamples(),
               (int) std::ceil (Access::padSample (p, 0).buffer.getNumSamples() * 2.0));

    p.setRateAndBufferSizeDetails (96000.0, 128);
    buffer.clear();
    // The pending trigger for pad 4 starts only when a block is processed.
    p.processBlock (buffer, midi);
    EXPECT_TRUE (p.isPadPlaying (4));
}

TEST (Voices, RepeatedRateChangesConvertFromTheDecodedSound)
{
    VorniqueAudioProcessor p;
    p.prepareToPlay (44100.0, 64);
    // Going through 44100 and 96000 and back to 48000 must give an exact copy, which holds only if
    // each conversion starts from the decoded sound and not from the previous voice.
    p.prepareToPlay (96000.0, 64);
    p.prepareToPlay (48000.0, 64);

    EXPECT_TRUE (sameSamples (Access::padVoice (p, 8).buffer, Access::padSample (p, 8).buffer));
}

TEST (Voices, RatesThatAreNotUsableLeaveTheVoicesAlone)
{
    VorniqueAudioProcessor p;
    p.prepareToPlay (48000.0, 64);
    const auto* before = Access::padVoice (p, 1).buffer.getReadPointer (0);

    // Zero, negative, infinite, NaN and a very large rate are each rejected as a sample rate, yet
    // the block size of 32 is still applied to the mix buffer.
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
    // With no usable rate ever given, no voice is made from the decoded sounds.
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
    // Indices below 0 and at or past the pad count are ignored, and `isPadPlaying` answers false
    // for them.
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
    // Pad index 0's decoded sound is replaced by an empty record, so that pad can never become
    // ready.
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

    // With pad index 0 not ready, a same-rate preparation does not take the shortcut that kept pad
    // 2 sounding earlier; it prepares again and stops pad index 1.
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
    // The level's -20 dB and the fixed +9 dB boost multiply, and each output sample is then
    // clipped to [-1, 1].
    const float gain = juce::Decibels::decibelsToGain (-20.0f) * juce::Decibels::decibelsToGain (9.0f);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 1024; ++i)
            ASSERT_NEAR (buffer.getSample (ch, i), juce::jlimit (-1.0f, 1.0f, voice.getSample (ch, i) * gain), 1e-6f);

    // The pad mix level meter must have picked up the block just played.
    EXPECT_GT (p.padMixRms.load(), 0.0f);
}
