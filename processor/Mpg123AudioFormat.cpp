#include "Mpg123AudioFormat.h"

#include <mpg123.h>

#include <cstdio>
#include <limits>

namespace
{
    const char* const mpg123FormatName = "MPEG audio (mpg123)";

    /** libmpg123 before 1.27 needs one global set-up call before any handle is
        made; later versions do nothing in it. The function-local static makes
        that single call thread-safe. It is never undone (mpg123_exit), since
        other readers may still be alive. */
    bool libraryIsReady()
    {
        static const bool ready = mpg123_init() == MPG123_OK;
        return ready;
    }

    //==============================================================================
    /** Decodes one stream with its own mpg123 handle. libmpg123 reads the
        stream through the two callbacks below, relative to the position the
        stream had when the reader was made. */
    class Mpg123Reader final : public juce::AudioFormatReader
    {
    public:
        explicit Mpg123Reader (juce::InputStream* in)
            : juce::AudioFormatReader (in, mpg123FormatName),
              streamStart (in->getPosition())
        {
        }

        ~Mpg123Reader() override
        {
            // Closed before the base class deletes the stream it reads.
            if (handle != nullptr)
            {
                mpg123_close (handle);
                mpg123_delete (handle);
            }
        }

        /** Opens the stream, finds its format and scans it for its exact length.
            False if libmpg123 finds no decodable frame or no usable format. */
        bool open()
        {
            if (! libraryIsReady())
                return false;

            int error = MPG123_OK;
            handle = mpg123_new (nullptr, &error);

            if (handle == nullptr)
                return false;

            // Damaged data must not print to the host's console, and a stream
            // whose rate or layout changes part-way ends there rather than
            // switching format under the reader.
            mpg123_param (handle, MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_NO_FRANKENSTEIN, 0.0);

            if (! allowFloatOutputAtEveryRate()
                || mpg123_replace_reader_handle (handle, readFromStream, seekInStream, nullptr) != MPG123_OK
                || mpg123_open_handle (handle, this) != MPG123_OK)
                return false;

            long rate = 0;
            int channels = 0, encoding = 0;

            if (mpg123_getformat (handle, &rate, &channels, &encoding) != MPG123_OK
                || rate <= 0 || (channels != 1 && channels != 2) || encoding != MPG123_ENC_FLOAT_32)
                return false;

            // Pin the first frame's format: the output keeps this rate and
            // channel count for the whole stream.
            if (mpg123_format_none (handle) != MPG123_OK
                || mpg123_format (handle, rate, channels == 1 ? MPG123_MONO : MPG123_STEREO,
                                  MPG123_ENC_FLOAT_32) != MPG123_OK)
                return false;

            // Bare frames state no length: only a pass over every frame header
            // (no decoding) gives it exactly. It also builds the seek index.
            if (mpg123_scan (handle) != MPG123_OK)
                return false;

            const auto length = (juce::int64) mpg123_length (handle);

            if (length <= 0)
                return false;

            sampleRate = (double) rate;
            numChannels = (unsigned int) channels;
            bitsPerSample = 32;
            usesFloatingPointData = true;
            lengthInSamples = length;

            interleaved.allocate ((size_t) (chunkFrames * channels), false);
            return true;
        }

        bool readSamples (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer,
                          juce::int64 startSampleInFile, int numSamples) override
        {
            clearSamplesBeyondAvailableLength (destChannels, numDestChannels, startOffsetInDestBuffer,
                                               startSampleInFile, numSamples, lengthInSamples);

            if (numSamples <= 0)
                return true;

            if (startSampleInFile != position && ! seekTo (startSampleInFile))
            {
                clear (destChannels, numDestChannels, startOffsetInDestBuffer, numSamples);
                return false;
            }

            while (numSamples > 0)
            {
                const auto decoded = decodeChunk (juce::jmin (numSamples, chunkFrames));

                if (decoded == 0)
                {
                    // What was delivered stays; the rest is silence. The
                    // decoder's position is unknown now, so the next read seeks.
                    clear (destChannels, numDestChannels, startOffsetInDestBuffer, numSamples);
                    position = -1;
                    return false;
                }

                deinterleave (destChannels, numDestChannels, startOffsetInDestBuffer, decoded);
                startOffsetInDestBuffer += decoded;
                numSamples -= decoded;
                position += decoded;
            }

            return true;
        }

    private:
        /** Samples per channel decoded per mpg123_read call. */
        static constexpr int chunkFrames = 4096;

        mpg123_handle* handle = nullptr;
        const juce::int64 streamStart;
        juce::int64 position = 0;
        juce::HeapBlock<float> interleaved;

        bool allowFloatOutputAtEveryRate()
        {
            if (mpg123_format_none (handle) != MPG123_OK)
                return false;

            const long* rates = nullptr;
            size_t numRates = 0;
            mpg123_rates (&rates, &numRates);

            for (size_t i = 0; i < numRates; ++i)
                if (mpg123_format (handle, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_FLOAT_32) != MPG123_OK)
                    return false;

            return numRates > 0;
        }

        bool seekTo (juce::int64 sample)
        {
            // libmpg123 decodes a few frames before the target so the bit
            // reservoir and the synthesis filter are primed when it gets there.
            const auto reached = (juce::int64) mpg123_seek (handle, (off_t) sample, SEEK_SET);

            if (reached != sample)
            {
                position = -1;
                return false;
            }

            position = sample;
            return true;
        }

        /** Decodes up to maxFrames samples per channel into interleaved; returns
            how many it delivered, 0 at the end of the data or on an error. */
        int decodeChunk (int maxFrames)
        {
            const auto bytesPerFrame = sizeof (float) * numChannels;

            // A format message comes with no samples: ask again once.
            for (int attempt = 0; attempt < 2; ++attempt)
            {
                size_t done = 0;
                const auto result = mpg123_read (handle, interleaved.get(), (size_t) maxFrames * bytesPerFrame, &done);
                const auto frames = (int) juce::jmin (done / bytesPerFrame, (size_t) maxFrames);

                if (frames > 0)
                    return frames;

                if (result != MPG123_NEW_FORMAT)
                    break;
            }

            return 0;
        }

        void deinterleave (int* const* destChannels, int numDestChannels, int destOffset, int frames) const
        {
            const auto sourceChannels = (int) numChannels;

            for (int ch = 0; ch < numDestChannels; ++ch)
            {
                if (destChannels[ch] == nullptr)
                    continue;

                auto* out = reinterpret_cast<float*> (destChannels[ch]) + destOffset;
                const auto* in = interleaved.get() + juce::jmin (ch, sourceChannels - 1);

                for (int i = 0; i < frames; ++i)
                    out[i] = in[i * sourceChannels];
            }
        }

        static void clear (int* const* destChannels, int numDestChannels, int destOffset, int numSamples)
        {
            for (int ch = 0; ch < numDestChannels; ++ch)
                if (destChannels[ch] != nullptr)
                    juce::zeromem (destChannels[ch] + destOffset, sizeof (float) * (size_t) numSamples);
        }

        //==============================================================================
        // libmpg123's I/O callbacks: POSIX read and lseek on the reader's stream.
        static mpg123_ssize_t readFromStream (void* io, void* buffer, size_t bytes)
        {
            auto& stream = *static_cast<Mpg123Reader*> (io)->input;
            auto* out = static_cast<char*> (buffer);
            size_t total = 0;

            while (total < bytes)
            {
                const auto wanted = (int) juce::jmin (bytes - total, (size_t) std::numeric_limits<int>::max());
                const auto got = stream.read (out + total, wanted);

                if (got <= 0)
                    break;

                total += (size_t) got;
            }

            return (mpg123_ssize_t) total;
        }

        static off_t seekInStream (void* io, off_t offset, int whence)
        {
            auto& reader = *static_cast<Mpg123Reader*> (io);
            auto& stream = *reader.input;
            juce::int64 base = 0;

            switch (whence)
            {
                case SEEK_SET:
                    break;

                case SEEK_CUR:
                    base = stream.getPosition() - reader.streamStart;
                    break;

                case SEEK_END:
                {
                    const auto total = stream.getTotalLength();

                    if (total < 0)
                        return -1;

                    base = total - reader.streamStart;
                    break;
                }

                default:
                    return -1;
            }

            const auto target = base + (juce::int64) offset;

            if (target < 0 || ! stream.setPosition (reader.streamStart + target))
                return -1;

            return (off_t) (stream.getPosition() - reader.streamStart);
        }

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Mpg123Reader)
    };
}

//==============================================================================
Mpg123AudioFormat::Mpg123AudioFormat()
    : juce::AudioFormat (mpg123FormatName, ".mp3")
{
}

Mpg123AudioFormat::~Mpg123AudioFormat() = default;

juce::Array<int> Mpg123AudioFormat::getPossibleSampleRates()
{
    const long* rates = nullptr;
    size_t numRates = 0;
    mpg123_rates (&rates, &numRates);

    juce::Array<int> result;

    for (size_t i = 0; i < numRates; ++i)
        result.add ((int) rates[i]);

    return result;
}

juce::Array<int> Mpg123AudioFormat::getPossibleBitDepths()  { return {}; }
bool Mpg123AudioFormat::canDoStereo()                       { return true; }
bool Mpg123AudioFormat::canDoMono()                         { return true; }
bool Mpg123AudioFormat::isCompressed()                      { return true; }

juce::AudioFormatReader* Mpg123AudioFormat::createReaderFor (juce::InputStream* sourceStream,
                                                             bool deleteStreamIfOpeningFails)
{
    if (sourceStream == nullptr)
        return nullptr;

    auto reader = std::make_unique<Mpg123Reader> (sourceStream);

    if (reader->open())
        return reader.release();

    // The reader would delete the stream with itself: let go of it first if
    // the caller keeps it to offer to another format.
    if (! deleteStreamIfOpeningFails)
        reader->input = nullptr;

    return nullptr;
}

juce::AudioFormatWriter* Mpg123AudioFormat::createWriterFor (juce::OutputStream*, double, unsigned int, int,
                                                             const juce::StringPairArray&, int)
{
    return nullptr;
}
