/*
 * Checks `SoundpadButton` by feeding its mouse handlers synthetic events and rendering it to an
 * image. A pad fires `onClick` on every press, whatever the buttons or click count, and never on
 * release. It shows the pressed image while held or while `isLit` is set, and the normal image
 * otherwise, stretched over the whole pad. The fixture gives a 40 x 30 pad with two solid colours
 * and counts clicks, so the centre pixel of a render tells which image is drawn.
 */
#include "ComponentTestUtils.h"
#include "SoundpadButton.h"

#include <gtest/gtest.h>

using namespace ComponentTestUtils;

namespace
{
    const juce::Colour normalColour { 0xff2040a0 };
    const juce::Colour pressedColour { 0xffe0c010 };
    const juce::Point<float> insidePad { 20.0f, 15.0f };

    struct SoundpadButtonTest : ::testing::Test
    {
        SoundpadButtonTest()
        {
            pad.setBounds (0, 0, 40, 30);
            pad.onClick = [this] { ++clicks; };
        }

        // Samples the pad's centre pixel, which lies inside the stretched image whichever of the
        // two is shown.
        juce::Colour shownColour() { return render (pad).getPixelAt (20, 15); }

        // Presses at the pad's centre with the given modifiers and click count.
        void press (juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier, int clickCount = 1)
        {
            pad.mouseDown (mouseEvent (pad, insidePad, mods, clickCount));
        }

        // Releases with no modifiers, at the centre unless a point is given.
        void release (juce::Point<float> where = insidePad)
        {
            pad.mouseUp (mouseEvent (pad, where, {}));
        }

        SoundpadButton pad { solidImage (normalColour, 8, 8), solidImage (pressedColour, 8, 8) };
        int clicks = 0;
    };
}

TEST_F (SoundpadButtonTest, StartsNeitherHeldNorLitShowingTheNormalImage)
{
    EXPECT_FALSE (pad.isDown);
    EXPECT_FALSE (pad.isLit);
    EXPECT_EQ (shownColour(), normalColour);
    EXPECT_EQ (clicks, 0);
}

class SoundpadButtonPressTest : public SoundpadButtonTest,
                                public ::testing::WithParamInterface<int>
{
};

TEST_P (SoundpadButtonPressTest, AnyButtonFiresOnPressAndShowsPressedImageUntilRelease)
{
    // The parameter is raw modifier flags: left, right or middle alone, with extra keys, or no
    // button at all.
    press (juce::ModifierKeys (GetParam()));

    EXPECT_EQ (clicks, 1);
    EXPECT_TRUE (pad.isDown);
    EXPECT_EQ (shownColour(), pressedColour);

    release();

    // The click count stays at 1 across the release, so the pad fires on the press only.
    EXPECT_EQ (clicks, 1) << "the release must not fire";
    EXPECT_FALSE (pad.isDown);
    EXPECT_EQ (shownColour(), normalColour);
}

INSTANTIATE_TEST_SUITE_P (ButtonsAndModifiers, SoundpadButtonPressTest,
                          ::testing::Values (juce::ModifierKeys::leftButtonModifier,
                                             juce::ModifierKeys::rightButtonModifier,
                                             juce::ModifierKeys::middleButtonModifier,
                                             juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier,
                                             juce::ModifierKeys::rightButtonModifier | juce::ModifierKeys::ctrlModifier
                                                 | juce::ModifierKeys::altModifier,
                                             0));

TEST_F (SoundpadButtonTest, EveryPressOfAMultipleClickFires)
{
    for (int clickCount = 1; clickCount <= 3; ++clickCount)
    {
        // Click counts 1, 2 and 3 model a triple click; each press must fire once.
        press (juce::ModifierKeys::leftButtonModifier, clickCount);
        release();
    }

    EXPECT_EQ (clicks, 3);
}

TEST_F (SoundpadButtonTest, DraggingOffKeepsThePressedImageUntilReleasedOutside)
{
    const juce::Point<float> outside { 200.0f, -50.0f };

    press();
    // The drag ends far outside the pad, beyond both its right and top edges.
    pad.mouseDrag (mouseEvent (pad, outside, juce::ModifierKeys::leftButtonModifier));

    EXPECT_TRUE (pad.isDown);
    EXPECT_EQ (shownColour(), pressedColour);

    // Releasing outside the pad still releases it, and does not fire a second time.
    release (outside);

    EXPECT_FALSE (pad.isDown);
    EXPECT_EQ (shownColour(), normalColour);
    EXPECT_EQ (clicks, 1);
}

TEST_F (SoundpadButtonTest, LitPadShowsPressedImageWhateverTheMouseDoes)
{
    // A lit pad shows the pressed image with no mouse involved.
    pad.isLit = true;
    EXPECT_EQ (shownColour(), pressedColour);

    press();
    release();

    EXPECT_TRUE (pad.isLit) << "mouse events must not change the lit state";
    EXPECT_EQ (shownColour(), pressedColour);

    pad.isLit = false;
    EXPECT_EQ (shownColour(), normalColour);
}

TEST_F (SoundpadButtonTest, PressWithoutCallbackStillHoldsThePad)
{
    // With no callback set, a press still holds the pad and shows the pressed image.
    pad.onClick = nullptr;

    press();

    EXPECT_TRUE (pad.isDown);
    EXPECT_EQ (shownColour(), pressedColour);
}

TEST (SoundpadButton, InvalidPressedImageDrawsNothingWhileHeldOrLit)
{
    // The pressed image is a default `juce::Image`, so only the normal image is valid.
    SoundpadButton pad { solidImage (normalColour, 8, 8), juce::Image() };
    pad.setBounds (0, 0, 40, 30);
    int clicks = 0;
    pad.onClick = [&clicks] { ++clicks; };

    // True when every pixel is fully transparent.
    const auto isBlank = [] (const juce::Image& image)
    {
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (image.getPixelAt (x, y).getAlpha() != 0)
                    return false;

        return true;
    };

    pad.mouseDown (mouseEvent (pad, insidePad, juce::ModifierKeys::leftButtonModifier));
    EXPECT_TRUE (isBlank (render (pad)));
    EXPECT_EQ (clicks, 1) << "an invalid image must not stop the pad from firing";

    pad.mouseUp (mouseEvent (pad, insidePad, {}));
    // Once released and unlit, the valid normal image is drawn again.
    EXPECT_EQ (render (pad).getPixelAt (20, 15), normalColour);

    pad.isLit = true;
    EXPECT_TRUE (isBlank (render (pad)));
}

TEST (SoundpadButton, StretchesTheImageOverTheWholePadOnEachAxis)
{
    // Four coloured quadrants; a pad much wider than tall would leave empty
    // sides if the aspect ratio were kept.
    const juce::Colour topLeft { 0xffff0000 }, topRight { 0xff00ff00 },
                       bottomLeft { 0xff0000ff }, bottomRight { 0xffffffff };

    // A 10 x 10 image split into four 5 x 5 coloured quadrants.
    juce::Image quadrants (juce::Image::ARGB, 10, 10, true, juce::SoftwareImageType());
    {
        juce::Graphics g (quadrants);
        g.setColour (topLeft);     g.fillRect (0, 0, 5, 5);
        g.setColour (topRight);    g.fillRect (5, 0, 5, 5);
        g.setColour (bottomLeft);  g.fillRect (0, 5, 5, 5);
        g.setColour (bottomRight); g.fillRect (5, 5, 5, 5);
    }

    SoundpadButton pad { quadrants, quadrants };
    // A 120 x 20 pad stretches the image 12 times across and twice down, so its quadrant borders
    // fall at x = 60 and y = 10.
    pad.setBounds (0, 0, 120, 20);
    const auto image = render (pad);

    EXPECT_EQ (image.getPixelAt (2, 2), topLeft);
    EXPECT_EQ (image.getPixelAt (117, 2), topRight);
    EXPECT_EQ (image.getPixelAt (2, 17), bottomLeft);
    EXPECT_EQ (image.getPixelAt (117, 17), bottomRight);

    // The quadrant boundaries land on the middle of each axis.
    EXPECT_EQ (image.getPixelAt (52, 5), topLeft);
    EXPECT_EQ (image.getPixelAt (67, 5), topRight);
    EXPECT_EQ (image.getPixelAt (30, 8), topLeft);
    EXPECT_EQ (image.getPixelAt (30, 11), bottomLeft);
}
