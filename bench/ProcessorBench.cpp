// Audio-callback and set-up costs. Run with `make bench`; each figure is
// printed beside its goal.

#include "ProcessorTestAccess.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include <cmath>

namespace
{
    constexpr double benchRate = 48000.0;
    constexpr int benchBlock = 512;

    juce::AudioBuffer<float> makeInput()
    {
        juce::AudioBuffer<float> buffer (2, benchBlock);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < benchBlock; ++i)
                buffer.setSample (ch, i, 0.25f * (float) std::sin (0.03 * i + ch));
        return buffer;
    }

    /** What any pass-through meter must do: one RMS and one magnitude scan per channel. */
    void BM_PassThroughMeterBaseline (benchmark::State& state)
    {
        auto buffer = makeInput();
        std::atomic<float> rms { 0.0f }, peak { 0.0f };

        for (auto _ : state)
        {
            float rmsSum = 0.0f, maxPeak = 0.0f;
            for (int ch = 0; ch < 2; ++ch)
            {
                rmsSum += buffer.getRMSLevel (ch, 0, benchBlock);
                maxPeak = std::max (maxPeak, buffer.getMagnitude (ch, 0, benchBlock));
            }
            rms.store (rmsSum * 0.5f);
            peak.store (maxPeak);
            benchmark::DoNotOptimize (buffer.getReadPointer (0));
            benchmark::ClobberMemory();
        }
    }
    BENCHMARK (BM_PassThroughMeterBaseline);

    void runCallback (benchmark::State& state, bool allVoices)
    {
        VorniqueAudioProcessor processor;
        processor.setRateAndBufferSizeDetails (benchRate, benchBlock);
        processor.prepareToPlay (benchRate, benchBlock);

        // Processed in place: when idle the output equals the input, so the
        // buffer stays the same from one block to the next.
        auto buffer = makeInput();
        juce::MidiBuffer midi;

        for (auto _ : state)
        {
            if (allVoices)
            {
                // Keep every voice sounding: retrigger any that has finished.
                for (int i = 0; i < VorniqueAudioProcessor::numPads; ++i)
                    if (! processor.isPadPlaying (i))
                        processor.triggerPad (i);
                if (! VorniqueProcessorTestAccess::bellVoice (processor).playing.load())
                    processor.triggerBell();
            }

            processor.processBlock (buffer, midi);
            benchmark::DoNotOptimize (buffer.getReadPointer (0));
        }
    }

    void BM_CallbackIdle (benchmark::State& state)        { runCallback (state, false); }
    void BM_CallbackAllVoices (benchmark::State& state)   { runCallback (state, true); }
    BENCHMARK (BM_CallbackIdle);
    BENCHMARK (BM_CallbackAllVoices);

    void BM_ProcessorConstruction (benchmark::State& state)
    {
        for (auto _ : state)
        {
            VorniqueAudioProcessor processor;
            benchmark::DoNotOptimize (&processor);
        }
    }
    BENCHMARK (BM_ProcessorConstruction)->Unit (benchmark::kMillisecond);

    void BM_PrepareAt44k1 (benchmark::State& state)
    {
        VorniqueAudioProcessor processor;

        for (auto _ : state)
        {
            // Alternate rates so every call really converts all ten sounds.
            state.PauseTiming();
            processor.prepareToPlay (48000.0, benchBlock);
            state.ResumeTiming();

            processor.prepareToPlay (44100.0, benchBlock);
        }
    }
    BENCHMARK (BM_PrepareAt44k1)->Unit (benchmark::kMillisecond);

    /** Restoring what a fresh instance saves: the 104-byte default chunk, read,
        checked and handed to the value-tree state. */
    void BM_SetStateDefaultChunk (benchmark::State& state)
    {
        VorniqueAudioProcessor processor;
        juce::MemoryBlock chunk;
        processor.getStateInformation (chunk);

        for (auto _ : state)
            processor.setStateInformation (chunk.getData(), (int) chunk.getSize());
    }
    BENCHMARK (BM_SetStateDefaultChunk)->Unit (benchmark::kMicrosecond);
}

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
