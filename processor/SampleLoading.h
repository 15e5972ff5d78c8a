#pragma once

#include "SampleVoice.h"

#include <juce_audio_formats/juce_audio_formats.h>

/** Decodes size bytes of embedded audio into target, read in place without a
    copy. target.buffer always ends up with two channels (a mono file is
    duplicated). If no audio format recognises the bytes, target is left
    untouched; if the read fails part-way, target is still marked loaded and
    holds silence where nothing was decoded. */
void loadSampleFromMemory (SampleData& target, const void* data, int size);

/** What loadSampleFromMemory does once a format has opened the bytes: reads
    the whole of reader into target at the reader's rate, its first two
    channels only (a mono reader is duplicated). target.buffer is cleared
    first, so a read that fails part-way leaves target loaded with what was
    delivered and silence elsewhere. A reader whose rate is not positive and
    finite, or whose length does not fit an int, leaves target untouched. */
void loadSampleFromReader (SampleData& target, juce::AudioFormatReader& reader);

/** Returns source converted from sourceRate to targetRate with a fresh Lagrange
    interpolator per channel. Rates closer than 0.01 Hz give an exact copy.
    Both rates must be positive and finite. */
juce::AudioBuffer<float> resampleBuffer (const juce::AudioBuffer<float>& source,
                                         double sourceRate,
                                         double targetRate);
