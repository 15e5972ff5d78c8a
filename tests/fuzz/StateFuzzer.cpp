// libFuzzer harness for the saved state: arbitrary bytes handed to
// setStateInformation, as a host hands over whatever its project file holds.
//
// Whatever the bytes, the processor must not crash, and the state it ends up
// with must be one a host can keep: what it saves restores, in another
// instance, to the same level and saves the same bytes again. (A chunk the
// reader refuses leaves the state as it was, which passes the same check.)

#include "VorniqueAudioProcessor.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace
{
    juce::MemoryBlock save (VorniqueAudioProcessor& p)
    {
        juce::MemoryBlock block;
        p.getStateInformation (block);
        return block;
    }

    void restore (VorniqueAudioProcessor& p, const juce::MemoryBlock& block)
    {
        p.setStateInformation (block.getData(), (int) block.getSize());
    }

    float level (VorniqueAudioProcessor& p)  { return p.parameters.getRawParameterValue ("level")->load(); }

    // The value-tree state ignores changes within a float's rounding, so a level
    // restored from text may differ from the live one by that much.
    bool sameLevel (float a, float b)
    {
        return juce::approximatelyEqual (a, b) || (std::isnan (a) && std::isnan (b));
    }

    void printChunk (const char* name, const juce::MemoryBlock& block)
    {
        std::fprintf (stderr, "%s (%d bytes): %s\n", name, (int) block.getSize(),
                      juce::String::fromUTF8 (static_cast<const char*> (block.getData()) + std::min<size_t> (8, block.getSize()),
                                              (int) block.getSize() - (int) std::min<size_t> (8, block.getSize()))
                          .toRawUTF8());
    }

    /** Built once: decoding the embedded sounds makes a processor slow to construct. */
    struct Instances
    {
        juce::ScopedJuceInitialiser_GUI juce;
        VorniqueAudioProcessor fuzzed;   // takes every input, one after the other
        VorniqueAudioProcessor checker;  // restores what the fuzzed one saves
        juce::MemoryBlock lastChecked;   // the fuzzed one's state and level at the last check
        float lastCheckedLevel = 0.0f;
    };

    Instances& instances()
    {
        static Instances i;
        return i;
    }
}

extern "C" int LLVMFuzzerInitialize (int*, char***);
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t*, std::size_t);

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    instances();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    // Hosts hand the state over with an int size.
    if (size > (std::size_t) std::numeric_limits<int>::max())
        return 0;

    auto& in = instances();
    in.fuzzed.setStateInformation (data, (int) size);

    const auto saved = save (in.fuzzed);
    const float savedLevel = level (in.fuzzed);

    // Most inputs are refused and change nothing; a state already checked
    // needs no second round trip.
    if (saved == in.lastChecked && juce::exactlyEqual (savedLevel, in.lastCheckedLevel))
        return 0;

    // The first restore may leave a value the parameter clamped still to be
    // written back; after the second one the tree is the saved one as it stands.
    restore (in.checker, saved);
    save (in.checker);
    restore (in.checker, saved);

    const auto resaved = save (in.checker);
    const float restoredLevel = level (in.checker);

    if (resaved != saved || ! sameLevel (restoredLevel, savedLevel))
    {
        std::fprintf (stderr, "State does not restore to itself: level %.9g saved, %.9g restored\n",
                      (double) savedLevel, (double) restoredLevel);
        printChunk ("saved", saved);
        printChunk ("saved again after restoring", resaved);
        std::abort();
    }

    in.lastChecked = saved;
    in.lastCheckedLevel = savedLevel;
    return 0;
}
