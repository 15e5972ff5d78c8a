/*
 * Checks the console text that buildConsoleLines builds from four atomic meter readings against
 * fixed strings. A parameterised test runs each row of consoleCases through all eight lines. A
 * second test steps the requested line count from 0 to 8, and a third passes null sources. The
 * rows pin the formats at their edges: the -96 dB floor, rounding against truncation, the crest
 * factor's lower limit on RMS, and infinite or NaN readings.
 */
#include "EditorTestUtils.h"

#include <limits>
#include <ostream>

namespace
{
    // The four readings fed in by a case, each stored into its own std::atomic<float> before the
    // lines are built.
    struct Measured
    {
        float peak, rms, bpm, sampleRate;
    };

    struct ConsoleCase
    {
        const char* name;
        Measured values;
        const char* peakLine;
        const char* lufsLine;
        const char* bpmLine;
        const char* sampleRateLine;
        const char* crestLine;
    };

    // Googletest finds this overload and prints a failing case by its name rather than as raw
    // bytes.
    void PrintTo (const ConsoleCase& c, std::ostream* os)   { *os << c.name; }

    const float notANumber = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();

    // Worked readings from the rows: LUFS is the RMS in decibels, floored at -96, less about 0.7,
    // so 0.7071 gives -3.0 - 0.7 = -3.7, and 0.00001 gives -100, held at -96, so -96.7. The crest
    // factor is 20·log10(peak / rms), shown as 0.0 unless RMS is above 0.0001: 0.5 / 0.00011 gives
    // 73.2 dB.
    const ConsoleCase consoleCases[]
    {
        { "full-scale sine", { 1.0f, 0.7071f, 0.0f, 48000.0f },
          "> Peak : 0.0 dB", "> LUFS : -3.7", "> BPM : N/A", "> Sample Rate : 48000 Hz", "> Crest Factor : 3.0 dB" },

        { "peak just under full scale", { 0.999f, 0.5f, 119.5f, 44100.9f },
          "> Peak : -0.0 dB", "> LUFS : -6.7", "> BPM : 120", "> Sample Rate : 44100 Hz", "> Crest Factor : 6.0 dB" },

        { "peak above full scale", { 2.0f, 0.25f, 120.49f, 96000.0f },
          "> Peak : 6.0 dB", "> LUFS : -12.7", "> BPM : 120", "> Sample Rate : 96000 Hz", "> Crest Factor : 18.1 dB" },

        { "tempo exactly between two integers", { 0.5f, 0.5f, 120.5f, 48000.0f },
          "> Peak : -6.0 dB", "> LUFS : -6.7", "> BPM : 121", "> Sample Rate : 48000 Hz", "> Crest Factor : 0.0 dB" },

        { "input fallen silent after the start", { 0.0f, 0.0f, 0.0f, 48000.0f },
          "> Peak : -96.0 dB", "> LUFS : -96.7", "> BPM : N/A", "> Sample Rate : 48000 Hz", "> Crest Factor : 0.0 dB" },

        { "below the console floor", { 0.00001f, 0.00001f, 90.0f, 22050.0f },
          "> Peak : -96.0 dB", "> LUFS : -96.7", "> BPM : 90", "> Sample Rate : 22050 Hz", "> Crest Factor : 0.0 dB" },

        { "RMS at the crest-factor limit", { 0.5f, 0.0001f, 0.0f, 48000.0f },
          "> Peak : -6.0 dB", "> LUFS : -80.7", "> BPM : N/A", "> Sample Rate : 48000 Hz", "> Crest Factor : 0.0 dB" },

        { "RMS just above the crest-factor limit", { 0.5f, 0.00011f, 0.0f, 48000.0f },
          "> Peak : -6.0 dB", "> LUFS : -79.9", "> BPM : N/A", "> Sample Rate : 48000 Hz", "> Crest Factor : 73.2 dB" },

        // The crest factor has no floor: a silent peak read with a live RMS gives minus infinity.
        { "silent peak with a live RMS, negative tempo", { 0.0f, 0.5f, -5.0f, 48000.0f },
          "> Peak : -96.0 dB", "> LUFS : -6.7", "> BPM : N/A", "> Sample Rate : 48000 Hz", "> Crest Factor : -inf dB" },

        { "NaN tempo", { 1.0f, 1.0f, notANumber, 48000.0f },
          "> Peak : 0.0 dB", "> LUFS : -0.7", "> BPM : N/A", "> Sample Rate : 48000 Hz", "> Crest Factor : 0.0 dB" },

        // Values no int can hold are brought to the int range (the largest float
        // below 2^31) before they are shown; NaN shows as 0.
        { "infinite tempo and sample rate", { 1.0f, 1.0f, infinity, infinity },
          "> Peak : 0.0 dB", "> LUFS : -0.7", "> BPM : 2147483520", "> Sample Rate : 2147483520 Hz",
          "> Crest Factor : 0.0 dB" },

        { "NaN sample rate", { 1.0f, 1.0f, 120.0f, notANumber },
          "> Peak : 0.0 dB", "> LUFS : -0.7", "> BPM : 120", "> Sample Rate : 0 Hz", "> Crest Factor : 0.0 dB" },

        { "sample rate minus infinity", { 1.0f, 1.0f, -infinity, -infinity },
          "> Peak : 0.0 dB", "> LUFS : -0.7", "> BPM : N/A", "> Sample Rate : -2147483520 Hz",
          "> Crest Factor : 0.0 dB" },

        { "tempo and sample rate beyond the int range", { 1.0f, 1.0f, 3.0e9f, 1.0e20f },
          "> Peak : 0.0 dB", "> LUFS : -0.7", "> BPM : 2147483520", "> Sample Rate : 2147483520 Hz",
          "> Crest Factor : 0.0 dB" },
    };

    // Each row of consoleCases becomes one instance of this fixture through
    // INSTANTIATE_TEST_SUITE_P below.
    struct EditorConsole : ::testing::TestWithParam<ConsoleCase> {};
}

TEST_P (EditorConsole, LinesShowTheMeasuredValuesInTheirFormats)
{
    const auto& c = GetParam();
    // The builder reads through pointers to atomics, so the readings live in locals that outlast
    // the call.
    const std::atomic<float> peak { c.values.peak }, rms { c.values.rms },
                             bpm { c.values.bpm }, sampleRate { c.values.sampleRate };

    // A count of 8 asks for the full console; the first two lines and the last are fixed text
    // whatever the readings are.
    const auto lines = VorniqueAudioProcessorEditor::buildConsoleLines (8, &peak, &rms, &bpm, &sampleRate);

    ASSERT_EQ (lines.size(), 8);
    EXPECT_EQ (lines[0], "> Analyse en cours...");
    EXPECT_EQ (lines[1], "> Scan du signal...");
    EXPECT_EQ (lines[2], juce::String (c.peakLine));
    EXPECT_EQ (lines[3], juce::String (c.lufsLine));
    // BPM rounds to the nearest integer with halves going up (120.5 gives 121, 120.49 gives 120)
    // and shows N/A for zero, negative or NaN tempo.
    EXPECT_EQ (lines[4], juce::String (c.bpmLine));
    // The sample rate is truncated rather than rounded: 44100.9 shows as 44100.
    EXPECT_EQ (lines[5], juce::String (c.sampleRateLine));
    EXPECT_EQ (lines[6], juce::String (c.crestLine));
    EXPECT_EQ (lines[7], "> Evaluation du talent...");
}

INSTANTIATE_TEST_SUITE_P (EditorValues, EditorConsole, ::testing::ValuesIn (consoleCases));

TEST (EditorConsoleLines, OneMoreLineAtEachStepUpToEight)
{
    const std::atomic<float> peak { 1.0f }, rms { 0.7071f }, bpm { 128.0f }, sampleRate { 48000.0f };

    const char* const expected[]
    {
        "> Analyse en cours...", "> Scan du signal...", "> Peak : 0.0 dB", "> LUFS : -3.7", "> BPM : 128",
        "> Sample Rate : 48000 Hz", "> Crest Factor : 3.0 dB", "> Evaluation du talent...",
    };

    // Step 0 already yields one line and step 7 yields all eight, so step 8 checks that the count
    // stops at eight.
    for (int step = 0; step <= 8; ++step)
    {
        const auto lines = VorniqueAudioProcessorEditor::buildConsoleLines (step, &peak, &rms, &bpm, &sampleRate);
        // The line count is step + 1 capped at 8, so step 3 gives four lines and step 8 still
        // gives eight.
        ASSERT_EQ (lines.size(), std::min (step + 1, 8)) << "step " << step;

        // Lines appear in a fixed order, so every shorter list must be a prefix of the full one.
        for (int k = 0; k < lines.size(); ++k)
            EXPECT_EQ (lines[k], expected[k]) << "step " << step << ", line " << k;
    }
}

TEST (EditorConsoleLines, NullSourcesShowTheSilentDefaults)
{
    // With no sources, each reading shows its silent default.
    const auto lines = VorniqueAudioProcessorEditor::buildConsoleLines (8, nullptr, nullptr, nullptr, nullptr);

    ASSERT_EQ (lines.size(), 8);
    EXPECT_EQ (lines[2], "> Peak : -96.0 dB");
    EXPECT_EQ (lines[3], "> LUFS : -96.7");
    EXPECT_EQ (lines[4], "> BPM : N/A");
    // The missing sample rate falls back to 44100 Hz, not to the 0 Hz that a NaN reading gives.
    EXPECT_EQ (lines[5], "> Sample Rate : 44100 Hz");
    EXPECT_EQ (lines[6], "> Crest Factor : 0.0 dB");
}
