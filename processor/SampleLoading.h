#pragma once

#include "SampleVoice.h"

/** Decodes size bytes of embedded audio into target, read in place without a
    copy. target.buffer always ends up with two channels (a mono file is
    duplicated). If no audio format recognises the bytes, target is left
    untouched; if the read fails part-way, target is still marked loaded and
    holds silence where nothing was decoded. */
void loadSampleFromMemory (SampleData& target, const void* data, int size);

/** Returns source converted from sourceRate to targetRate with a fresh Lagrange
    interpolator per channel. Rates closer than 0.01 Hz give an exact copy.
    Both rates must be positive and finite. */
juce::AudioBuffer<float> resampleBuffer (const juce::AudioBuffer<float>& source,
                                         double sourceRate,
                                         double targetRate);
