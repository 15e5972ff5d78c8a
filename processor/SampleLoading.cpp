#include "SampleLoading.h"

#include "Mpg123AudioFormat.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <limits>

void loadSampleFromMemory (SampleData& target, const void* data, int size)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    // JUCE's basic formats don't read MPEG audio on this platform; libmpg123
    // decodes the embedded sounds in half the time JUCE's own MP3 decoder
    // takes (bench/DecoderBench.cpp). A build with JUCE_USE_MP3AUDIOFORMAT
    // would have registerBasicFormats() add JUCE's decoder ahead of this one.
    formats.registerFormat (new Mpg123AudioFormat(), false);

    // Reads the embedded bytes in place, without copying them.
    std::unique_ptr<juce::AudioFormatReader> reader (
        formats.createReaderFor (std::make_unique<juce::MemoryInputStream> (data, (size_t) size, false)));

    if (reader != nullptr)
        loadSampleFromReader (target, *reader);
}

void loadSampleFromReader (SampleData& target, juce::AudioFormatReader& reader)
{
    // A sound must have a real rate to be converted to the host's, and must fit an int.
    const auto fileRate = reader.sampleRate;
    const auto fileLength = reader.lengthInSamples;

    if (! std::isfinite (fileRate) || fileRate <= 0.0
        || fileLength < 0 || fileLength > std::numeric_limits<int>::max())
        return;

    const auto channels = juce::jmin ((int) reader.numChannels, 2);
    const auto length = (int) fileLength;

    target.buffer.setSize (2, length);
    target.buffer.clear();

    reader.read (&target.buffer, 0, length, 0, true, true);

    if (channels == 1)
        target.buffer.copyFrom (1, 0, target.buffer, 0, 0, length);

    target.sampleRate = fileRate;
    target.loaded = true;
}

juce::AudioBuffer<float> resampleBuffer (const juce::AudioBuffer<float>& source,
                                         double sourceRate,
                                         double targetRate)
{
    const int numChannels = source.getNumChannels();
    const int sourceLength = source.getNumSamples();

    if (std::abs (sourceRate - targetRate) < 0.01)
    {
        juce::AudioBuffer<float> copy (numChannels, sourceLength);

        for (int ch = 0; ch < numChannels; ++ch)
            copy.copyFrom (ch, 0, source, ch, 0, sourceLength);

        return copy;
    }

    jassert (sourceRate > 0.0 && targetRate > 0.0);

    const double ratio = sourceRate / targetRate;
    const double exactLength = std::ceil ((double) sourceLength / ratio);
    const int outputLength = (int) juce::jlimit (0.0, (double) std::numeric_limits<int>::max(), exactLength);

    juce::AudioBuffer<float> result (numChannels, outputLength);
    result.clear();

    for (int ch = 0; ch < numChannels; ++ch)
    {
        // Bounded by the source length: should rounding ever ask for one sample
        // past the end, the interpolator is fed silence instead of reading on.
        juce::LagrangeInterpolator interpolator;
        interpolator.process (ratio, source.getReadPointer (ch), result.getWritePointer (ch),
                              outputLength, sourceLength, 0);
    }

    return result;
}
