// What a host waits for when it loads a project and saves it again: a saved
// state restored and then saved, on the message thread. Damaged or hostile
// chunks of a megabyte and of four, in three shapes; each should cost about as
// much as its length, not the square of it.

#include "ProcessorTestAccess.h"
#include "StateXmlReader.h"

#include <benchmark/benchmark.h>

namespace
{
    void BM_StateRestoreThenSave (benchmark::State& state, StatePadding padding, size_t length)
    {
        VorniqueAudioProcessor processor;
        const auto chunk = chunkFor (paddedStateTextOfLength (padding, length));
        juce::MemoryBlock saved;

        for (auto _ : state)
        {
            processor.setStateInformation (chunk.data(), (int) chunk.size());
            processor.getStateInformation (saved);
            benchmark::DoNotOptimize (saved.getData());
        }

        state.counters["chunk_bytes"] = (double) chunk.size();
        state.counters["saved_bytes"] = (double) saved.getSize();
    }

    constexpr size_t megabyte = 1 << 20;

    BENCHMARK_CAPTURE (BM_StateRestoreThenSave, root_attributes_1MB,  StatePadding::rootAttributes,  megabyte)->Unit (benchmark::kMicrosecond);
    BENCHMARK_CAPTURE (BM_StateRestoreThenSave, level_attributes_1MB, StatePadding::levelAttributes, megabyte)->Unit (benchmark::kMicrosecond);
    BENCHMARK_CAPTURE (BM_StateRestoreThenSave, elements_1MB,         StatePadding::siblings,        megabyte)->Unit (benchmark::kMicrosecond);
    BENCHMARK_CAPTURE (BM_StateRestoreThenSave, root_attributes_4MB,  StatePadding::rootAttributes,  4 * megabyte)->Unit (benchmark::kMicrosecond);
    BENCHMARK_CAPTURE (BM_StateRestoreThenSave, level_attributes_4MB, StatePadding::levelAttributes, 4 * megabyte)->Unit (benchmark::kMicrosecond);
    BENCHMARK_CAPTURE (BM_StateRestoreThenSave, elements_4MB,         StatePadding::siblings,        4 * megabyte)->Unit (benchmark::kMicrosecond);

    // The longest text the reader takes, all of it parameter elements: the most
    // a state that is restored can cost.
    BENCHMARK_CAPTURE (BM_StateRestoreThenSave, elements_at_length_cap, StatePadding::siblings, maxStateXmlBytes)->Unit (benchmark::kMicrosecond);
}
