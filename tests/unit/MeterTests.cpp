/*
 * Tests the bar VUMeter and the needle NeedleVUMeter, both polling a std::atomic<float> level.
 * Through the test-access structs a test either ticks a meter's timer by hand and reads its
 * display state back (the bar's displayLevel as a linear gain, the needle's needleDb in decibels),
 * or sets that state directly and renders the component to check its pixels. render comes from
 * ComponentTestUtils, and findNeedle locates the drawn needle by its opaque pixels around the
 * pivot.
 */
#include "ComponentTestUtils.h"
#include "EditorTestUtils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace ComponentTestUtils;

namespace
{
    // E.g. -6 dB gives about 0.501 and +6 dB about 1.995.
    float gainFromDb (float db) { return std::pow (10.0f, db / 20.0f); }

    // Exact pixel equality; images of different sizes never match.
    bool sameImages (const juce::Image& a, const juce::Image& b)
    {
        if (a.getBounds() != b.getBounds())
            return false;

        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return false;

        return true;
    }

    // Sum of the per-channel differences, from 0 to 1020, used as a tolerance for antialiased and
    // gradient pixels.
    int colourDistance (juce::Colour a, juce::Colour b)
    {
        return std::abs ((int) a.getRed() - (int) b.getRed()) + std::abs ((int) a.getGreen() - (int) b.getGreen())
             + std::abs ((int) a.getBlue() - (int) b.getBlue()) + std::abs ((int) a.getAlpha() - (int) b.getAlpha());
    }

    // The colour the tests expect wherever the bar's inner track is empty.
    const juce::Colour barBackground { 0xff3d2b1a };
}

//==============================================================================
TEST (Meters, PollOnTheirOwnTimersFromConstruction)
{
    std::atomic<float> level { 0.0f };
    VUMeter bar (&level);
    NeedleVUMeter needle (&level);

    // timerInterval reports 0 for a stopped timer, so these values show that both timers run from
    // the constructor: 33 ms for the bar and 8 ms for the needle.
    EXPECT_EQ (VUMeterTestAccess::timerInterval (bar), 33);
    EXPECT_EQ (NeedleVUMeterTestAccess::timerInterval (needle), 8);
}

TEST (Meters, RealTimersFollowTheLevel)
{
    std::atomic<float> level { 0.5f };
    VUMeter bar (&level);
    NeedleVUMeter needle (&level);

    // A real message loop of up to 2000 ms fires the timers by themselves. The bar reaches 0.5 on
    // its first tick. The needle eases from -60 dB towards about -6 dB: -53.5 after one tick and
    // about -47.8 after two, passing -50.
    EXPECT_TRUE (runMessageLoopUntil ([&] { return VUMeterTestAccess::displayLevel (bar) > 0.4f
                                                && NeedleVUMeterTestAccess::needleDb (needle) > -50.0f; },
                                      2000));
}

TEST (Meters, NeedleLetsClicksThroughWhileTheBarTakesThem)
{
    std::atomic<float> level { 0.0f };
    juce::Component parent;
    parent.setBounds (0, 0, 300, 200);
    parent.setVisible (true); // hit-testing needs a visible component, not a window

    VUMeter bar (&level);
    NeedleVUMeter needle (&level);
    bar.setBounds (10, 10, 100, 10);
    needle.setBounds (10, 50, 100, 100);
    parent.addAndMakeVisible (bar);
    parent.addAndMakeVisible (needle);

    // The point inside the needle's bounds resolves to the parent, so the needle refuses the click
    // there.
    EXPECT_EQ (parent.getComponentAt (50, 15), &bar);
    EXPECT_EQ (parent.getComponentAt (50, 100), &parent);
}

//==============================================================================
TEST (VUMeter, RisesAtOnceAndFallsByFivePercentPerTick)
{
    std::atomic<float> level { 0.5f };
    VUMeter meter (&level);

    // From a display of 0, a level of 0.5 is a rise and is taken at once.
    VUMeterTestAccess::tick (meter);
    EXPECT_EQ (VUMeterTestAccess::displayLevel (meter), 0.5f);

    // A steady level is no rise: the display alternates between it and its fall.
    VUMeterTestAccess::tick (meter);
    EXPECT_EQ (VUMeterTestAccess::displayLevel (meter), 0.5f * 0.95f);
    VUMeterTestAccess::tick (meter);
    EXPECT_EQ (VUMeterTestAccess::displayLevel (meter), 0.5f);

    level = 0.0f;
    float expected = 0.5f;

    // Each tick multiplies by 0.95 in float, as expected does, so exact equality holds; 0.5 ×
    // 0.95^14 is about 0.244.
    for (int i = 0; i < 14; ++i)
    {
        VUMeterTestAccess::tick (meter);
        expected *= 0.95f;
        ASSERT_EQ (VUMeterTestAccess::displayLevel (meter), expected) << "tick " << i;
    }

    EXPECT_LT (VUMeterTestAccess::displayLevel (meter), 0.25f); // about half in 13.5 ticks
    EXPECT_GT (VUMeterTestAccess::displayLevel (meter), 0.2f);

    level = 0.9f;
    VUMeterTestAccess::tick (meter);
    EXPECT_EQ (VUMeterTestAccess::displayLevel (meter), 0.9f);

    // NaN counts as no rise, so the display decays from 0.9 as it would for silence.
    level = std::numeric_limits<float>::quiet_NaN();
    VUMeterTestAccess::tick (meter);
    EXPECT_EQ (VUMeterTestAccess::displayLevel (meter), 0.9f * 0.95f);
}

struct BarCase
{
    float level;
    float expectedEnd; // x where the bar stops, in pixels
};

class VUMeterBarTest : public ::testing::TestWithParam<BarCase>
{
};

// The bar ends at x = 2 + 324 × (dB + 60) / 66; e.g. -27 dB gives 2 + 324 × 33 / 66 = 164.
TEST_P (VUMeterBarTest, BarSpansMinusSixtyToPlusSixDecibelsOfTheInnerWidth)
{
    // 328 x 11: inner width 324 from x = 2.
    std::atomic<float> level { 0.0f };
    VUMeter meter (&level);
    meter.setBounds (0, 0, 328, 11);
    VUMeterTestAccess::displayLevel (meter) = GetParam().level;

    const auto image = render (meter);
    const int row = 5;
    const auto end = GetParam().expectedEnd;

    EXPECT_EQ (image.getPixelAt (1, row), barBackground) << "the bar starts after the inset";
    EXPECT_GT (colourDistance (image.getPixelAt (2, row), barBackground), 100);
    EXPECT_GT (colourDistance (image.getPixelAt ((int) end - 2, row), barBackground), 100);

    // A full bar ends at 326 and leaves no track behind it, so only shorter bars are checked past
    // their end; ceil + 1 skips the antialiased edge pixel.
    if (end < 325.0f)
    {
        EXPECT_EQ (image.getPixelAt ((int) std::ceil (end) + 1, row), barBackground);
    }
}

// 100.0 is far above +6 dB and must give the same full width as +6 dB.
INSTANTIATE_TEST_SUITE_P (Levels, VUMeterBarTest,
                          ::testing::Values (BarCase { 1.0f, 2.0f + 324.0f * 60.0f / 66.0f },   // 0 dBFS
                                             BarCase { gainFromDb (-27.0f), 2.0f + 162.0f },   // half way
                                             BarCase { gainFromDb (-54.0f), 2.0f + 324.0f * 6.0f / 66.0f },
                                             BarCase { gainFromDb (6.0f), 326.0f },            // full
                                             BarCase { 100.0f, 326.0f }));                     // clamped

TEST (VUMeter, GradientIsFixedAcrossTheInnerWidth)
{
    std::atomic<float> level { 0.0f };
    VUMeter meter (&level);
    meter.setBounds (0, 0, 328, 11);

    // +6 dB is the top of the scale, so the whole inner width is drawn.
    VUMeterTestAccess::displayLevel (meter) = gainFromDb (6.0f);
    const auto full = render (meter);
    VUMeterTestAccess::displayLevel (meter) = gainFromDb (-20.0f);
    const auto partial = render (meter);

    // A point of the bar has one colour whatever the level.
    for (int x = 10; x < 150; x += 10)
        EXPECT_EQ (full.getPixelAt (x, 5), partial.getPixelAt (x, 5)) << "x = " << x;

    // Start, 70 % and end stops of the inner width.
    EXPECT_LE (colourDistance (full.getPixelAt (2, 5), juce::Colour (0xffd4a017)), 6);
    // 70 % of the inner width is x = 2 + 0.7 × 324 ≈ 228.8.
    EXPECT_LE (colourDistance (full.getPixelAt (228, 5), juce::Colour (0xffe8a020)), 6);
    EXPECT_LE (colourDistance (full.getPixelAt (324, 5), juce::Colour (0xffcc3300)), 12);
}

TEST (VUMeter, SilenceAndAFourPixelBarDrawOnlyTheBackground)
{
    std::atomic<float> level { 0.0f };
    VUMeter meter (&level);

    struct Case { int width, height; std::vector<float> levels; };

    // A 4-pixel meter (the window at its smallest) has no inner height left for the bar.
    for (const auto& c : { Case { 328, 11, { 0.001f, 0.0005f, -1.0f } },
                           Case { 117, 4, { 0.001f, 0.5f, 1.0f, 2.0f } } })
    {
        meter.setBounds (0, 0, c.width, c.height);
        VUMeterTestAccess::displayLevel (meter) = 0.0f;
        const auto background = render (meter);

        // The middle pixel shows the empty track, while the corner pixel is partly transparent.
        EXPECT_EQ (background.getPixelAt (c.width / 2, c.height / 2), barBackground);
        EXPECT_LT (background.getPixelAt (0, 0).getAlpha(), 255) << "rounded corners";

        // 0.001 is exactly -60 dB and so draws a zero-width bar, 0.0005 lies below that floor, and
        // -1 is negative; at a height of 4, even levels up to 2.0 draw nothing.
        for (const float shown : c.levels)
        {
            VUMeterTestAccess::displayLevel (meter) = shown;
            EXPECT_TRUE (sameImages (render (meter), background)) << c.width << " x " << c.height << ", level " << shown;
        }
    }
}

//==============================================================================
TEST (NeedleVUMeter, CoversTwelvePercentOfTheRemainingDecibelsPerTick)
{
    // After n ticks towards a steady target from -60 dB, (1 - 0.12)^n of the
    // distance is left: closed form, not the meter's own step.
    for (const float targetDb : { 0.0f, -20.0f, -45.0f })
    {
        std::atomic<float> level { gainFromDb (targetDb) };
        NeedleVUMeter meter (&level);
        // A new needle rests at the -60 dB floor whatever the level.
        ASSERT_EQ (NeedleVUMeterTestAccess::needleDb (meter), -60.0f);

        for (int n = 1; n <= 20; ++n)
        {
            NeedleVUMeterTestAccess::tick (meter);
            // E.g. for a target of -20 dB, one tick gives -20 + (-40) × 0.88 = -55.2.
            const double expected = targetDb + (-60.0 - targetDb) * std::pow (0.88, n);
            ASSERT_NEAR (NeedleVUMeterTestAccess::needleDb (meter), expected, 1.0e-3) << targetDb << " dB, tick " << n;
        }
    }
}

struct SettleCase
{
    float level;
    float settledDb;
};

class NeedleSettleTest : public ::testing::TestWithParam<SettleCase>
{
};

TEST_P (NeedleSettleTest, SteadyLevelSettlesTheNeedle)
{
    std::atomic<float> level { GetParam().level };
    NeedleVUMeter meter (&level);
    // From -20 dB, 300 ticks leave 0.88^300 of the gap, far less than the 0.01 dB tolerance.
    NeedleVUMeterTestAccess::needleDb (meter) = -20.0f;

    for (int i = 0; i < 300; ++i)
        NeedleVUMeterTestAccess::tick (meter);

    EXPECT_NEAR (NeedleVUMeterTestAccess::needleDb (meter), GetParam().settledDb, 0.01f);
}

// A level of 2.0 settles at about +6.02 dB, so the needle's reading goes past +6 dB; 0.0001 (-80
// dB), zero, negative levels and NaN all settle at the -60 dB floor.
INSTANTIATE_TEST_SUITE_P (Levels, NeedleSettleTest,
                          ::testing::Values (SettleCase { gainFromDb (-15.0f), -15.0f },
                                             SettleCase { 2.0f, 20.0f * std::log10 (2.0f) },
                                             SettleCase { 0.0001f, -60.0f },  // below the floor
                                             SettleCase { 0.0f, -60.0f },
                                             SettleCase { -0.5f, -60.0f },
                                             SettleCase { std::numeric_limits<float>::quiet_NaN(), -60.0f }));

namespace
{
    struct NeedlePixels
    {
        juce::Point<float> tip, base;
        bool found = false;
    };

    /** The needle pixels nearest to and farthest from the pivot (pixel centres). */
    NeedlePixels findNeedle (const juce::Image& image, juce::Point<float> pivot)
    {
        NeedlePixels result;
        // farthest starts at -1, so the first opaque pixel sets both tip and base.
        float nearest = std::numeric_limits<float>::max(), farthest = -1.0f;

        for (int y = 0; y < image.getHeight(); ++y)
        {
            for (int x = 0; x < image.getWidth(); ++x)
            {
                // The shadow alone never gets this opaque.
                if (image.getPixelAt (x, y).getAlpha() < 0x50)
                    continue;

                // Pixel centres keep the distances to a fractional pivot symmetric.
                const juce::Point<float> p { (float) x + 0.5f, (float) y + 0.5f };
                const auto distance = p.getDistanceFrom (pivot);
                result.found = true;

                if (distance > farthest)  { farthest = distance; result.tip = p; }
                if (distance < nearest)   { nearest = distance; result.base = p; }
            }
        }

        return result;
    }

    struct NeedleCase
    {
        float db;
        float expectedAngle; // 0 = upright, positive leans right
    };
}

class NeedleAngleTest : public ::testing::TestWithParam<NeedleCase>
{
};

TEST_P (NeedleAngleTest, NeedleRunsFromStartToTipAtTheScaleAngle)
{
    std::atomic<float> level { 0.0f };
    NeedleVUMeter meter (&level);
    meter.setBounds (30, 40, 140, 100);
    meter.pivotX = 100.3f; // in the parent's coordinates: (70.3, 80.6) in the meter's
    meter.pivotY = 120.6f;
    NeedleVUMeterTestAccess::needleDb (meter) = GetParam().db;

    const juce::Point<float> pivot { 70.3f, 80.6f };
    const auto angle = GetParam().expectedAngle;
    // y grows downwards, hence -cos. E.g. an angle of 0 puts the tip at (70.3, 80.6 - 63) = (70.3,
    // 17.6).
    const juce::Point<float> direction { std::sin (angle), -std::cos (angle) };
    const auto expectedTip = pivot + direction * 63.0f;
    const auto expectedBase = pivot + direction * 17.0f;

    const auto needle = findNeedle (render (meter), pivot);

    ASSERT_TRUE (needle.found);
    EXPECT_LT (needle.tip.getDistanceFrom (expectedTip), 1.2f) << needle.tip.toString();
    EXPECT_LT (needle.base.getDistanceFrom (expectedBase), 1.2f) << needle.base.toString();
}

// The scale is linear from -30 dB at -45° to 0 dB at +45°, so -15 dB stands upright and -22.5 dB
// sits half way; -60 dB and +6 dB are held at the ends.
INSTANTIATE_TEST_SUITE_P (Levels, NeedleAngleTest,
                          ::testing::Values (NeedleCase { -60.0f, -0.7854f },
                                             NeedleCase { -30.0f, -0.7854f },
                                             NeedleCase { -22.5f, -0.7854f / 2.0f },
                                             NeedleCase { -15.0f, 0.0f },
                                             NeedleCase { 0.0f, 0.7854f },
                                             NeedleCase { 6.0f, 0.7854f }));

TEST (NeedleVUMeter, ShadowLiesUnderTheNeedleOffsetDownRight)
{
    // Upright needle on the centre of column 50: the needle covers that column,
    // the shadow (half a pixel to the right) spills into column 51 only.
    std::atomic<float> level { 0.0f };
    NeedleVUMeter meter (&level);
    meter.setBounds (0, 0, 100, 100);
    meter.pivotX = 50.5f;
    meter.pivotY = 90.0f;
    // -15 dB stands the needle upright on column 50.
    NeedleVUMeterTestAccess::needleDb (meter) = -15.0f;

    const auto image = render (meter);
    const int y = 50;

    // Alpha is forced to 255 before the colour check, since antialiasing lowers the alpha.
    EXPECT_LE (colourDistance (image.getPixelAt (50, y).withAlpha ((juce::uint8) 255), juce::Colour (0xff1a1a1a)), 6);
    EXPECT_GT (image.getPixelAt (50, y).getAlpha(), 0xd0);

    const auto shadow = image.getPixelAt (51, y);
    EXPECT_GT (shadow.getAlpha(), 0x08);
    EXPECT_LE (shadow.getAlpha(), 0x25);
    // Fully transparent columns 49 and 52 keep needle and shadow within columns 50 and 51.
    EXPECT_EQ (image.getPixelAt (49, y).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (52, y).getAlpha(), 0);
}

TEST (NeedleVUMeter, PivotStaysPutInTheParentWhenTheMeterMoves)
{
    std::atomic<float> level { 0.0f };
    NeedleVUMeter meter (&level);
    meter.setBounds (30, 40, 140, 100);
    meter.pivotX = 100.3f;
    meter.pivotY = 120.6f;
    NeedleVUMeterTestAccess::needleDb (meter) = 0.0f;

    const auto before = findNeedle (render (meter), { 70.3f, 80.6f });
    meter.setTopLeftPosition (20, 35);
    // Moving the meter by (-10, -5) moves the fixed parent pivot to (80.3, 85.6) in the meter's
    // own coordinates.
    const auto after = findNeedle (render (meter), { 80.3f, 85.6f });

    ASSERT_TRUE (before.found && after.found);
    // Both ends shift by exactly (10, 5) in the image, so the drawing follows the pivot in parent
    // coordinates.
    EXPECT_LT (after.tip.getDistanceFrom (before.tip + juce::Point<float> (10.0f, 5.0f)), 0.01f);
    EXPECT_LT (after.base.getDistanceFrom (before.base + juce::Point<float> (10.0f, 5.0f)), 0.01f);
}

TEST (NeedleVUMeter, UsesTheGeometryItIsGiven)
{
    std::atomic<float> level { 0.0f };
    NeedleVUMeter meter (&level);
    meter.setBounds (0, 0, 200, 200);

    // Before any geometry is set: pivot at the parent's origin, lengths 63 and 17.
    EXPECT_EQ (meter.pivotX, 0.0f);
    EXPECT_EQ (meter.pivotY, 0.0f);
    EXPECT_EQ (meter.needleLength, 63.0f);
    EXPECT_EQ (meter.needleStart, 17.0f);

    meter.pivotX = 100.5f;
    meter.pivotY = 180.0f;
    meter.needleLength = 150.0f;
    meter.needleStart = 40.0f;
    // An upright needle from a pivot at y = 180 should reach y = 180 - 150 = 30 at the tip and
    // start at 180 - 40 = 140.
    NeedleVUMeterTestAccess::needleDb (meter) = -15.0f;

    const auto needle = findNeedle (render (meter), { 100.5f, 180.0f });

    ASSERT_TRUE (needle.found);
    EXPECT_NEAR (needle.tip.y, 30.0f, 1.0f);
    EXPECT_NEAR (needle.base.y, 140.0f, 1.0f);
    // An upright needle stays on the pivot's column.
    EXPECT_NEAR (needle.tip.x, 100.5f, 0.01f);
}
