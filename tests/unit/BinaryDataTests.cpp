/*
 * Checks the resource table the build embeds: the 36 ids, their order and file names, lookup by a
 * 32-bit string hash, what a miss returns, and the headers of the PNG images and MP3 sounds.
 * hashOf recomputes the lookup hash, so the tests can build other strings with the same hash.
 * Those strings show that getNamedResource matches on the hash alone, while
 * getNamedResourceOriginalFilename returns null for them. Image sizes and MP3 frame fields are
 * read straight from the bytes.
 */
#include <BinaryData.h>
#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

namespace
{
    // Each byte is sign-extended through signed char, so bytes of 0x80 or more add a negative
    // amount; the unsigned arithmetic wraps modulo 2^32.
    uint32_t hashOf (const char* id)
    {
        uint32_t h = 0;
        for (; *id != 0; ++id)
            h = h * 31u + (uint32_t) (int32_t) (signed char) *id;
        return h;
    }

    // PNG stores its header fields most significant byte first.
    uint32_t bigEndian (const unsigned char* p)
    {
        return ((uint32_t) p[0] << 24) | ((uint32_t) p[1] << 16) | ((uint32_t) p[2] << 8) | p[3];
    }

    // Kept in strcmp order, which puts the id starting with an uppercase letter first, as the
    // table test expects.
    const char* const expectedIds[] = {
        "Inter_ExtraBoldItalic_ttf", "background_png", "btn_analyse_normal_png", "btn_analyse_pressed_png",
        "btn_normal_1_png", "btn_normal_2_png", "btn_normal_3_png", "btn_normal_4_png", "btn_normal_5_png",
        "btn_normal_6_png", "btn_normal_7_png", "btn_normal_8_png", "btn_normal_9_png",
        "btn_pressed_1_png", "btn_pressed_2_png", "btn_pressed_3_png", "btn_pressed_4_png", "btn_pressed_5_png",
        "btn_pressed_6_png", "btn_pressed_7_png", "btn_pressed_8_png", "btn_pressed_9_png",
        "knob_png", "logo_png", "resultat_naked_png", "resultat_wait_png", "ringbell_mp3",
        "sample_1_mp3", "sample_2_mp3", "sample_3_mp3", "sample_4_mp3", "sample_5_mp3",
        "sample_6_mp3", "sample_7_mp3", "sample_8_mp3", "sample_9_mp3",
    };
}

TEST (BinaryDataTable, ListsTheThirtySixIdsInByteOrderWithTheirFileNames)
{
    ASSERT_EQ (BinaryData::namedResourceListSize, 36);

    for (int i = 0; i < 36; ++i)
    {
        EXPECT_STREQ (BinaryData::namedResourceList[i], expectedIds[i]);

        std::string fileName = expectedIds[i];
        // Turning the last underscore into a dot gives the file name, e.g. knob_png to knob.png,
        // while underscores inside the name stay.
        fileName[fileName.rfind ('_')] = '.';
        EXPECT_EQ (BinaryData::originalFilenames[i], fileName);
        EXPECT_STREQ (BinaryData::getNamedResourceOriginalFilename (expectedIds[i]), fileName.c_str());

        if (i > 0)
        {
            // Strictly increasing order also proves no id appears twice.
            EXPECT_LT (std::strcmp (BinaryData::namedResourceList[i - 1], BinaryData::namedResourceList[i]), 0);
        }
    }
}

TEST (BinaryDataTable, EveryIdIsFoundByItsHashAlone)
{
    // The hash as documented: h * 31 + b over the bytes, each read as signed.
    ASSERT_EQ (hashOf ("sample_1_mp3"), 393922317u);
    ASSERT_EQ (hashOf ("background_png"), 1427828632u);

    std::set<const char*> resources;

    for (auto* id : expectedIds)
    {
        int size = -1;
        const auto* data = BinaryData::getNamedResource (id, size);
        ASSERT_NE (data, nullptr) << id;
        EXPECT_GT (size, 0) << id;
        // Collects data pointers; 36 distinct ones at the end mean no two ids share a hash.
        resources.insert (data);

        // Raising the first byte by k and lowering the second by 31 k leaves
        // the hash as it was. k = 1 keeps the text ASCII; k = 4 turns the
        // second byte into one of 0x80 or more, which only a hash that reads
        // bytes as signed leaves unchanged. Neither text is an id, so only the
        // hash can lead to the resource.
        for (int k : { 1, 4 })
        {
            // For knob_png with k = 1, 'k' becomes 'l' and 'n' (110) becomes 79, 'O', giving
            // "lOob_png"; with k = 4, 'n' drops by 124 to -14, byte 0xF2.
            std::string collider = id;
            collider[0] = (char) (collider[0] + k);
            collider[1] = (char) (collider[1] - 31 * k);
            ASSERT_EQ (hashOf (collider.c_str()), hashOf (id)) << collider;
            // Checked for every id, so each pass tests the case it is meant to.
            ASSERT_EQ (k == 4, (unsigned char) collider[1] >= 0x80) << collider;

            int colliderSize = -1;
            EXPECT_EQ (BinaryData::getNamedResource (collider.c_str(), colliderSize), data) << id << " k=" << k;
            EXPECT_EQ (colliderSize, size) << id << " k=" << k;
            // Unlike the data lookup, the file-name lookup gives nothing for a colliding text.
            EXPECT_EQ (BinaryData::getNamedResourceOriginalFilename (collider.c_str()), nullptr) << id << " k=" << k;
        }
    }

    // If two ids shared a hash, one of them would get the other's bytes.
    EXPECT_EQ (resources.size(), 36u);
}

TEST (BinaryDataTable, LookupEdgeCases)
{
    struct Case { const char* id; const char* data; int size; };
    const Case cases[] = {
        { nullptr,           nullptr,                   0 },
        { "",                nullptr,                   0 },
        { "Sample_1_mp3",    nullptr,                   0 },   // letter case matters
        { "sample_1.mp3",    nullptr,                   0 },   // a file name is not an id
        { "knob_png",        BinaryData::knob_png,      BinaryData::knob_pngSize },
        { "sample_9_mp3",    BinaryData::sample_9_mp3,  154 * 960 },
    };

    for (const auto& c : cases)
    {
        // The size is written on every call, a miss included.
        for (int before : { -1, 12345 })
        {
            int size = before;
            EXPECT_EQ (BinaryData::getNamedResource (c.id, size), c.data) << (c.id ? c.id : "null");
            EXPECT_EQ (size, c.size) << (c.id ? c.id : "null") << ", size " << before << " before";
        }

        if (c.id != nullptr && c.data == nullptr)
        {
            // Only non-null misses are passed to the file-name lookup.
            EXPECT_EQ (BinaryData::getNamedResourceOriginalFilename (c.id), nullptr) << c.id;
        }
    }

    // The knob data starts with the first four bytes of the PNG signature.
    EXPECT_EQ (std::memcmp (BinaryData::knob_png, "\x89PNG", 4), 0);
}

TEST (BinaryDataTable, ImagesArePngsOfTheirLayoutSizes)
{
    struct Case { const char* id; uint32_t width, height; };
    std::vector<Case> cases = {
        { "background_png", 1500, 1000 }, { "btn_analyse_normal_png", 264, 87 }, { "btn_analyse_pressed_png", 264, 87 },
        { "knob_png", 34, 34 }, { "logo_png", 653, 196 }, { "resultat_naked_png", 360, 113 }, { "resultat_wait_png", 360, 113 },
    };
    // cases keeps c_str pointers into these strings, so they must outlive it; every id is pushed
    // before any pointer is taken, so growth cannot move them.
    static std::vector<std::string> padIds;
    for (int n = 1; n <= 9; ++n)
        for (auto* kind : { "btn_normal_", "btn_pressed_" })
            padIds.push_back (kind + std::to_string (n) + "_png");
    for (auto& id : padIds)
        cases.push_back ({ id.c_str(), 189, 169 });

    const unsigned char signature[] = { 0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a };

    for (const auto& c : cases)
    {
        int size = 0;
        const auto* data = reinterpret_cast<const unsigned char*> (BinaryData::getNamedResource (c.id, size));
        ASSERT_NE (data, nullptr) << c.id;
        // Guards the reads below, which reach byte 28.
        ASSERT_GT (size, 33) << c.id;

        EXPECT_EQ (std::memcmp (data, signature, 8), 0) << c.id;
        // After the 8-byte signature come the first chunk's length and its type at offset 12;
        // width and height follow at 16 and 20.
        EXPECT_EQ (std::memcmp (data + 12, "IHDR", 4), 0) << c.id;
        EXPECT_EQ (bigEndian (data + 16), c.width) << c.id;
        EXPECT_EQ (bigEndian (data + 20), c.height) << c.id;
        EXPECT_EQ (data[24], 8) << c.id;    // bit depth
        EXPECT_EQ (data[25], 6) << c.id;    // RGBA
        EXPECT_EQ (data[28], 0) << c.id;    // not interlaced
    }
}

TEST (BinaryDataTable, SoundsAreBareMpeg1Layer3FramesAt48k320)
{
    const char* ids[] = { "ringbell_mp3", "sample_1_mp3", "sample_2_mp3", "sample_3_mp3", "sample_4_mp3",
                          "sample_5_mp3", "sample_6_mp3", "sample_7_mp3", "sample_8_mp3", "sample_9_mp3" };

    for (auto* id : ids)
    {
        int size = 0;
        const auto* data = reinterpret_cast<const unsigned char*> (BinaryData::getNamedResource (id, size));
        ASSERT_NE (data, nullptr) << id;
        // At 320 kbit/s and 48 kHz without padding, a Layer III frame is 144 × 320000 / 48000 =
        // 960 bytes, so whole frames give a size divisible by 960 and a header at every multiple
        // of 960.
        ASSERT_EQ (size % 960, 0) << id;

        for (int offset = 0; offset < size; offset += 960)
        {
            const auto* h = data + offset;
            ASSERT_EQ (h[0], 0xff) << id << " @" << offset;
            ASSERT_EQ (h[1], 0xfb) << id << " @" << offset;      // MPEG-1, layer III, no CRC
            ASSERT_EQ (h[2] >> 4, 14) << id << " @" << offset;   // 320 kbit/s
            ASSERT_EQ ((h[2] >> 2) & 3, 1) << id << " @" << offset;  // 48 kHz
            ASSERT_EQ ((h[2] >> 1) & 1, 0) << id << " @" << offset;  // no padding
            ASSERT_EQ (h[3] >> 6, 1) << id << " @" << offset;    // joint stereo
        }

        const std::string firstFrame (reinterpret_cast<const char*> (data), 960);
        // Neither tag text appears, so the first frame is an audio frame like the rest.
        EXPECT_EQ (firstFrame.find ("Xing"), std::string::npos) << id;
        EXPECT_EQ (firstFrame.find ("Info"), std::string::npos) << id;
    }
}
