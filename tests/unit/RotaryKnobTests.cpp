/*
 * Checks how RotaryKnob draws its image and responds to input. A made-up knob image with a red
 * pointer is drawn through the knob at a given value, and the weighted centre of its red pixels is
 * compared with where turning and then stretching the image should put the pointer. Further tests
 * cover exact drawing at 0 dB, vertical drags, the mouse wheel and an invalid image.
 */
#include "ComponentTestUtils.h"
#include "RotaryKnob.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

using namespace ComponentTestUtils;

namespace
{
    // About 150 degrees, so the whole range sweeps about 300 degrees, with the middle straight up.
    constexpr float halfTurn = 2.61799f; // the angle at either end of the range

    /** A grey disc with a small red pointer straight above its centre, at a
        distance of pointerRadius (size) from it. */
    float pointerRadius (int size) { return (float) size * 0.35f; }

    // The image starts fully transparent, then gets a grey disc inset by one pixel and a 3 × 3 red
    // square. For size 41 the centre is 20.5 and the square sits at y = 20.5 − 14.35 = 6.15.
    juce::Image makeKnobImage (int size)
    {
        juce::Image image (juce::Image::ARGB, size, size, true, juce::SoftwareImageType());
        juce::Graphics g (image);
        const auto centre = (float) size / 2.0f;

        g.setColour (juce::Colour (0xff808080));
        g.fillEllipse (1.0f, 1.0f, (float) size - 2.0f, (float) size - 2.0f);

        g.setColour (juce::Colour (0xffff0000));
        g.fillRect (juce::Rectangle<float> (3.0f, 3.0f).withCentre ({ centre, centre - pointerRadius (size) }));
        return image;
    }

    /** Centre of the red pointer, weighted by how red each pixel is. */
    juce::Point<float> pointerCentre (const juce::Image& image)
    {
        double sum = 0, sumX = 0, sumY = 0;

        for (int y = 0; y < image.getHeight(); ++y)
        {
            for (int x = 0; x < image.getWidth(); ++x)
            {
                const auto c = image.getPixelAt (x, y);
                // Grey has equal red and green, so it weighs nothing. Only the red square and its
                // partly covered edge pixels count, each taken at its pixel centre.
                const double weight = (double) juce::jmax (0, (int) c.getRed() - (int) c.getGreen()) * (double) c.getFloatAlpha();
                sum += weight;
                sumX += weight * (x + 0.5);
                sumY += weight * (y + 0.5);
            }
        }

        return sum > 0 ? juce::Point<float> ((float) (sumX / sum), (float) (sumY / sum))
                       : juce::Point<float> (-1000.0f, -1000.0f);
    }

    /** The level parameter's mapping: linear in dB either side of 0 dB at the middle. */
    juce::NormalisableRange<double> levelRange()
    {
        // The start and end arguments are ignored. 3 dB maps to 0.5 + 3 / 12 = 0.75, and -50 dB
        // maps to 0.25.
        return { -100.0, 6.0,
                 [] (double, double, double p) { return p < 0.5 ? -100.0 + p * 200.0 : (p - 0.5) * 12.0; },
                 [] (double, double, double v) { return v < 0.0 ? (v + 100.0) / 200.0 : 0.5 + v / 12.0; } };
    }

    struct KnobCase
    {
        double decibels;
        float expectedAngle; // clockwise on screen, 0 = upright
        int knobWidth, knobHeight;
        int imageSize;
    };

    void PrintTo (const KnobCase& c, std::ostream* os)
    {
        *os << c.decibels << " dB, knob " << c.knobWidth << " x " << c.knobHeight << ", image " << c.imageSize;
    }
}

class RotaryKnobAngleTest : public ::testing::TestWithParam<KnobCase>
{
};

TEST_P (RotaryKnobAngleTest, PointerTurnsAboutTheCentreWithTheNormalisedValue)
{
    const auto param = GetParam();

    RotaryKnob knob (makeKnobImage (param.imageSize));
    knob.setNormalisableRange (levelRange());
    knob.setValue (param.decibels, juce::dontSendNotification);
    knob.setBounds (0, 0, param.knobWidth, param.knobHeight);

    // The image turns first and is then stretched to the box on each axis.
    const float scaleX = (float) param.knobWidth / (float) param.imageSize;
    const float scaleY = (float) param.knobHeight / (float) param.imageSize;
    const float radius = pointerRadius (param.imageSize);
    // Turning the offset (0, −radius) clockwise by the angle gives (radius·sin, −radius·cos), and
    // each axis is then scaled. For 3 dB on a 41-pixel image the angle is about 1.309 and the
    // radius 14.35, so the pointer should lie near (34.36, 16.79).
    const juce::Point<float> expected { (float) param.knobWidth / 2.0f + scaleX * radius * std::sin (param.expectedAngle),
                                        (float) param.knobHeight / 2.0f - scaleY * radius * std::cos (param.expectedAngle) };

    const auto actual = pointerCentre (render (knob));

    EXPECT_NEAR (actual.x, expected.x, 0.3f);
    EXPECT_NEAR (actual.y, expected.y, 0.3f);
}

// The angle is (2p − 1) × halfTurn for proportion p, so -50 dB at 0.25 gives −halfTurn / 2. The
// later cases draw a 34-pixel image into 24- and 60-pixel boxes, and a 41-pixel image into 80 ×
// 40.
INSTANTIATE_TEST_SUITE_P (
    Levels, RotaryKnobAngleTest,
    ::testing::Values (KnobCase { 0.0, 0.0f, 41, 41, 41 },
                       KnobCase { -100.0, -halfTurn, 41, 41, 41 },
                       KnobCase { 6.0, halfTurn, 41, 41, 41 },
                       KnobCase { -50.0, -halfTurn / 2.0f, 41, 41, 41 },
                       KnobCase { 3.0, halfTurn / 2.0f, 41, 41, 41 },
                       KnobCase { 0.0, 0.0f, 24, 24, 34 },       // shrunk, centred on the knob
                       KnobCase { -100.0, -halfTurn, 24, 24, 34 },
                       KnobCase { 6.0, halfTurn, 60, 60, 34 },   // enlarged
                       KnobCase { -50.0, -halfTurn / 2.0f, 80, 40, 41 })); // stretched after turning

// At 0 dB the angle is zero and the box equals the image, so every pixel must match the source
// exactly.
TEST (RotaryKnob, MiddleOfTheRangeDrawsTheImageExactlyUpright)
{
    const auto knobImage = makeKnobImage (41);

    RotaryKnob knob (knobImage);
    knob.setNormalisableRange (levelRange());
    knob.setValue (0.0, juce::dontSendNotification);
    knob.setBounds (0, 0, 41, 41);

    const auto image = render (knob);

    for (int y = 0; y < 41; ++y)
        for (int x = 0; x < 41; ++x)
            ASSERT_EQ (image.getPixelAt (x, y), knobImage.getPixelAt (x, y)) << "at " << x << ", " << y;
}

namespace
{
    /** A knob on the level mapping, at the given value, 24 x 24 as in the window. */
    struct LevelKnob
    {
        explicit LevelKnob (double decibels)
        {
            knob.setNormalisableRange (levelRange());
            knob.setValue (decibels, juce::dontSendNotification);
            knob.setBounds (0, 0, 24, 24);
        }

        // The value's place along the range through the level mapping, so 0 dB reads 0.5.
        double proportion()   { return knob.valueToProportionOfLength (knob.getValue()); }

        RotaryKnob knob { makeKnobImage (34) };
    };

    struct DragCase
    {
        const char* what;
        float dx, dy;                 // pointer movement; y grows downwards
        double expectedProportion;    // from 0.5 (0 dB)
    };

    void PrintTo (const DragCase& c, std::ostream* os)   { *os << c.what; }
}

class RotaryKnobDragTest : public ::testing::TestWithParam<DragCase>
{
};

// Only the vertical movement counts, 250 pixels for the whole range, and a drag
// past either end stops there rather than wrapping round.
TEST_P (RotaryKnobDragTest, VerticalDragMovesTheValue)
{
    LevelKnob level (0.0);
    const juce::Point<float> start { 12.0f, 12.0f };

    dragMouse (level.knob, start, start + juce::Point<float> (GetParam().dx, GetParam().dy));

    EXPECT_NEAR (level.proportion(), GetParam().expectedProportion, 1.0e-9);
}

// With 250 pixels for the range, 25 px up adds 0.1 to give 0.6 and 50 px down takes off 0.2 to
// give 0.3. 200 px up would reach 1.3, so it stops at 1.0.
INSTANTIATE_TEST_SUITE_P (
    Drags, RotaryKnobDragTest,
    ::testing::Values (DragCase { "up 25 px",                        0.0f,  -25.0f, 0.6 },
                       DragCase { "down 50 px",                      0.0f,   50.0f, 0.3 },
                       DragCase { "up 25 px and sideways",          60.0f,  -25.0f, 0.6 },
                       DragCase { "sideways only",                 100.0f,    0.0f, 0.5 },
                       DragCase { "up past the top end",             0.0f, -200.0f, 1.0 },
                       DragCase { "down past the bottom end",        0.0f,  200.0f, 0.0 }));

// Only the symmetry is fixed here. A turn and its reverse return to 0.5, and a second reverse
// lands as far below 0.5 as the first landed above. So steps are even in proportion, although
// below 0 dB each step spans more decibels.
TEST (RotaryKnob, WheelTurnsTheValueAndStopsAtTheEnds)
{
    LevelKnob level (0.0);

    turnWheel (level.knob, 0.2f);
    const double up = level.proportion();
    EXPECT_GT (up, 0.5);

    turnWheel (level.knob, -0.2f);
    EXPECT_NEAR (level.proportion(), 0.5, 1.0e-9) << "the same turn back returns to where it was";

    turnWheel (level.knob, -0.2f);
    EXPECT_NEAR (0.5 - level.proportion(), up - 0.5, 1.0e-9);

    // A turn of 20 lies far past either end and must land exactly on 1.0, and then on 0.0.
    turnWheel (level.knob, 20.0f);
    EXPECT_EQ (level.proportion(), 1.0);
    turnWheel (level.knob, -20.0f);
    EXPECT_EQ (level.proportion(), 0.0);
}

// An empty image must leave every rendered pixel fully transparent at every value, including both
// ends of the range.
TEST (RotaryKnob, InvalidImageDrawsNothingAtAnyValue)
{
    RotaryKnob knob { juce::Image() };
    knob.setNormalisableRange (levelRange());
    knob.setBounds (0, 0, 30, 30);

    for (const double value : { -100.0, -20.0, 0.0, 6.0 })
    {
        knob.setValue (value, juce::dontSendNotification);
        const auto image = render (knob);

        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                ASSERT_EQ (image.getPixelAt (x, y).getAlpha(), 0) << value << " dB at " << x << ", " << y;
    }
}
