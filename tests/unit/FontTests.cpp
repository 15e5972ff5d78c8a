/*
 * Checks the embedded font resource three ways: its sfnt header and table fields through a small
 * big-endian reader, a whole-file checksum, and JUCE loading it as a typeface with outlines for
 * "O" and "K". readEmbeddedFont fills the table directory once, and the tag-based readers then
 * look fields up in it. Any read past the data or into a missing or short table records a gtest
 * failure and yields 0, so a damaged resource gives failures and not an out-of-bounds read.
 */
#include <BinaryData.h>
#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>

namespace
{
    /** The embedded font's bytes, read as an sfnt: big-endian fields and a
        table directory. Every read is bounds-checked, so a damaged file fails
        the test instead of reading past the resource. */
    struct Sfnt
    {
        const unsigned char* data = nullptr;
        size_t size = 0;

        struct Table { uint32_t offset = 0, length = 0; };
        std::map<std::string, Table> tables;

        // Tests offset first, then compares length with size - offset, so offset + length is never
        // formed and cannot wrap; e.g. size 100, offset 98, length 4 gives 4 <= 2, which is false.
        bool inRange (size_t offset, size_t length) const   { return offset <= size && length <= size - offset; }

        uint32_t u16 (size_t offset) const
        {
            if (! inRange (offset, 2)) { ADD_FAILURE() << "read past the font at " << offset; return 0; }
            // The first byte is the high one, so the bytes 0x08 0x00 read as 2048.
            return ((uint32_t) data[offset] << 8) | data[offset + 1];
        }

        uint32_t u32 (size_t offset) const
        {
            // High half first; an out-of-range half reads as 0 with its own failure.
            return (u16 (offset) << 16) | u16 (offset + 2);
        }

        /** A field of a table, at an offset from the table's start. */
        uint32_t u16 (const char* tag, size_t offset) const  { return u16 (tableOffset (tag, offset + 2) + offset); }
        // tableOffset checks that the table is long enough for the whole field, and the absolute
        // read is checked again; e.g. a head table at 300 yields its field at 50 from bytes 350
        // and 351 only if head is at least 52 bytes long.
        uint32_t u32 (const char* tag, size_t offset) const  { return u32 (tableOffset (tag, offset + 4) + offset); }

        bool has (const char* tag) const                     { return tables.count (tag) != 0; }

        size_t tableOffset (const char* tag, size_t bytesNeeded) const
        {
            const auto it = tables.find (tag);
            if (it == tables.end() || it->second.length < bytesNeeded)
            {
                ADD_FAILURE() << "table '" << tag << "' missing or shorter than " << bytesNeeded << " bytes";
                return size;   // every read from here fails
            }
            return it->second.offset;
        }
    };

    Sfnt readEmbeddedFont()
    {
        Sfnt font;
        int size = 0;
        font.data = reinterpret_cast<const unsigned char*> (BinaryData::getNamedResource ("Inter_ExtraBoldItalic_ttf", size));
        // A missing resource or a size of 0 or less leaves size 0, so the header read below fails,
        // numTables is 0 and the map stays empty.
        font.size = font.data != nullptr && size > 0 ? (size_t) size : 0;

        // The table count sits at byte 4 of the 12-byte header; 16-byte records follow from byte
        // 12, holding the tag, then the offset at +8 and the length at +12.
        const auto numTables = font.u16 (4);
        for (uint32_t i = 0; i < numTables; ++i)
        {
            const size_t record = 12 + 16 * (size_t) i;
            if (! font.inRange (record, 16))
            {
                ADD_FAILURE() << "table directory runs past the font";
                break;
            }

            // The tag keeps its four raw bytes, trailing spaces included, as in "CFF ".
            const std::string tag (reinterpret_cast<const char*> (font.data + record), 4);
            const Sfnt::Table table { font.u32 (record + 8), font.u32 (record + 12) };
            // A table that runs out of range is still stored; each read through it then fails on
            // its own.
            EXPECT_TRUE (font.inRange (table.offset, table.length)) << "table '" << tag << "' runs past the font";
            font.tables[tag] = table;
        }

        return font;
    }

    /** 16.16 fixed point as a number. */
    double fixedToDouble (uint32_t v)   { return (double) (int32_t) v / 65536.0; }
}

TEST (EmbeddedFont, IsInter4001ExtraBoldItalicWithTrueTypeOutlines)
{
    const auto font = readEmbeddedFont();
    // More than the 12-byte header is needed before the version and the table count can be read.
    ASSERT_GT (font.size, 12u);

    EXPECT_EQ (font.u32 (0), 0x00010000u) << "sfnt version of a font with TrueType outlines";
    EXPECT_TRUE (font.has ("glyf"));
    EXPECT_TRUE (font.has ("loca"));
    EXPECT_FALSE (font.has ("CFF "));
    EXPECT_FALSE (font.has ("CFF2"));

    ASSERT_TRUE (font.has ("head") && font.has ("maxp") && font.has ("OS/2"));
    EXPECT_EQ (font.u32 ("head", 12), 0x5F0F3CF5u) << "head magic number";
    EXPECT_EQ (font.u16 ("head", 18), 2048u) << "units per em";
    // 4.001 is not exact in 16.16: the nearest value is stored.
    EXPECT_NEAR (fixedToDouble (font.u32 ("head", 4)), 4.001, 1.0 / 65536.0) << "font revision";
    EXPECT_NE (font.u16 ("head", 44) & 2u, 0u) << "head.macStyle italic";

    const auto numGlyphs = font.u16 ("maxp", 4);
    EXPECT_EQ (numGlyphs, 2901u);
    EXPECT_EQ (font.u32 ("maxp", 0), 0x00010000u) << "maxp 1.0, the version TrueType outlines need";

    EXPECT_EQ (font.u16 ("OS/2", 4), 800u) << "weight class";
    EXPECT_NE (font.u16 ("OS/2", 62) & 1u, 0u) << "OS/2.fsSelection italic";

    // One offset per glyph plus the end, short or long as head.indexToLocFormat says.
    if (font.has ("loca"))
    {
        // With format 0 the entries take 2 bytes, so 2901 glyphs need a loca of 2902 × 2 = 5804
        // bytes.
        const auto entrySize = font.u16 ("head", 50) == 0 ? 2u : 4u;
        EXPECT_EQ (font.tables.at ("loca").length, (numGlyphs + 1) * entrySize);
    }
}

TEST (EmbeddedFont, WholeFileChecksumMatchesItsHeadAdjustment)
{
    // head.checkSumAdjustment makes the 32-bit sum of the whole file (zero-padded
    // to a multiple of 4) this constant; any damaged byte breaks it.
    const auto font = readEmbeddedFont();
    ASSERT_GT (font.size, 0u);

    uint32_t sum = 0;
    // Each byte goes to its place in a big-endian 32-bit word by its position mod 4, so byte 0
    // lands in bits 24 to 31; a short last word counts as zero-padded, and the sum wraps mod 2^32.
    for (size_t i = 0; i < font.size; ++i)
        sum += (uint32_t) font.data[i] << (8 * (3 - i % 4));

    EXPECT_EQ (sum, 0xB1B0AFBAu);
}

TEST (EmbeddedFont, JuceLoadsItWithGlyphsForTheOkLabel)
{
    int size = 0;
    const auto* data = BinaryData::getNamedResource ("Inter_ExtraBoldItalic_ttf", size);
    ASSERT_NE (data, nullptr);

    // Built from the raw resource bytes and not through the reader above, so it checks JUCE's own
    // parsing.
    const auto typeface = juce::Typeface::createSystemTypefaceFor (data, (size_t) size);
    ASSERT_NE (typeface, nullptr);
    EXPECT_EQ (typeface->getName(), "Inter");
    EXPECT_TRUE (typeface->getStyle().containsIgnoreCase ("Italic")) << typeface->getStyle();
    EXPECT_TRUE (typeface->getStyle().removeCharacters (" -").containsIgnoreCase ("ExtraBold")) << typeface->getStyle();

    for (auto c : { 'O', 'K' })
    {
        const auto glyph = typeface->getNominalGlyphForCodepoint ((juce::juce_wchar) c);
        ASSERT_TRUE (glyph.has_value()) << c;
        EXPECT_NE (*glyph, 0u) << c << " maps to the missing-glyph box";

        juce::Path outline;
        // An empty path would mean the glyph exists but has no outline to draw.
        typeface->getOutlineForGlyph (juce::TypefaceMetricsKind::portable, (int) *glyph, outline);
        EXPECT_FALSE (outline.isEmpty()) << c;
    }

    const juce::Font okFont (juce::FontOptions (typeface).withPointHeight (18.0f));
    // A positive width shows that the glyphs lay out with real advances at 18 pt.
    EXPECT_GT (juce::GlyphArrangement::getStringWidth (okFont, "OK"), 0.0f);
}
