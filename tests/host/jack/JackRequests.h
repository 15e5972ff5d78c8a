/*  What vornique-jack does with the files its requests name: reading a
    request's path, reading the player's raw samples, writing a recording.
    None of it needs a JACK server, so the tests check it on its own.

    A request is one line of words. A request that names a file ends with its
    path, and the path is the rest of the line after the one space that
    follows the word before it, taken whole: spaces (several in a row, at its
    start or its end), tabs and any other bytes but the line's end are part of
    it. Every error about a file names it as it was sent, in double quotes, so
    that a space at either end shows.
*/

#pragma once

#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <istream>
#include <optional>
#include <string>
#include <vector>

namespace vornique_jack
{
    /** The path as it was sent, quoted, for error messages. */
    inline std::string quoted (const std::string& path)
    {
        return "\"" + path + "\"";
    }

    /** The rest of the request after the one space (or tab) that ends the
        word read last: the path of a request that names a file. Nothing when
        the request ends there, or with that space. */
    inline std::optional<std::string> pathArgument (std::istream& request)
    {
        const auto separator = request.get();

        if (separator != ' ' && separator != '\t')
            return std::nullopt;

        std::string path;
        std::getline (request, path);

        if (path.empty())
            return std::nullopt;

        return path;
    }

    struct PlayerRequest
    {
        std::string name;
        size_t numChannels = 0;
        std::string path;
    };

    /** The arguments of "player NAME CHANNELS FILE", read from what follows
        the command. Nothing when one is missing or CHANNELS is not a
        positive whole number. */
    inline std::optional<PlayerRequest> parsePlayerRequest (std::istream& request)
    {
        PlayerRequest player;
        long long channels = 0;

        if (! (request >> player.name >> channels) || channels <= 0)
            return std::nullopt;

        const auto path = pathArgument (request);

        if (! path)
            return std::nullopt;

        player.numChannels = (size_t) channels;
        player.path = *path;
        return player;
    }

    /** Reads a file of raw 32-bit floats, interleaved, in this machine's byte
        order. Returns an empty string on success, or what went wrong, naming
        the file: it must be a readable regular file that holds at least one
        whole frame and only whole frames. */
    inline std::string readWholeFrames (const std::string& path, size_t numChannels, std::vector<float>& samples)
    {
        const auto fd = ::open (path.c_str(), O_RDONLY | O_CLOEXEC);

        if (fd < 0)
            return "cannot open " + quoted (path) + ": " + std::strerror (errno);

        struct FileCloser { int fd; ~FileCloser() { ::close (fd); } } closer { fd };

        struct stat info {};

        if (::fstat (fd, &info) != 0)
            return "cannot read " + quoted (path) + ": " + std::strerror (errno);

        if (! S_ISREG (info.st_mode))
            return quoted (path) + " is not a regular file";

        const auto size = (size_t) info.st_size;
        const auto frameBytes = numChannels * sizeof (float);

        if (size == 0 || size % frameBytes != 0)
            return quoted (path) + " holds " + std::to_string (size) + " bytes, not whole frames of "
                     + std::to_string (numChannels) + " floats";

        samples.resize (size / sizeof (float));
        auto* bytes = reinterpret_cast<char*> (samples.data());

        for (size_t done = 0; done < size;)
        {
            const auto n = ::read (fd, bytes + done, size - done);

            if (n < 0 && errno == EINTR)
                continue;

            if (n <= 0)
                return "cannot read " + quoted (path) + ": " + (n < 0 ? std::strerror (errno) : "it ended early");

            done += (size_t) n;
        }

        return {};
    }

    namespace detail
    {
        template <typename Value>
        void putLittleEndian (std::string& out, Value value)
        {
            for (size_t i = 0; i < sizeof (Value); ++i)
                out.push_back ((char) ((uint64_t) value >> (8 * i) & 0xff));
        }
    }

    /** Writes a 32-bit float WAV file. Returns an empty string on success, or
        what went wrong, naming the file. */
    inline std::string writeWav (const std::string& path, const float* samples, size_t numFrames,
                                 size_t numChannels, uint32_t rate)
    {
        using detail::putLittleEndian;
        const auto dataBytes = (uint32_t) (numFrames * numChannels * sizeof (float));

        std::string header;
        header += "RIFF";
        putLittleEndian (header, (uint32_t) (4 + 8 + 18 + 8 + 4 + 8 + dataBytes));
        header += "WAVEfmt ";
        putLittleEndian (header, (uint32_t) 18);
        putLittleEndian (header, (uint16_t) 3);  // IEEE float
        putLittleEndian (header, (uint16_t) numChannels);
        putLittleEndian (header, rate);
        putLittleEndian (header, (uint32_t) (rate * numChannels * sizeof (float)));
        putLittleEndian (header, (uint16_t) (numChannels * sizeof (float)));
        putLittleEndian (header, (uint16_t) 32);
        putLittleEndian (header, (uint16_t) 0);  // no extension
        header += "fact";
        putLittleEndian (header, (uint32_t) 4);
        putLittleEndian (header, (uint32_t) numFrames);
        header += "data";
        putLittleEndian (header, dataBytes);

        auto* file = std::fopen (path.c_str(), "wb");

        if (file == nullptr)
            return "cannot write " + quoted (path) + ": " + std::strerror (errno);

        // The samples as they are in memory, in one write: a long recording is
        // tens of megabytes, and this runs while the script waits for the answer.
        static_assert (__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "WAV samples are little-endian");
        const auto written = std::fwrite (header.data(), 1, header.size(), file) == header.size()
                          && std::fwrite (samples, 1, dataBytes, file) == dataBytes;
        const auto error = errno;

        if (std::fclose (file) != 0 || ! written)
            return "cannot write " + quoted (path) + ": " + std::strerror (written ? errno : error);

        return {};
    }
}
