// The JACK tool's file requests take a path whole, whatever it holds, and name
// it as it was sent when something is wrong with it. Every file lives in a
// folder whose name holds spaces, as on many users' machines.

#include "JackRequests.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>

namespace
{
    namespace fs = std::filesystem;

    /** A new folder "vornique jack  paths.XXXXXX" in the temporary folder,
        removed with everything in it at the end. */
    struct ScratchFolder
    {
        // mkdtemp replaces the trailing six X's in place, which is why the template goes through
        // the string's own writable buffer and is copied into path only once the call succeeds; on
        // failure the constructor throws, and the test stops before any file is written.
        ScratchFolder()
        {
            auto pattern = (fs::temp_directory_path() / "vornique jack  paths.XXXXXX").string();

            if (::mkdtemp (pattern.data()) == nullptr)
                throw std::runtime_error ("cannot make a temporary folder from " + pattern);

            path = pattern;
        }

        // Errors go to an error_code so that a folder that is already gone, or cannot be emptied,
        // never makes the destructor throw.
        ~ScratchFolder()
        {
            std::error_code ignored;
            fs::remove_all (path, ignored);
        }

        // Lists the direct entries by file name only, so a test can check that a write left
        // exactly one file behind and nothing beside it.
        std::set<std::string> names() const
        {
            std::set<std::string> found;

            for (const auto& entry : fs::directory_iterator (path))
                found.insert (entry.path().filename().string());

            return found;
        }

        fs::path path;
    };

    // ASSERT_TRUE in a void helper ends only this helper on failure, not the calling test. A size
    // of 0 writes an empty file.
    void writeBytes (const fs::path& file, const void* data, size_t size)
    {
        std::ofstream out (file, std::ios::binary);
        out.write (static_cast<const char*> (data), (std::streamsize) size);
        ASSERT_TRUE (out.flush()) << file;
    }

    // Reads the file whole, in binary; a file that cannot be opened gives an empty string.
    std::string readBytes (const fs::path& file)
    {
        std::ifstream in (file, std::ios::binary);
        return { std::istreambuf_iterator<char> (in), {} };
    }

    // The label becomes part of the test's name, so it holds only letters and digits.
    struct AwkwardName
    {
        const char* label;   // the case's name in the test's name
        const char* name;
    };

    // File names a user's folders can hold, each with what could cut it.
    const AwkwardName awkwardNames[] = {
        { "Plain",            "plain.raw" },
        { "OneSpace",         "one space.raw" },
        { "SpacesInARow",     "two  spaces in   a row.raw" },
        { "LeadingSpace",     " leading space.raw" },
        { "TrailingSpace",    "trailing space.raw " },
        { "SpacesAtBothEnds", "  both ends  " },
        { "Tab",              "tab\there.raw" },
        { "LeadingTab",       "\tleading tab.raw" },
        { "TrailingTab",      "trailing tab.raw\t" },
        { "NonAscii",         "non-ASCII é ü ß 音 ✓.raw" },
        { "QuotesBackslash",  "quotes \"double\" 'single' and \\ backslash.raw" },
    };

    // Names each instance after its label, as in
    // AwkwardNames/FileRequests.ThePlayerReadsTheWholePathItWasSent/OneSpace, instead of after its
    // index.
    std::string labelOf (const ::testing::TestParamInfo<AwkwardName>& info)
    {
        return info.param.label;
    }

    class FileRequests : public ::testing::TestWithParam<AwkwardName> {};
}

TEST_P (FileRequests, ThePlayerReadsTheWholePathItWasSent)
{
    ScratchFolder folder;
    const auto file = folder.path / GetParam().name;
    const float samples[] = { 0.25f, -0.5f, 1.0f, -1.0f, 0.125f, 0.0f };
    writeBytes (file, samples, sizeof samples);

    // The stream looks as it does after a request's number and word have been read: one space,
    // then NAME CHANNELS FILE. Here "player" is the NAME, and everything after "2 " is the path.
    std::istringstream request (" player 2 " + file.string());
    const auto player = vornique_jack::parsePlayerRequest (request);

    ASSERT_TRUE (player.has_value());
    EXPECT_EQ (player->name, "player");
    EXPECT_EQ (player->numChannels, 2u);
    EXPECT_EQ (player->path, file.string());

    std::vector<float> read;
    // An empty string means the read succeeded. Six floats over 2 channels make 3 whole frames.
    EXPECT_EQ (vornique_jack::readWholeFrames (player->path, player->numChannels, read), "");
    EXPECT_EQ (read, std::vector<float> (std::begin (samples), std::end (samples)));
}

TEST_P (FileRequests, ARecordingIsSavedUnderTheWholePathItWasSent)
{
    ScratchFolder folder;
    // The ".wav" goes after the name, so a trailing space or tab sits inside the name, as in "
    // both ends  .wav".
    const auto file = folder.path / (std::string (GetParam().name) + ".wav");

    std::istringstream request (" " + file.string());
    const auto path = vornique_jack::pathArgument (request);
    ASSERT_TRUE (path.has_value());
    EXPECT_EQ (*path, file.string());

    const float samples[] = { 0.5f, -0.25f, 0.75f, 0.0f };
    // Four floats over 2 channels are 2 frames, passed as the frame count.
    ASSERT_EQ (vornique_jack::writeWav (*path, samples, 2, 2, 48000), "");

    // Exactly one file, of exactly that name, ending with the samples.
    EXPECT_EQ (folder.names(), std::set<std::string> { file.filename().string() });
    const auto bytes = readBytes (file);
    // 58 bytes come before the samples, so the 16 bytes of four floats make a 74-byte file.
    ASSERT_EQ (bytes.size(), 58u + sizeof samples);
    EXPECT_EQ (bytes.compare (0, 4, "RIFF"), 0);
    EXPECT_EQ (std::memcmp (bytes.data() + 58, samples, sizeof samples), 0);
}

// Runs both parameterized tests once for each of the 11 names.
INSTANTIATE_TEST_SUITE_P (AwkwardNames, FileRequests, ::testing::ValuesIn (awkwardNames), labelOf);

TEST (FileRequests, AFileThatCannotBeUsedIsNamedAsItWasSent)
{
    ScratchFolder folder;
    const auto present = folder.path / " present  file.raw ";
    const float threeFloats[] = { 1.0f, 2.0f, 3.0f };
    writeBytes (present, threeFloats, sizeof threeFloats);
    // A size of 0 leaves a file that exists but is empty.
    writeBytes (folder.path / "empty file.raw", threeFloats, 0);
    // A folder whose name ends in .raw, so only its kind can make the read fail.
    fs::create_directory (folder.path / "a folder.raw");

    struct Case
    {
        const char* what;
        fs::path file;
        size_t numChannels;
        const char* reason;
    };

    // For a partial frame, 3 floats are 12 bytes and a frame of 2 floats is 8 bytes, so 12 is not
    // a whole number of frames. The first and last reasons are the system's own messages for a
    // missing path and for a path that runs through a file.
    const Case cases[] = {
        { "no such file",     folder.path / " absent  file.raw ", 2, "No such file or directory" },
        { "a folder",         folder.path / "a folder.raw",        2, "is not a regular file" },
        { "an empty file",    folder.path / "empty file.raw",      2, "holds 0 bytes" },
        { "a partial frame",  present,                             2, "holds 12 bytes, not whole frames of 2 floats" },
        { "not in a folder",  present / "below a file.raw",        1, "Not a directory" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        std::vector<float> read;
        const auto error = vornique_jack::readWholeFrames (c.file.string(), c.numChannels, read);
        // The path must appear in double quotes exactly as sent, with its spaces.
        EXPECT_NE (error.find ("\"" + c.file.string() + "\""), std::string::npos) << error;
        EXPECT_NE (error.find (c.reason), std::string::npos) << error;
    }

    // The parent folder does not exist, so the write fails before any file is made.
    const auto unwritable = folder.path / "no such folder" / " take.wav";
    const auto error = vornique_jack::writeWav (unwritable.string(), threeFloats, 1, 1, 48000);
    EXPECT_NE (error.find ("cannot write \"" + unwritable.string() + "\""), std::string::npos) << error;
}

TEST (FileRequests, ARequestWithoutItsPathIsRefused)
{
    const char* const requests[] = {
        " player 2",            // no path at all
        " player 2 ",           // the separator, then nothing
        " player",              // no channel count either
        " player 0 file.raw",   // no channels
        " player -2 file.raw",  // a negative count
        " player 2x file.raw",  // not a number
    };

    for (const auto* text : requests)
    {
        std::istringstream request (text);
        EXPECT_FALSE (vornique_jack::parsePlayerRequest (request).has_value()) << '"' << text << '"';
    }

    // An empty stream, and a lone separator with nothing after it, both give no path.
    for (const auto* text : { "", " " })
    {
        std::istringstream request (text);
        EXPECT_FALSE (vornique_jack::pathArgument (request).has_value()) << '"' << text << '"';
    }
}
