#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

/** Reads MPEG audio (MPEG-1, MPEG-2 and MPEG-2.5, Layer III as well as Layers I
    and II) through the system's libmpg123.

    Its readers deliver 32-bit float samples at the file's own sample rate and
    channel count; their length is exact, found by scanning every frame when the
    reader is created. Encoder delay and padding are trimmed only when the file
    carries a LAME/Info tag that states them; bare frames decode in full.

    The format only reads: it has no writer.
*/
class Mpg123AudioFormat final : public juce::AudioFormat
{
public:
    Mpg123AudioFormat();
    ~Mpg123AudioFormat() override;

    juce::Array<int> getPossibleSampleRates() override;
    juce::Array<int> getPossibleBitDepths() override;
    bool canDoStereo() override;
    bool canDoMono() override;
    bool isCompressed() override;

    /** Returns a reader if libmpg123 finds at least one decodable frame with a
        usable format in the stream, otherwise nullptr (deleting the stream only
        if deleteStreamIfOpeningFails is true). The reader reads the stream from
        the position it has now. */
    juce::AudioFormatReader* createReaderFor (juce::InputStream* sourceStream,
                                              bool deleteStreamIfOpeningFails) override;

    /** Always nullptr: this format cannot encode. */
    juce::AudioFormatWriter* createWriterFor (juce::OutputStream* streamToWriteTo,
                                              double sampleRateToUse,
                                              unsigned int numberOfChannels,
                                              int bitsPerSample,
                                              const juce::StringPairArray& metadataValues,
                                              int qualityOptionIndex) override;
    using juce::AudioFormat::createWriterFor;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Mpg123AudioFormat)
};
