/*
 * Tests how the processor writes and reads its saved state. A chunk is four magic bytes, a
 * four-byte little-endian length at offsets 4 to 7, then that many bytes of XML text from offset
 * 8, with a zero after it. The helpers save into a byte vector, restore from one, and set or read
 * the "level" parameter in dB. Most tests build chunks with chunkFor from hand-made XML and then
 * check two outcomes: a restore sets the level and sometimes saves back byte for byte, while a
 * refused restore changes neither the level nor the next save.
 */
#include "ProcessorTestAccess.h"
#include "StateXmlReader.h"

#include <gtest/gtest.h>

namespace
{
    // The level saved by a fresh instance; the text is 95 bytes long.
    const std::string defaultText =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <Parameters><PARAM id=\"level\" value=\"0.0\"/></Parameters>";

    // Copies the whole block, header included, so that tests compare exact bytes.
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

    // The parameter takes a normalised value, so the dB value goes through convertTo0to1 before it
    // is set as the host would set it.
    void setLevel (VorniqueAudioProcessor& p, float db)
    {
        auto* level = p.parameters.getParameter ("level");
        level->setValueNotifyingHost (level->convertTo0to1 (db));
    }

    // Reads the raw atomic that the audio thread also reads, so the check sees the value in dB
    // rather than the normalised one.
    float level (VorniqueAudioProcessor& p)  { return p.parameters.getRawParameterValue ("level")->load(); }

    // With the default root, withValue ("3.0") is as long as defaultText: both values have three
    // characters.
    std::string withValue (const std::string& value, const std::string& root = "Parameters")
    {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <" + root + "><PARAM id=\"level\" value=\""
               + value + "\"/></" + root + ">";
    }

    /** Restores bytes that hold a level of 3 dB over an instance at -6.5 dB. A
        state that restores must set the level, and then save as savedAfter when
        that is given; one that is ignored must leave the level and the next
        save exactly as they were. */
    void expectRestoredOrIgnored (const std::vector<uint8_t>& bytes, bool restores, const std::string& name,
                                  const std::vector<uint8_t>* savedAfter = nullptr)
    {
        VorniqueAudioProcessor p;
        setLevel (p, -6.5f);
        const auto before = save (p);

        // The instance is first moved to -6.5 dB, away from both the default and the restored 3
        // dB, so that an ignored restore and a restore to the default can be told apart.
        restore (p, bytes);

        if (restores)
        {
            EXPECT_EQ (level (p), 3.0f) << name;

            if (savedAfter != nullptr)
            {
                EXPECT_EQ (save (p), *savedAfter) << name;
            }
        }
        else
        {
            EXPECT_EQ (level (p), -6.5f) << name;
            // The whole saved chunk must match, not just the level, so a refused restore may not
            // leave other state behind.
            EXPECT_EQ (save (p), before) << name;
        }
    }
}

TEST (SavedState, FreshInstanceSavesTheExact104Bytes)
{
    VorniqueAudioProcessor p;
    const auto bytes = save (p);

    // 8 header bytes + 95 text bytes + 1 terminating zero = 104.
    ASSERT_EQ (bytes.size(), 104u);
    EXPECT_EQ (bytes, chunkFor (defaultText, 95));

    VorniqueAudioProcessor q;
    setLevel (q, -12.0f);
    restore (q, bytes);
    // Restoring the default chunk over -12 dB must bring the level back to 0, so the default level
    // is really written and read.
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

        // The value is written with a decimal point even when it is whole ("6.0", not "6").
        EXPECT_EQ (bytes, chunkFor (expectedText)) << c.text;

        VorniqueAudioProcessor q;
        restore (q, bytes);
        // Exact float equality holds because each of these values fits in a float exactly.
        EXPECT_EQ (level (q), c.db) << c.text;
    }

    VorniqueAudioProcessor minimum;
    setLevel (minimum, -100.0f);
    // "-100.0" has six characters against the three of "0.0", so 104 + 3 = 107.
    EXPECT_EQ (save (minimum).size(), 107u);   // three bytes longer than the default
}

TEST (SavedState, RejectedChunksLeaveTheLevelAlone)
{
    const auto good = chunkFor (withValue ("3.0"));

    // Swapping bytes 0↔3 and 1↔2 reverses the four magic bytes.
    auto reversedMagic = good;
    std::swap (reversedMagic[0], reversedMagic[3]);
    std::swap (reversedMagic[1], reversedMagic[2]);

    auto zeroLength = good;
    // Bytes 4 to 7 are the length field; an all-zero length claims no text.
    zeroLength[4] = zeroLength[5] = zeroLength[6] = zeroLength[7] = 0;

    auto negativeLength = good;
    // Byte 7 is the length's most significant byte, so 0x80 sets its top bit and a signed read
    // gives a negative length.
    negativeLength[7] = 0x80;

    // A valid magic and a length of one, but the only text byte is '<'.
    const std::vector<uint8_t> nineBytes { 0x56, 0x43, 0x32, 0x21, 1, 0, 0, 0, '<' };

    auto textAtOffsetEightIsEmpty = good;
    // The first text byte becomes zero, so the text stops at once even though the length says 95.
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
        // Each case gets a fresh instance, so one refused chunk cannot affect the next.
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

    // Dropping the last byte removes only the terminating zero; the length still covers the whole
    // text.
    const std::vector<uint8_t> withoutTerminator (good.begin(), good.end() - 1);

    auto withTrailingBytes = good;
    withTrailingBytes.insert (withTrailingBytes.end(), { 0xde, 0xad, 0xbe, 0xef });

    auto lengthClaimsMore = good;
    // Bytes 4 and 5 become 0xff and 0x7f, so the length is far larger than the data that follows;
    // such a chunk must still restore.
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
    // The saved chunk keeps the lower-case root exactly as it came.
    EXPECT_EQ (save (p), chunkFor (withValue ("-20.0", "parameters")));
}

TEST (SavedState, RestoredLevelReachesTheAudioCallback)
{
    // Pad 1 holds a constant signal, so each block's pad-mix RMS is that
    // constant times the level's gain and the +9 dB boost.
    constexpr int blockSize = 64;
    constexpr float padSignal = 0.01f;
    // Close to 2.818 as a gain.
    const float boost = juce::Decibels::decibelsToGain (9.0f);

    VorniqueAudioProcessor p;
    p.setRateAndBufferSizeDetails (48000.0, blockSize);
    // Every voice is silenced first, so pad 0 is the only signal in the mix.
    VorniqueProcessorTestAccess::silenceAllVoices (p, 16);
    // Ten blocks of samples are loaded and only four blocks are processed, so the voice is still
    // playing in the last case.
    VorniqueProcessorTestAccess::loadVoice (VorniqueProcessorTestAccess::padVoice (p, 0),
                                            std::vector<std::vector<float>> (2, std::vector<float> (10 * blockSize, padSignal)));
    p.triggerPad (0);

    struct Case { const char* value; float db; };
    const Case cases[] = { { "-20.0", -20.0f }, { "0.0", 0.0f }, { "-100.0", -100.0f }, { "-6.5", -6.5f } };

    juce::MidiBuffer midi;

    // One voice playing on through restores: each takes effect at the next block.
    for (const auto& c : cases)
    {
        // The restore happens between blocks while the voice plays, so the next block must already
        // use the new level.
        restore (p, chunkFor (withValue (c.value)));
        ASSERT_EQ (level (p), c.db) << c.value;

        juce::AudioBuffer<float> buffer (2, blockSize);
        buffer.clear();
        p.processBlock (buffer, midi);

        // For -20 dB: 0.01 × 0.1 × 2.818 ≈ 0.002818. At -100 dB, JUCE's decibelsToGain returns 0,
        // so both the meter and the output must be silent.
        const float expected = padSignal * juce::Decibels::decibelsToGain (c.db) * boost;
        EXPECT_NEAR (p.padMixRms.load(), expected, 1.0e-6f) << c.value;
        // The signal is constant, so the last sample of the right channel must equal the block's
        // RMS; this checks the written output as well as the meter.
        EXPECT_NEAR (buffer.getSample (1, blockSize - 1), expected, 1.0e-6f) << c.value;
    }
}

// What a restore takes: well-formed XML in UTF-8 with no document type, nested
// no deeper than 32 levels, whose tree holds each property once and a level
// JUCE can read as a number (and, tested further down, no more attributes on an
// element and no longer a text than the caps allow). Beside the refusals, the
// variants of well-formed text that must still restore.
TEST (SavedState, OnlyWellFormedTextWithAReadableTreeIsRestored)
{
    const std::string declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> ";
    const auto param = [] (const std::string& attributes) { return "<PARAM id=\"level\" " + attributes + "/>"; };
    // The declaration and the space after it are kept outside the root, so cases can add a
    // byte-order mark, a space or text around the whole document.
    const auto root = [&] (const std::string& inside, const std::string& rootAttributes = {})
    {
        return declaration + "<Parameters" + rootAttributes + ">" + inside + "</Parameters>";
    };
    const auto level3 = param ("value=\"3.0\"");
    // Places arbitrary bytes in a root attribute, so each UTF-8 case is tested apart from the
    // level's own element.
    const auto note = [&] (const std::string& text) { return root (level3, " note=\"" + text + "\""); };
    // Produces depth "<a>" tags followed by as many closing tags, for example "<a><a></a></a>" for
    // a depth of 2.
    const auto nested = [] (int depth)
    {
        std::string text;
        for (int i = 0; i < depth; ++i)   text += "<a>";
        for (int i = 0; i < depth; ++i)   text += "</a>";
        return text;
    };

    // An attribute whose name starts "base64:" holds a binary value of that name.
    const auto base64 = juce::MemoryBlock ("abc", 3).toBase64Encoding().toStdString();

    struct Case { const char* name; std::string text; bool restores; };
    // The root counts as one level, so nested (31) gives 32 levels and nested (32) gives 33. 0xe9
    // before a quote is a three-byte lead cut short, so that case fails as UTF-8. "&#51;&#x2E;0"
    // reads as "3.0". XML allows only a lower-case x in hex references and only the five
    // lower-case predefined entities. "0.3e0000000000001" is 0.3 × 10¹ and "30000000e-7" is 3 ×
    // 10⁷ × 10⁻⁷, both 3.0. The exponent in "1e9999999999" does not fit in an int, so that case is
    // refused rather than clamped.
    const std::vector<Case> cases = {
        // UTF-8
        { "two-byte character",               note ("\xc3\xa9"),                           true },
        { "largest code point",               note ("\xf4\x8f\xbf\xbf"),                   true },
        { "UTF-8 byte-order mark",            "\xef\xbb\xbf" + root (level3),              true },
        { "lead byte before a quote",         note ("\xc7"),                               false },
        { "lead byte before the tag's end",   root (level3 + "<s></\xc7>"),                false },
        { "stray continuation byte",          note ("\x80"),                               false },
        { "overlong slash",                   note ("\xc0\xaf"),                           false },
        { "overlong three-byte",              note ("\xe0\x80\xaf"),                       false },
        { "surrogate",                        note ("\xed\xa0\x80"),                       false },
        { "beyond U+10FFFF",                  note ("\xf4\x90\x80\x80"),                   false },
        { "non-character U+FFFE",             note ("\xef\xbf\xbe"),                       false },
        { "control character",                note ("\x01"),                               false },
        { "UTF-16 byte-order mark",           "\xff\xfe" + root (level3),                  false },
        // the declared encoding is not followed: the text is UTF-8
        { "Latin-1 declared, UTF-8 given",    "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><Parameters note=\"\xc3\xa9\">" + level3 + "</Parameters>", true },
        { "Latin-1 declared and given",       "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><Parameters note=\"\xe9\">" + level3 + "</Parameters>", false },
        // structure
        { "no declaration",                   "<Parameters>" + level3 + "</Parameters>",   true },
        { "pretty-printed",                   declaration + "\n<Parameters>\n  " + level3 + "\n</Parameters>\n", true },
        { "comment around and inside",        "<!-- saved --><Parameters><!-- x -->" + level3 + "</Parameters><!-- end -->", true },
        { "instruction then text inside",     root ("<?x?>a" + level3),                    true },
        { "text and CDATA inside",            root ("text<![CDATA[<&>]]>" + level3 + "more"), true },
        { "nested 32 levels deep",            root (level3 + nested (31)),                 true },
        { "nested 33 levels deep",            root (level3 + nested (32)),                 false },
        { "nested far too deep",              root (level3 + nested (200000)),             false },
        { "declaration after a space",        " " + root (level3),                         false },
        { "document type",                    declaration + "<!DOCTYPE Parameters>" + root (level3).substr (declaration.size()), false },
        { "document type with an entity",     declaration + "<!DOCTYPE Parameters [<!ENTITY v \"3.0\">]><Parameters>"
                                                  + param ("value=\"&v;\"") + "</Parameters>", false },
        { "mismatched end tag",               declaration + "<Parameters>" + level3 + "</Parameter>", false },
        { "end tag in another letter case",   declaration + "<Parameters>" + level3 + "</parameters>", false },
        { "text after the element",           root (level3) + "junk",                      false },
        // attributes and references
        { "single quotes",                    root (param ("value='3.0'")),                true },
        { "character references",             root (param ("value=\"&#51;&#x2E;0\"")),     true },
        { "escaped text in another node",     root (level3 + "<note text=\"&lt;&amp;&gt;&quot;&apos;\"/>"), true },
        { "no space between attributes",      root ("<PARAM id=\"level\"value=\"3.0\"/>"), false },
        { "reference cut at the end",         declaration + "<Parameters>" + level3 + "&#x", false },
        { "reference to NUL",                 root (level3, " note=\"&#0;\""),              false },
        { "reference to a surrogate",         root (level3, " note=\"&#xD800;\""),          false },
        { "hex reference with a capital X",   root (level3, " note=\"&#X41;\""),            false },
        { "unknown entity",                   root (level3, " note=\"&nbsp;\""),            false },
        { "entity in capitals",               root (level3, " note=\"&AMP;\""),             false },
        // the level's value
        { "value repeated",                   root (param ("value=\"3.0\" value=\"-20.0\"")), false },
        { "value repeated as base64",         root (param ("value=\"3.0\" base64:value=\"" + base64 + "\"")), false },
        { "not a number",                     root (param ("value=\"nan\"")),              false },
        { "negative not a number",            root (param ("value=\" -NaN\"")),            false },
        { "exponent beyond an int",           root (param ("value=\"1e9999999999\"")),     false },
        { "exponent with leading zeros",      root (param ("value=\"0.3e0000000000001\"")), true },
        { "large exponent in range",          root (param ("value=\"30000000e-7\"")),      true },
    };

    // No savedAfter is passed, so a restoring case is checked only for its level.
    for (const auto& c : cases)
        expectRestoredOrIgnored (chunkFor (c.text), c.restores, c.name);
}

TEST (SavedState, LevelsBeyondTheRangeAreClampedAsBefore)
{
    struct Case { const char* text; float expected; };
    // 1e39 is beyond the float range and -1e400 beyond the double range; both end at the nearest
    // end of the level's range, 6 or -100 dB, as inf and -inf do.
    const Case cases[] = {
        { "1e39",  6.0f },
        { "inf",   6.0f },
        { "-inf",  -100.0f },
        { "-1e400", -100.0f },
        { "abc",   0.0f },   // JUCE reads text that isn't a number as 0
    };

    for (const auto& c : cases)
    {
        VorniqueAudioProcessor p;
        setLevel (p, -6.5f);
        restore (p, chunkFor (withValue (c.text)));
        EXPECT_EQ (level (p), c.expected) << c.text;

        // What it saves now restores to the same level.
        VorniqueAudioProcessor q;
        // The clamped value is saved as an ordinary number, so a second instance reads back the
        // same level.
        restore (q, save (p));
        EXPECT_EQ (level (q), c.expected) << c.text;
    }
}

// The plug-in writes two attributes on an element at most, and JUCE's cost of
// reading and saving an element grows with the square of its attributes: past a
// generous cap the state is ignored. One at the cap restores, and saves as it came.
TEST (SavedState, ElementsWithMoreAttributesThanTheCapAreIgnored)
{
    // Produces count empty attributes, for example attributes (2) gives ' n0="" n1=""'.
    const auto attributes = [] (int count)
    {
        std::string text;
        for (int i = 0; i < count; ++i)
            text += " n" + std::to_string (i) + "=\"\"";
        return text;
    };
    const auto withNote = [&] (int count)
    {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <Parameters><PARAM id=\"level\" value=\"3.0\"/><note"
               + attributes (count) + "/></Parameters>";
    };

    // The level's element holds its id and value beside the extras.
    struct Case { const char* name; std::string text; bool restores; };
    // The level's element already holds its id and value, so maxStateXmlAttributes - 2 extras puts
    // it exactly at the cap and one more goes past it.
    const std::vector<Case> cases = {
        { "root at the cap",                   paddedStateText (StatePadding::rootAttributes, maxStateXmlAttributes),      true },
        { "root one past the cap",             paddedStateText (StatePadding::rootAttributes, maxStateXmlAttributes + 1),  false },
        { "level's element at the cap",        paddedStateText (StatePadding::levelAttributes, maxStateXmlAttributes - 2), true },
        { "level's element one past the cap",  paddedStateText (StatePadding::levelAttributes, maxStateXmlAttributes - 1), false },
        { "another element at the cap",        withNote (maxStateXmlAttributes),                                           true },
        { "another element one past the cap",  withNote (maxStateXmlAttributes + 1),                                       false },
        { "root far past the cap",             paddedStateText (StatePadding::rootAttributes, 1000),                       false },
    };

    for (const auto& c : cases)
    {
        const auto bytes = chunkFor (c.text);
        // The chunk itself is the expected save, so an element at the cap must also come back with
        // every attribute intact and in order.
        expectRestoredOrIgnored (bytes, c.restores, c.name, &bytes);
    }
}

// Past a length far beyond anything the plug-in writes, a text is refused before
// it is parsed: the megabyte states here would otherwise hold the message thread
// for seconds on the restore or on every save after it.
TEST (SavedState, TextsLongerThanTheCapAreIgnored)
{
    constexpr size_t megabyte = 1 << 20;
    // paddedStateTextOfLength pads out to the length asked for; with siblings the padding is
    // elements, plus spaces after the root that the save later drops.
    const auto atTheCap = paddedStateTextOfLength (StatePadding::siblings, maxStateXmlBytes);

    auto atTheCapThenMore = chunkFor (atTheCap);
    // The megabyte follows the terminating zero and lies beyond the length field, so it does not
    // count toward the cap.
    atTheCapThenMore.insert (atTheCapThenMore.end(), megabyte, 'x');

    struct Case { const char* name; std::vector<uint8_t> bytes; bool restores; };
    const std::vector<Case> cases = {
        { "elements up to the cap",             chunkFor (atTheCap),                                                                      true },
        { "then a megabyte after the zero",     atTheCapThenMore,                                                                         true },
        { "one byte past the cap",              chunkFor (paddedStateTextOfLength (StatePadding::siblings, maxStateXmlBytes + 1)),        false },
        { "a megabyte of elements",             chunkFor (paddedStateTextOfLength (StatePadding::siblings, megabyte)),                    false },
        { "a megabyte of root attributes",      chunkFor (paddedStateTextOfLength (StatePadding::rootAttributes, megabyte)),              false },
        { "a megabyte of the level's attributes", chunkFor (paddedStateTextOfLength (StatePadding::levelAttributes, megabyte)),           false },
    };

    // What the plug-in saves of the state at the cap: the same elements, without
    // the spaces after the root that made up the length.
    const auto atTheCapSaved = chunkFor (atTheCap.substr (0, atTheCap.find_last_not_of (' ') + 1));

    // atTheCapSaved is checked only for the cases that restore; both of them restore the same text
    // at the cap.
    for (const auto& c : cases)
        expectRestoredOrIgnored (c.bytes, c.restores, c.name, &atTheCapSaved);
}
