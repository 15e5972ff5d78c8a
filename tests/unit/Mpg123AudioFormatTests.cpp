#include "Mpg123AudioFormat.h"
#include "SampleLoading.h"

#include <BinaryData.h>
#include <juce_audio_formats/juce_audio_formats.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace
{
    // The embedded sounds are bare MPEG-1 Layer III frames at 48 kHz and
    // 320 kbit/s: every frame is 960 bytes (no padding slot at this rate) and
    // holds 1152 samples per channel.
    constexpr int frameBytes = 960;
    constexpr int samplesPerFrame = 1152;

    struct EmbeddedSound { const char* id; int frames; };

    constexpr EmbeddedSound embeddedSounds[] = {
        { "sample_1_mp3", 55 },  { "sample_2_mp3", 83 },  { "sample_3_mp3", 157 },
        { "sample_4_mp3", 60 },  { "sample_5_mp3", 155 }, { "sample_6_mp3", 153 },
        { "sample_7_mp3", 21 },  { "sample_8_mp3", 28 },  { "sample_9_mp3", 154 },
        { "ringbell_mp3", 143 },
    };

    struct Bytes { const char* data; int size; };

    Bytes resource (const char* id)
    {
        int size = 0;
        const auto* data = BinaryData::getNamedResource (id, size);
        return { data, size };
    }

    std::unique_ptr<juce::AudioFormatReader> openWith (juce::AudioFormat& format, const void* data, size_t size)
    {
        return std::unique_ptr<juce::AudioFormatReader> (
            format.createReaderFor (new juce::MemoryInputStream (data, size, false), true));
    }

    /** The whole file in a buffer with the reader's channel count. */
    juce::AudioBuffer<float> readAll (juce::AudioFormatReader& reader, bool& succeeded)
    {
        juce::AudioBuffer<float> buffer ((int) reader.numChannels, (int) reader.lengthInSamples);
        buffer.clear();
        succeeded = reader.read (&buffer, 0, buffer.getNumSamples(), 0, true, true);
        return buffer;
    }

    float maxDifference (const float* a, const float* b, int count)
    {
        float worst = 0.0f;
        for (int i = 0; i < count; ++i)
            worst = std::max (worst, std::abs (a[i] - b[i]));
        return worst;
    }

    /** Amplitude of the sine at frequency in count samples, through a Hann
        window: a full-scale sine of that frequency gives about 1. */
    double toneAmplitude (const float* samples, int count, double frequency, double sampleRate)
    {
        double re = 0.0, im = 0.0, windowSum = 0.0;

        for (int i = 0; i < count; ++i)
        {
            const auto w = 0.5 - 0.5 * std::cos (juce::MathConstants<double>::twoPi * i / (count - 1));
            const auto phase = juce::MathConstants<double>::twoPi * frequency * i / sampleRate;
            re += w * samples[i] * std::cos (phase);
            im += w * samples[i] * std::sin (phase);
            windowSum += w;
        }

        return 2.0 * std::sqrt (re * re + im * im) / windowSum;
    }

    /** A file of tests/fixtures, found from this source file's path. That path
        is absolute, or relative to the folder the compiler ran in (ccache's
        base_dir rewrites it so): a folder of the build tree that holds the test
        executable or one of its parents. */
    juce::File fixtureFile (const char* name)
    {
        const juce::String thisFile (__FILE__);
        auto folder = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getParentDirectory();

        while (! juce::File::isAbsolutePath (thisFile) && ! folder.getChildFile (thisFile).existsAsFile()
               && folder.getParentDirectory() != folder)
            folder = folder.getParentDirectory();

        return folder.getChildFile (thisFile).getParentDirectory().getSiblingFile ("fixtures").getChildFile (name);
    }

    bool allFinite (const juce::AudioBuffer<float>& buffer)
    {
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                if (! std::isfinite (buffer.getSample (ch, i)))
                    return false;
        return true;
    }

    /** A memory stream that can be made to end early after a reader has
        opened it, as a file would that is cut while it is being read. */
    class ShrinkingStream final : public juce::MemoryInputStream
    {
    public:
        using juce::MemoryInputStream::MemoryInputStream;

        void endAt (juce::int64 newEnd)   { end = newEnd; }

        juce::int64 getTotalLength() override   { return juce::jmin (end, MemoryInputStream::getTotalLength()); }
        bool isExhausted() override              { return getPosition() >= getTotalLength(); }

        int read (void* dest, int numBytes) override
        {
            const auto available = juce::jmax ((juce::int64) 0, getTotalLength() - getPosition());
            return MemoryInputStream::read (dest, (int) juce::jmin ((juce::int64) numBytes, available));
        }

    private:
        juce::int64 end = std::numeric_limits<juce::int64>::max();
    };

    /** A memory stream that reports its own destruction. */
    class TrackedStream final : public juce::MemoryInputStream
    {
    public:
        TrackedStream (const void* bytes, size_t size, bool& destroyedFlag)
            : juce::MemoryInputStream (bytes, size, false), destroyed (destroyedFlag) {}

        ~TrackedStream() override   { destroyed = true; }

    private:
        bool& destroyed;
    };

    // 0.1 s of a 440 Hz sine at -6 dBFS, 16 kHz mono, made with
    //   sox -n -r 16000 -c 1 -b 16 tone.wav synth 0.1 sine 440 gain -6
    //   lame -t -m m -b 32 --cbr tone.wav tone.mp3
    // lame -t writes no Info tag, so these are five bare MPEG-2 Layer III
    // frames of 144 bytes and 576 samples each.
    const unsigned char monoTone[] = {
        0xff, 0xf3, 0x48, 0xc4, 0x00, 0x1a, 0x38, 0xae, 0x80, 0x05, 0x59, 0x48, 0x00, 0x16, 0xd0, 0x0e,
        0x5d, 0xf2, 0xe5, 0x97, 0x2c, 0xb9, 0x65, 0xe3, 0x41, 0xf4, 0x57, 0x50, 0x72, 0xee, 0x00, 0x02,
        0x31, 0x84, 0x08, 0x01, 0x3f, 0xcc, 0xb6, 0x4e, 0x3a, 0x4e, 0x99, 0xce, 0x35, 0x4d, 0xa4, 0x0c,
        0xe3, 0x8c, 0xc2, 0x8c, 0x60, 0x8b, 0x40, 0x8a, 0x0b, 0x11, 0xae, 0x43, 0x81, 0xb1, 0x58, 0x26,
        0x09, 0x82, 0x61, 0xb1, 0x5a, 0x36, 0xe1, 0x04, 0x08, 0x10, 0x20, 0x60, 0xe2, 0xc1, 0xf0, 0x7c,
        0xfe, 0x08, 0x6e, 0xe5, 0xfa, 0x43, 0x1c, 0x06, 0xfd, 0x21, 0x8e, 0x03, 0x7f, 0x0c, 0x74, 0xfb,
        0xb2, 0x80, 0x98, 0x3e, 0xf8, 0x7c, 0x10, 0x39, 0x80, 0xcf, 0xf7, 0x74, 0xff, 0x97, 0x07, 0xc1,
        0xfd, 0xdf, 0xfe, 0x91, 0x38, 0x3e, 0x7e, 0x08, 0x30, 0x83, 0x08, 0x05, 0x02, 0x80, 0xe9, 0x30,
        0xef, 0xff, 0xf4, 0x4e, 0x64, 0x3f, 0x05, 0xfc, 0x64, 0xc0, 0x87, 0x4d, 0x81, 0x20, 0x2c, 0x40,
        0xff, 0xf3, 0x48, 0xc4, 0x1a, 0x23, 0x83, 0x76, 0xb0, 0x57, 0x9b, 0xa0, 0x02, 0x6c, 0xc7, 0x21,
        0x50, 0x83, 0x93, 0x0b, 0x01, 0x25, 0x40, 0x28, 0x28, 0x5c, 0x28, 0x19, 0xca, 0xe0, 0x59, 0x59,
        0x10, 0x03, 0x35, 0xd0, 0x06, 0x09, 0x13, 0xa1, 0xe9, 0x06, 0x2a, 0x0c, 0x54, 0x31, 0xbf, 0xe2,
        0x81, 0x14, 0x09, 0x0e, 0x1c, 0xe1, 0x96, 0xff, 0xc7, 0x24, 0x5c, 0xa2, 0xb5, 0x21, 0xc3, 0x9c,
        0x32, 0xdf, 0xfe, 0x62, 0x5d, 0x2e, 0x99, 0x17, 0x8b, 0xc8, 0xff, 0xfe, 0x5d, 0x26, 0x4c, 0x8b,
        0xc5, 0xe3, 0x12, 0xe9, 0x75, 0x2f, 0xff, 0xfc, 0x8b, 0x17, 0x8c, 0x4b, 0xa5, 0xd4, 0x8b, 0xc5,
        0xe5, 0xa2, 0x8a, 0xbf, 0xff, 0xff, 0xcb, 0xc6, 0xc8, 0x97, 0x51, 0x52, 0x4e, 0xb4, 0x5a, 0xeb,
        0xff, 0xff, 0xff, 0xff, 0x56, 0x8a, 0xa9, 0x2d, 0x13, 0x14, 0x92, 0x32, 0x45, 0x13, 0x14, 0x92,
        0x32, 0x80, 0x24, 0x81, 0x1c, 0xfd, 0x6b, 0xff, 0xcc, 0x03, 0x30, 0xc2, 0xbc, 0xc1, 0xc7, 0x01,
        0xff, 0xf3, 0x48, 0xc4, 0x0f, 0x1f, 0x08, 0x6e, 0x2c, 0xab, 0x9f, 0xf0, 0x00, 0xd3, 0xcc, 0x0f,
        0x20, 0xc8, 0xcc, 0x2f, 0xf5, 0x0e, 0xcd, 0x43, 0x96, 0xa6, 0x0c, 0x64, 0x40, 0xa8, 0x4f, 0x62,
        0x20, 0xce, 0x4c, 0x00, 0xe5, 0x28, 0x0c, 0x9d, 0xb6, 0x88, 0x4d, 0x11, 0xcf, 0xf8, 0xcd, 0xb8,
        0x0f, 0x8c, 0x1c, 0xc0, 0x8c, 0xc6, 0xe6, 0x60, 0x4c, 0x32, 0x84, 0x2c, 0xc0, 0x04, 0x0c, 0x8d,
        0x29, 0x83, 0xc8, 0xce, 0x64, 0x0b, 0x8c, 0x1d, 0x80, 0x1a, 0x4a, 0x5a, 0xa5, 0x27, 0x16, 0x4b,
        0xd1, 0xd3, 0x75, 0xaf, 0x68, 0xd8, 0xa0, 0x89, 0x3a, 0x14, 0xf7, 0xd1, 0x7e, 0xcc, 0x49, 0xa2,
        0x76, 0xd6, 0x39, 0x7e, 0xd0, 0x25, 0xfd, 0x73, 0x8d, 0xbd, 0xab, 0xa1, 0x1d, 0x77, 0x2b, 0x6b,
        0x24, 0xaa, 0x7d, 0xc3, 0x54, 0x9f, 0x77, 0x77, 0xbb, 0x8a, 0x55, 0x0a, 0x00, 0x41, 0x0d, 0xa1,
        0x68, 0xb4, 0x5a, 0x2d, 0x16, 0x8b, 0x45, 0xa0, 0x0f, 0xfb, 0xb7, 0xcc, 0x03, 0x11, 0xab, 0xf9,
        0xff, 0xf3, 0x48, 0xc4, 0x15, 0x22, 0x52, 0x4e, 0xde, 0x5f, 0x98, 0x90, 0x02, 0xf7, 0x21, 0xb7,
        0x2a, 0x1b, 0x16, 0xf2, 0x1d, 0x4d, 0x42, 0x66, 0x28, 0x49, 0x08, 0x60, 0xb8, 0xb0, 0x6c, 0x16,
        0x2a, 0x06, 0xe2, 0x82, 0x16, 0x69, 0x00, 0xf2, 0x1e, 0x49, 0x93, 0x84, 0xc0, 0x37, 0x68, 0x58,
        0xd0, 0x6c, 0xe2, 0x76, 0xf9, 0xe3, 0x72, 0xfa, 0x46, 0x82, 0x02, 0x8a, 0xe1, 0x05, 0x15, 0xb0,
        0xcf, 0xfe, 0x5c, 0x45, 0x33, 0x74, 0x90, 0x27, 0x87, 0x34, 0x7c, 0x1a, 0x91, 0x62, 0x57, 0xfa,
        0x0b, 0x4d, 0x35, 0x32, 0x07, 0xc8, 0xa9, 0x61, 0x8b, 0xc5, 0x94, 0xff, 0xeb, 0x74, 0xd4, 0xc8,
        0x2d, 0xd3, 0x2e, 0x99, 0x28, 0xd8, 0xc5, 0x66, 0xa6, 0x4a, 0xff, 0xfb, 0x36, 0xfb, 0x6e, 0x6c,
        0x62, 0xb0, 0x58, 0x88, 0x4c, 0x04, 0xcf, 0xf7, 0x27, 0xd2, 0x13, 0x01, 0x11, 0x09, 0x99, 0x0e,
        0x80, 0x55, 0x83, 0x72, 0x2e, 0xb1, 0x82, 0x21, 0x8e, 0x20, 0x18, 0x66, 0xdc, 0x10, 0x49, 0xa8,
        0xff, 0xf3, 0x48, 0xc4, 0x0e, 0x1d, 0xa9, 0x32, 0x40, 0x03, 0xd9, 0x78, 0x01, 0xf9, 0xc0, 0xf8,
        0x38, 0xe4, 0x10, 0x98, 0x82, 0x83, 0x81, 0x64, 0xb2, 0x95, 0x29, 0x30, 0x8b, 0x33, 0x09, 0x60,
        0xe6, 0x01, 0xa6, 0x71, 0xe0, 0x23, 0x5b, 0xc4, 0x32, 0x2c, 0xb1, 0x6d, 0x93, 0xa9, 0x90, 0x57,
        0x81, 0xcc, 0x21, 0xc8, 0x52, 0xe4, 0xb6, 0x8f, 0x49, 0x71, 0x76, 0x7e, 0x93, 0x93, 0xa5, 0xc6,
        0x12, 0x79, 0x0e, 0x43, 0xa6, 0x62, 0x43, 0x94, 0x51, 0xa0, 0xb0, 0xab, 0x55, 0xbb, 0x7a, 0xad,
        0x65, 0xd5, 0x9f, 0x3e, 0x7d, 0xa8, 0x4f, 0x9f, 0x6f, 0x30, 0x5e, 0xc5, 0xdd, 0x5e, 0xd5, 0x80,
        0xa3, 0x82, 0x8e, 0x8a, 0x0b, 0x88, 0x2f, 0x02, 0x9e, 0x14, 0xfc, 0x4d, 0xc4, 0x57, 0xff, 0xc2,
        0x7c, 0xdf, 0x89, 0xbf, 0xff, 0x2a, 0x4c, 0x41, 0x4d, 0x45, 0x33, 0x2e, 0x31, 0x30, 0x30, 0xaa,
        0xaa, 0xaa, 0xaa, 0xaa, 0xaa, 0xaa, 0xaa, 0xaa, 0xaa, 0xaa, 0xaa, 0xaa, 0xaa, 0xaa, 0xaa, 0xaa,
    };
}

//==============================================================================
TEST (Mpg123AudioFormat, EmbeddedSoundsDecodeAt48kStereoWithEveryFramesSamples)
{
    Mpg123AudioFormat format;

    for (const auto& sound : embeddedSounds)
    {
        const auto bytes = resource (sound.id);
        ASSERT_EQ (bytes.size, sound.frames * frameBytes) << sound.id;

        auto reader = openWith (format, bytes.data, (size_t) bytes.size);
        ASSERT_NE (reader, nullptr) << sound.id;
        EXPECT_EQ (reader->sampleRate, 48000.0) << sound.id;
        EXPECT_EQ (reader->numChannels, 2u) << sound.id;

        // Without a LAME/Info tag libmpg123 knows neither the encoder's delay
        // nor its padding, so it trims nothing although gapless decoding is
        // on: every frame gives its full 1152 samples (the decoder's own
        // 529-sample synthesis delay stays at the start, as with any MP3
        // decoder). JUCE's decoder gives exactly the same length.
        EXPECT_EQ (reader->lengthInSamples, (juce::int64) sound.frames * samplesPerFrame) << sound.id;

        bool succeeded = false;
        const auto decoded = readAll (*reader, succeeded);
        EXPECT_TRUE (succeeded) << sound.id;
        EXPECT_TRUE (allFinite (decoded)) << sound.id;
        EXPECT_GT (decoded.getMagnitude (0, decoded.getNumSamples()), 0.05f) << sound.id;
    }
}

TEST (Mpg123AudioFormat, JointStereoFramesGiveEachChannelItsOwnTone)
{
    // 440 Hz on the left, 1000 Hz on the right, both at -6 dBFS, framed like
    // the embedded sounds: six left/right-coded frames, then the same six
    // mid/side-coded (tools/make_test_fixtures.sh). Decoded as the processor
    // decodes its sounds.
    const auto file = fixtureFile ("stereo_tones_48k.mp3");
    juce::MemoryBlock bytes;
    ASSERT_TRUE (file.loadFileAsData (bytes)) << file.getFullPathName();
    ASSERT_EQ (bytes.getSize(), (size_t) 12 * frameBytes);

    SampleData sound;
    loadSampleFromMemory (sound, bytes.getData(), (int) bytes.getSize());
    ASSERT_TRUE (sound.loaded);
    EXPECT_EQ (sound.sampleRate, 48000.0);
    ASSERT_EQ (sound.buffer.getNumSamples(), 12 * samplesPerFrame);

    // Each part holds the tone from about sample 1105 (lame's 576-sample delay
    // plus the decoder's 529) to about 6289 of its 6912: analyse the steady
    // middle of each. The other channel's tone was seen 99 dB down or more.
    constexpr int partLength = 6 * samplesPerFrame;
    constexpr int from = 1600, count = 4096;
    constexpr double wanted[] = { 440.0, 1000.0 };

    for (int part = 0; part < 2; ++part)
    {
        for (int ch = 0; ch < 2; ++ch)
        {
            const auto* samples = sound.buffer.getReadPointer (ch, part * partLength + from);
            const auto own = toneAmplitude (samples, count, wanted[ch], 48000.0);
            const auto other = toneAmplitude (samples, count, wanted[1 - ch], 48000.0);

            const auto* partName = part == 0 ? "left/right" : "mid/side";

            EXPECT_NEAR (own, 0.5, 0.01) << partName << " part, channel " << ch;
            EXPECT_LT (other, own * 1.0e-4) << partName << " part, channel " << ch;   // 80 dB down
        }
    }
}

TEST (Mpg123AudioFormat, ReadsAnywhereGiveTheSameSamplesAsOneSequentialRead)
{
    Mpg123AudioFormat format;
    const auto bytes = resource ("sample_5_mp3");

    auto sequential = openWith (format, bytes.data, (size_t) bytes.size);
    ASSERT_NE (sequential, nullptr);
    bool succeeded = false;
    const auto whole = readAll (*sequential, succeeded);
    ASSERT_TRUE (succeeded);

    auto reader = openWith (format, bytes.data, (size_t) bytes.size);
    ASSERT_NE (reader, nullptr);
    const auto length = (int) reader->lengthInSamples;

    struct Range { int start; int count; };
    const Range ranges[] = {
        { 50001, 3000 },               // forward into a frame's middle
        { 53001, 700 },                // straight on, no seek
        { 1000, 5000 },                // backwards
        { 0, 1152 },                   // back to the start
        { length - 100, 100 },         // the very end
        { 90000, 1 },
    };

    for (const auto& range : ranges)
    {
        juce::AudioBuffer<float> part (2, range.count);
        part.clear();
        ASSERT_TRUE (reader->read (&part, 0, range.count, range.start, true, true)) << range.start;

        // libmpg123 decodes a few frames before a seek target, so the bit
        // reservoir and the filter bank are primed as they were in the
        // sequential read.
        for (int ch = 0; ch < 2; ++ch)
            EXPECT_LT (maxDifference (part.getReadPointer (ch), whole.getReadPointer (ch, range.start), range.count), 1.0e-6f)
                << range.start << " channel " << ch;
    }

    // Past the end: silence, and not a failure.
    juce::AudioBuffer<float> beyond (2, 500);
    for (int ch = 0; ch < 2; ++ch)
        juce::FloatVectorOperations::fill (beyond.getWritePointer (ch), 0.5f, 500);
    EXPECT_TRUE (reader->read (&beyond, 0, 500, length - 200, true, true));
    EXPECT_LT (maxDifference (beyond.getReadPointer (0), whole.getReadPointer (0, length - 200), 200), 1.0e-6f);
    EXPECT_EQ (beyond.getMagnitude (200, 300), 0.0f);
}

TEST (Mpg123AudioFormat, TruncatedFilesOpenWithTheirCompleteFramesOnly)
{
    Mpg123AudioFormat format;
    const auto bytes = resource ("sample_3_mp3");

    struct Case { int prefix; int expectedFrames; };

    // libmpg123 accepts a first frame only once it has found the header of the
    // next one (which guards against taking noise for a frame): a single
    // frame, with less than a following header after it, opens nothing.
    // JUCE's decoder would open 960 to 963 bytes as one frame.
    const Case cases[] = {
        { 1, 0 }, { 3, 0 }, { 4, 0 }, { 100, 0 }, { 959, 0 },
        { 960, 0 }, { 961, 0 }, { 963, 0 },
        { 964, 1 }, { 1919, 1 }, { 1920, 2 }, { 1921, 2 },
        { bytes.size / 2, bytes.size / 2 / frameBytes },
        { bytes.size - 1, 156 },
    };

    for (const auto& c : cases)
    {
        auto reader = openWith (format, bytes.data, (size_t) c.prefix);

        if (c.expectedFrames == 0)
        {
            EXPECT_EQ (reader, nullptr) << c.prefix;
            continue;
        }

        ASSERT_NE (reader, nullptr) << c.prefix;
        EXPECT_EQ (reader->sampleRate, 48000.0) << c.prefix;
        EXPECT_EQ (reader->numChannels, 2u) << c.prefix;
        ASSERT_EQ (reader->lengthInSamples, (juce::int64) c.expectedFrames * samplesPerFrame) << c.prefix;

        // A guard past the reported length must stay untouched.
        constexpr int guard = 4096;
        const auto length = (int) reader->lengthInSamples;
        juce::AudioBuffer<float> buffer (2, length + guard);
        for (int ch = 0; ch < 2; ++ch)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), 7.0f, length + guard);

        EXPECT_TRUE (reader->read (&buffer, 0, length, 0, true, true)) << c.prefix;
        EXPECT_TRUE (allFinite (buffer)) << c.prefix;
        EXPECT_LE (buffer.getMagnitude (0, length), 2.0f) << c.prefix;

        for (int ch = 0; ch < 2; ++ch)
            for (int i = length; i < length + guard; ++i)
                ASSERT_EQ (buffer.getSample (ch, i), 7.0f) << c.prefix;
    }
}

TEST (Mpg123AudioFormat, NoiseAndDamagedFramesNeverCrash)
{
    Mpg123AudioFormat format;
    juce::Random random (20261214);

    // Pure noise of several sizes: libmpg123 finds no pair of consistent
    // frame headers in it.
    for (int size : { 16, 1000, 4096, 65536, 1 << 20 })
    {
        std::vector<char> noise ((size_t) size);
        for (auto& b : noise)
            b = (char) random.nextInt (256);

        EXPECT_EQ (openWith (format, noise.data(), noise.size()), nullptr) << size;
    }

    // Real frames with damage inside: whatever opens decodes to finite samples.
    const auto bytes = resource ("sample_9_mp3");

    for (int trial = 0; trial < 8; ++trial)
    {
        std::vector<char> damaged (bytes.data, bytes.data + bytes.size);
        const auto from = random.nextInt (bytes.size - 20000);
        const auto count = 1 + random.nextInt (20000);

        for (int i = from; i < from + count; ++i)
            damaged[(size_t) i] = trial % 2 == 0 ? (char) random.nextInt (256) : 0;

        auto reader = openWith (format, damaged.data(), damaged.size());

        if (reader == nullptr)
            continue;

        EXPECT_GT (reader->lengthInSamples, 0) << trial;

        bool succeeded = false;
        const auto decoded = readAll (*reader, succeeded);
        EXPECT_TRUE (allFinite (decoded)) << trial;
    }
}

TEST (Mpg123AudioFormat, AStreamThatEndsEarlyKeepsWhatWasDecodedAndReadsSilenceAfter)
{
    Mpg123AudioFormat format;
    const auto bytes = resource ("sample_6_mp3");

    auto reference = openWith (format, bytes.data, (size_t) bytes.size);
    bool succeeded = false;
    const auto whole = readAll (*reference, succeeded);
    ASSERT_TRUE (succeeded);

    auto* stream = new ShrinkingStream (bytes.data, (size_t) bytes.size, false);
    std::unique_ptr<juce::AudioFormatReader> reader (format.createReaderFor (stream, true));
    ASSERT_NE (reader, nullptr);
    ASSERT_EQ (reader->lengthInSamples, (juce::int64) whole.getNumSamples());

    // The data now ends after 60 of its 153 frames.
    constexpr int framesLeft = 60;
    stream->endAt (framesLeft * frameBytes);

    juce::AudioBuffer<float> buffer (2, whole.getNumSamples());
    for (int ch = 0; ch < 2; ++ch)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), 7.0f, buffer.getNumSamples());

    EXPECT_FALSE (reader->read (&buffer, 0, buffer.getNumSamples(), 0, true, true));

    // Everything up to the frame before the cut is the sound; from the cut on
    // there is only silence.
    const int intact = (framesLeft - 1) * samplesPerFrame;
    const int silentFrom = framesLeft * samplesPerFrame;

    for (int ch = 0; ch < 2; ++ch)
    {
        EXPECT_LT (maxDifference (buffer.getReadPointer (ch), whole.getReadPointer (ch), intact), 1.0e-6f) << ch;
        EXPECT_EQ (buffer.getMagnitude (ch, silentFrom, buffer.getNumSamples() - silentFrom), 0.0f) << ch;
    }
}

TEST (Mpg123AudioFormat, TheStreamIsDeletedOnFailureOnlyWhenAskedTo)
{
    Mpg123AudioFormat format;
    const char notAudio[] = "not MPEG audio at all, just text";

    bool destroyed = false;
    auto kept = std::make_unique<TrackedStream> (notAudio, sizeof (notAudio), destroyed);
    EXPECT_EQ (format.createReaderFor (kept.get(), false), nullptr);
    EXPECT_FALSE (destroyed);
    kept.reset();
    EXPECT_TRUE (destroyed);

    destroyed = false;
    EXPECT_EQ (format.createReaderFor (new TrackedStream (notAudio, sizeof (notAudio), destroyed), true), nullptr);
    EXPECT_TRUE (destroyed);

    // A reader that opens owns its stream.
    const auto bytes = resource ("sample_7_mp3");
    destroyed = false;
    std::unique_ptr<juce::AudioFormatReader> reader (
        format.createReaderFor (new TrackedStream (bytes.data, (size_t) bytes.size, destroyed), false));
    ASSERT_NE (reader, nullptr);
    EXPECT_FALSE (destroyed);
    reader.reset();
    EXPECT_TRUE (destroyed);
}

TEST (Mpg123AudioFormat, ReadsFromWhereTheStreamStands)
{
    // Another sound's frames ahead of the stream's position must not be seen.
    const auto skipped = resource ("sample_7_mp3");
    const auto wanted = resource ("sample_1_mp3");

    juce::MemoryBlock both (skipped.data, (size_t) skipped.size);
    both.append (wanted.data, (size_t) wanted.size);

    auto* stream = new juce::MemoryInputStream (both, false);
    stream->setPosition (skipped.size);

    Mpg123AudioFormat format;
    std::unique_ptr<juce::AudioFormatReader> reader (format.createReaderFor (stream, true));
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->lengthInSamples, (juce::int64) 55 * samplesPerFrame);

    auto alone = openWith (format, wanted.data, (size_t) wanted.size);
    bool okA = false, okB = false;
    const auto a = readAll (*reader, okA);
    const auto b = readAll (*alone, okB);
    ASSERT_TRUE (okA && okB);
    EXPECT_EQ (maxDifference (a.getReadPointer (1), b.getReadPointer (1), a.getNumSamples()), 0.0f);
}

TEST (Mpg123AudioFormat, MonoMpeg2FileDecodesAsOneChannelAndFillsTwo)
{
    Mpg123AudioFormat format;
    auto reader = openWith (format, monoTone, sizeof (monoTone));
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->numChannels, 1u);
    EXPECT_EQ (reader->sampleRate, 16000.0);
    EXPECT_EQ (reader->lengthInSamples, 5 * 576);   // MPEG-2 Layer III frames hold 576 samples

    bool succeeded = false;
    const auto decoded = readAll (*reader, succeeded);
    ASSERT_TRUE (succeeded);

    // The tone sits between lame's delay (~1100 samples) and its end 1600
    // samples later: over a steady stretch of it, a 440 Hz sine of any phase
    // must carry nearly all the energy.
    constexpr int from = 1400, count = 1000;
    double sinPart = 0.0, cosPart = 0.0, energy = 0.0;
    for (int i = from; i < from + count; ++i)
    {
        const auto phase = juce::MathConstants<double>::twoPi * 440.0 * i / 16000.0;
        const auto x = (double) decoded.getSample (0, i);
        sinPart += x * std::sin (phase);
        cosPart += x * std::cos (phase);
        energy += x * x;
    }
    const auto toneEnergy = 2.0 * (sinPart * sinPart + cosPart * cosPart) / count;
    EXPECT_GT (toneEnergy / energy, 0.95);
    EXPECT_NEAR (std::sqrt (2.0 * energy / count), 0.5, 0.05);   // -6 dBFS peak

    // Read into two channels, as the processor reads it, the one channel
    // appears on both. (This second read starts with a seek back to 0, after
    // which libmpg123's output may differ from the first in the last bit.)
    juce::AudioBuffer<float> stereo (2, decoded.getNumSamples());
    stereo.clear();
    ASSERT_TRUE (reader->read (&stereo, 0, stereo.getNumSamples(), 0, true, true));
    EXPECT_EQ (maxDifference (stereo.getReadPointer (0), stereo.getReadPointer (1), stereo.getNumSamples()), 0.0f);
    EXPECT_LT (maxDifference (stereo.getReadPointer (0), decoded.getReadPointer (0), decoded.getNumSamples()), 1.0e-6f);
}

TEST (Mpg123AudioFormat, TheProcessorsLoaderDecodesMpegAudioWithLibmpg123)
{
    // JUCE's decoder counts 1152 samples for every frame, so it would report
    // twice this MPEG-2 file's length; libmpg123 reports its 5 x 576 samples.
    // (A build with JUCE_USE_MP3AUDIOFORMAT on would have registerBasicFormats()
    // put JUCE's decoder first, and fail here.)
    SampleData sample;
    loadSampleFromMemory (sample, monoTone, (int) sizeof (monoTone));
    ASSERT_TRUE (sample.loaded);
    EXPECT_EQ (sample.sampleRate, 16000.0);
    ASSERT_EQ (sample.buffer.getNumSamples(), 5 * 576);
    EXPECT_EQ (maxDifference (sample.buffer.getReadPointer (0), sample.buffer.getReadPointer (1), 5 * 576), 0.0f);
    EXPECT_GT (sample.buffer.getMagnitude (0, 0, 5 * 576), 0.4f);
}
