// Decoding the ten embedded sounds, as the processor's constructor does, with
// libmpg123 (the plug-in's decoder) and with JUCE's own MP3 decoder.
//
// Argument 0: each buffer is freed after its sound, so the figure is the
// decoder's work alone. Argument 1: all ten buffers are held until the end of
// the pass, as the processor holds them; the difference is the cost of first
// touching about 9 MB of fresh memory, which no decoder can save.

// JUCE's MP3 decoder is off in the plug-in, where registerBasicFormats() would
// otherwise put it ahead of libmpg123's format. For the comparison it is
// compiled into this file alone: its class and its decoder exist nowhere else
// in the program, and everything else JUCE declares is the same with the flag
// on or off.
#define JUCE_USE_MP3AUDIOFORMAT 1

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_formats/codecs/juce_MP3AudioFormat.cpp>

#include "Mpg123AudioFormat.h"

#include <BinaryData.h>
#include <benchmark/benchmark.h>

#include <vector>

namespace
{
    constexpr const char* embeddedSounds[] = {
        "sample_1_mp3", "sample_2_mp3", "sample_3_mp3", "sample_4_mp3", "sample_5_mp3",
        "sample_6_mp3", "sample_7_mp3", "sample_8_mp3", "sample_9_mp3", "ringbell_mp3",
    };

    /** Opens and fully reads every embedded sound into a 2-channel buffer. */
    void decodeAllSounds (benchmark::State& state, juce::AudioFormat& format)
    {
        const bool holdBuffers = state.range (0) != 0;
        juce::int64 samplesDecoded = 0;

        for (auto _ : state)
        {
            std::vector<juce::AudioBuffer<float>> held;

            for (const auto* id : embeddedSounds)
            {
                int size = 0;
                const auto* data = BinaryData::getNamedResource (id, size);

                std::unique_ptr<juce::AudioFormatReader> reader (
                    format.createReaderFor (new juce::MemoryInputStream (data, (size_t) size, false), true));

                if (reader == nullptr)
                {
                    state.SkipWithError ("an embedded sound did not open");
                    return;
                }

                const auto length = (int) reader->lengthInSamples;
                juce::AudioBuffer<float> buffer (2, length);
                reader->read (&buffer, 0, length, 0, true, true);
                benchmark::DoNotOptimize (buffer.getReadPointer (1));
                samplesDecoded += length;

                if (holdBuffers)
                    held.push_back (std::move (buffer));
            }
        }

        state.counters["samples/s"] = benchmark::Counter ((double) samplesDecoded, benchmark::Counter::kIsRate);
    }

    void BM_DecodeAllSoundsJuceMp3 (benchmark::State& state)
    {
        juce::MP3AudioFormat format;
        decodeAllSounds (state, format);
    }
    BENCHMARK (BM_DecodeAllSoundsJuceMp3)->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond);

    void BM_DecodeAllSoundsMpg123 (benchmark::State& state)
    {
        Mpg123AudioFormat format;
        decodeAllSounds (state, format);
    }
    BENCHMARK (BM_DecodeAllSoundsMpg123)->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond);
}
