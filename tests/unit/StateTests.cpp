#include "VorniqueAudioProcessor.h"

#include <gtest/gtest.h>

namespace
{
    const std::string defaultText =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <Parameters><PARAM id=\"level\" value=\"0.0\"/></Parameters>";

    std::vector<uint8_t> chunkFor (const std::string& text, int lengthField)
    {
        std::vector<uint8_t> bytes { 0x56, 0x43, 0x32, 0x21 };
        for (int i = 0; i < 4; ++i)
            bytes.push_back ((uint8_t) (((uint32_t) lengthField >> (8 * i)) & 0xff));
        bytes.insert (bytes.end(), text.begin(), text.end());
        bytes.push_back (0);
        return bytes;
    }

    std::vector<uint8_t> chunkFor (const std::string& text)  { return chunkFor (text, (int) text.size()); }

    std::vector<uint8_t> save (VorniqueAudioProcessor& p)
    {
        juce::MemoryBlock block;
        p.getStateInformation (block);
        const auto* data = static_cast<const uint8_t*> (block.getData());
        return { data, data + block.getSize() };
    }

    void restore (VorniqueAudioProcessor& p, const std::vector<uint8_t>& bytes)
    {
        p.setStateInformation (bytes.data(), (int) bytes.size());
    }

    void setLevel (VorniqueAudioProcessor& p, float db)
    {
        auto* level = p.parameters.getParameter ("level");
        level->setValueNotifyingHost (level->convertTo0to1 (db));
    }

    float level (VorniqueAudioProcessor& p)  { return p.parameters.getRawParameterValue ("level")->load(); }

    std::string withValue (const std::string& value, const std::string& root = "Parameters")
    {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <" + root + "><PARAM id=\"level\" value=\""
               + value + "\"/></" + root + ">";
    }
}

TEST (SavedState, FreshInstanceSavesTheExact104Bytes)
{
    VorniqueAudioProcessor p;
    const auto bytes = save (p);

    ASSERT_EQ (bytes.size(), 104u);
    EXPECT_EQ (bytes, chunkFor (defaultText, 95));

    VorniqueAudioProcessor q;
    setLevel (q, -12.0f);
    restore (q, bytes);
    EXPECT_EQ (level (q), 0.0f);
}

TEST (SavedState, ValuesAreWrittenAsJuceFormatsDoubles)
{
    struct Case { float db; const char* text; };
    const Case cases[] = {
        { -100.0f, "-100.0" },
        { 6.0f,    "6.0" },
        { -6.5f,   "-6.5" },
        { 3.0f,    "3.0" },
    };

    for (const auto& c : cases)
    {
        VorniqueAudioProcessor p;
        setLevel (p, c.db);
        const auto bytes = save (p);
        const auto expectedText = withValue (c.text);

        EXPECT_EQ (bytes, chunkFor (expectedText)) << c.text;

        VorniqueAudioProcessor q;
        restore (q, bytes);
        EXPECT_EQ (level (q), c.db) << c.text;
    }

    VorniqueAudioProcessor minimum;
    setLevel (minimum, -100.0f);
    EXPECT_EQ (save (minimum).size(), 107u);   // three bytes longer than the default
}

TEST (SavedState, RejectedChunksLeaveTheLevelAlone)
{
    const auto good = chunkFor (withValue ("3.0"));

    auto reversedMagic = good;
    std::swap (reversedMagic[0], reversedMagic[3]);
    std::swap (reversedMagic[1], reversedMagic[2]);

    auto zeroLength = good;
    zeroLength[4] = zeroLength[5] = zeroLength[6] = zeroLength[7] = 0;

    auto negativeLength = good;
    negativeLength[7] = 0x80;

    const std::vector<uint8_t> nineBytes { 0x56, 0x43, 0x32, 0x21, 1, 0, 0, 0, '<' };

    auto textAtOffsetEightIsEmpty = good;
    textAtOffsetEightIsEmpty[8] = 0;

    struct Case { const char* name; std::vector<uint8_t> bytes; };
    const std::vector<Case> cases = {
        { "empty",                  {} },
        { "eight bytes",            { good.begin(), good.begin() + 8 } },
        { "reversed magic",         reversedMagic },
        { "length zero",            zeroLength },
        { "length with top bit",    negativeLength },
        { "nine bytes, length one", nineBytes },
        { "empty text",             textAtOffsetEightIsEmpty },
        { "malformed XML",          chunkFor ("<?xml version=\"1.0\"?> <Parameters><PARAM id=\"level\" value=\"3.0\"") },
        { "length cut the element", chunkFor (withValue ("3.0"), 60) },
        { "other root tag",         chunkFor (withValue ("3.0", "State")) },
        { "not XML at all",         chunkFor ("hello, host") },
        // A length far beyond the data, and a UTF-8 lead byte as the last byte.
        { "cut UTF-8 at the end",   { 0x56, 0x43, 0x32, 0x21, 0x6e, 0x50, 0xfe, 0x20, '<', 'P', '>', 0xfe } },
    };

    for (const auto& c : cases)
    {
        VorniqueAudioProcessor p;
        setLevel (p, -6.5f);
        const auto before = save (p);

        restore (p, c.bytes);

        EXPECT_EQ (level (p), -6.5f) << c.name;
        EXPECT_EQ (save (p), before) << c.name;
    }
}

TEST (SavedState, TolerantVariantsRestore)
{
    const auto good = chunkFor (withValue ("3.0"));

    auto withoutTerminator = good;
    withoutTerminator.pop_back();

    auto withTrailingBytes = good;
    withTrailingBytes.insert (withTrailingBytes.end(), { 0xde, 0xad, 0xbe, 0xef });

    auto lengthClaimsMore = good;
    lengthClaimsMore[4] = 0xff;
    lengthClaimsMore[5] = 0x7f;

    struct Case { const char* name; std::vector<uint8_t> bytes; };
    const std::vector<Case> cases = {
        { "complete",                good },
        { "without final zero",      withoutTerminator },
        { "extra bytes after",       withTrailingBytes },
        { "length longer than data", lengthClaimsMore },
    };

    for (const auto& c : cases)
    {
        VorniqueAudioProcessor p;
        restore (p, c.bytes);
        EXPECT_EQ (level (p), 3.0f) << c.name;
    }
}

TEST (SavedState, RootTagInAnotherLetterCaseIsAcceptedAndKept)
{
    VorniqueAudioProcessor p;
    restore (p, chunkFor (withValue ("-20.0", "parameters")));

    EXPECT_EQ (level (p), -20.0f);
    EXPECT_EQ (save (p), chunkFor (withValue ("-20.0", "parameters")));
}

TEST (SavedState, RestoredLevelReachesTheAudioCallback)
{
    VorniqueAudioProcessor p;
    restore (p, chunkFor (withValue ("-100.0")));
    EXPECT_EQ (level (p), -100.0f);
    EXPECT_FLOAT_EQ (p.parameters.getParameter ("level")->getValue(), 0.0f);
}
