/*
 * Checks where the editor places its children at several window sizes, and checks the window's
 * size rules, child order and resources. Each layout case gives the exact integer bounds of the
 * nine pads, the analyse button, the level knob and both meters. It also gives the needle meter's
 * unrounded pivot, length and start, all scaled from a design 750 wide by width / 750. The window
 * tests pin the default 1050 × 700 size, the 1.5 ratio and its limits, the 33 ms timer, and a
 * stacking order with the hidden overlay above every control and JUCE's resize corner above the
 * overlay.
 */
#include "EditorTestUtils.h"

#include <array>
#include <ostream>

using EditorAccess = VorniqueEditorTestAccess;

namespace
{
    using Box = juce::Rectangle<int>;

    // Expected results for one window size; the needle values are compared within 0.001,
    // everything else exactly.
    struct LayoutCase
    {
        int width, height;
        std::array<Box, 9> pads;
        Box analyse, knob, vu, needle;
        float pivotX, pivotY, needleLength, needleStart;
    };

    void PrintTo (const LayoutCase& c, std::ostream* os)   { *os << c.width << " x " << c.height; }

    // Expected values worked out from the design table, scaled by width / 750 in
    // single precision and rounded with halves away from zero, value by value.
    const LayoutCase layoutCases[]
    {
        { 1050, 700,
          { Box (88, 269, 132, 118), Box (229, 269, 132, 118), Box (368, 269, 132, 118),
            Box (88, 396, 132, 118), Box (229, 396, 132, 118), Box (368, 396, 132, 118),
            Box (88, 522, 132, 118), Box (229, 523, 132, 118), Box (368, 522, 132, 118) },
          Box (584, 594, 185, 61), Box (133, 646, 24, 24), Box (164, 652, 328, 11), Box (578, 300, 190, 190),
          673.26f, 395.612f, 88.2f, 23.8f },

        // 94.5 and 84.5 round up to 95 x 85, 163.5 to 164 (halves to even would give 94, 84).
        { 750, 500,
          { Box (63, 192, 95, 85), Box (163, 192, 95, 85), Box (263, 192, 95, 85),
            Box (63, 283, 95, 85), Box (164, 283, 95, 85), Box (263, 283, 95, 85),
            Box (63, 373, 95, 85), Box (164, 373, 95, 85), Box (263, 373, 95, 85) },
          Box (417, 424, 132, 44), Box (95, 461, 17, 17), Box (117, 466, 234, 8), Box (413, 215, 136, 136),
          480.9f, 282.58f, 63.0f, 17.0f },

        // 208.5 -> 209 and the knob's 8.5 -> 9; pads[6] sits one pixel above its row neighbours.
        { 375, 250,
          { Box (31, 96, 47, 42), Box (82, 96, 47, 42), Box (132, 96, 47, 42),
            Box (31, 141, 47, 42), Box (82, 141, 47, 42), Box (132, 141, 47, 42),
            Box (31, 186, 47, 42), Box (82, 187, 47, 42), Box (132, 187, 47, 42) },
          Box (209, 212, 66, 22), Box (47, 231, 9, 9), Box (59, 233, 117, 4), Box (206, 107, 68, 68),
          240.45f, 141.29f, 31.5f, 8.5f },

        { 1500, 1000,
          { Box (126, 385, 189, 169), Box (327, 384, 189, 169), Box (526, 385, 189, 169),
            Box (126, 566, 189, 169), Box (327, 566, 189, 169), Box (526, 565, 189, 169),
            Box (125, 746, 189, 169), Box (327, 747, 189, 169), Box (526, 746, 189, 169) },
          Box (834, 848, 264, 87), Box (190, 923, 34, 34), Box (235, 931, 468, 16), Box (826, 429, 272, 272),
          961.8f, 565.16f, 126.0f, 34.0f },

        // A host that ignores the aspect ratio: laid out by the width alone.
        { 1050, 900,
          { Box (88, 269, 132, 118), Box (229, 269, 132, 118), Box (368, 269, 132, 118),
            Box (88, 396, 132, 118), Box (229, 396, 132, 118), Box (368, 396, 132, 118),
            Box (88, 522, 132, 118), Box (229, 523, 132, 118), Box (368, 522, 132, 118) },
          Box (584, 594, 185, 61), Box (133, 646, 24, 24), Box (164, 652, 328, 11), Box (578, 300, 190, 190),
          673.26f, 395.612f, 88.2f, 23.8f },
    };

    // The processor is declared first because the editor is constructed from it.
    struct EditorLayout : ::testing::TestWithParam<LayoutCase>
    {
        VorniqueAudioProcessor processor;
        VorniqueAudioProcessorEditor editor { processor };
    };
}

TEST_P (EditorLayout, EveryChildHasItsScaledBounds)
{
    const auto& c = GetParam();
    // Bounds depend on the width alone: the 1050 × 900 case expects the same boxes as 1050 × 700.
    editor.setSize (c.width, c.height);

    // Rounding value by value lets neighbours differ by a pixel: at 1050 wide pads[7] starts at y
    // 523 while its row neighbours start at 522.
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ (EditorAccess::pad (editor, i).getBounds(), c.pads[(size_t) i]) << "pads[" << i << "]";

    EXPECT_EQ (EditorAccess::analyseButton (editor).getBounds(), c.analyse);
    EXPECT_EQ (EditorAccess::levelKnob (editor).getBounds(), c.knob);
    EXPECT_EQ (EditorAccess::vuMeter (editor).getBounds(), c.vu);
    EXPECT_EQ (EditorAccess::needleMeter (editor).getBounds(), c.needle);

    // The needle's geometry is not rounded.
    const auto& needle = EditorAccess::needleMeter (editor);
    EXPECT_NEAR (needle.pivotX, c.pivotX, 1.0e-3f);
    EXPECT_NEAR (needle.pivotY, c.pivotY, 1.0e-3f);
    EXPECT_NEAR (needle.needleLength, c.needleLength, 1.0e-3f);
    EXPECT_NEAR (needle.needleStart, c.needleStart, 1.0e-3f);

    // The overlay covers exactly the window, whatever its proportions.
    const auto& overlay = EditorAccess::overlay (editor);
    // The overlay alone is sized to the full window, height included, so it can catch clicks
    // anywhere in a window of any proportions.
    EXPECT_EQ (overlay.getBounds(), Box (0, 0, c.width, c.height));
    // The same width / 750 factor that the children use: 1.4 at 1050 wide.
    EXPECT_FLOAT_EQ (overlay.scale, (float) c.width / 750.0f);
}

INSTANTIATE_TEST_SUITE_P (EditorSizes, EditorLayout, ::testing::ValuesIn (layoutCases));

TEST (EditorWindow, NewEditorOpensAtDefaultSizeWithItsSizeRules)
{
    VorniqueAudioProcessor processor;
    VorniqueAudioProcessorEditor editor (processor);

    EXPECT_EQ (editor.getWidth(), 1050);
    EXPECT_EQ (editor.getHeight(), 700);
    EXPECT_TRUE (editor.isResizable());

    auto* constrainer = editor.getConstrainer();
    ASSERT_NE (constrainer, nullptr);
    // Width over height is 1.5, and both limit pairs, 375 × 250 and 1500 × 1000, keep that ratio.
    EXPECT_DOUBLE_EQ (constrainer->getFixedAspectRatio(), 1.5);
    EXPECT_EQ (constrainer->getMinimumWidth(), 375);
    EXPECT_EQ (constrainer->getMinimumHeight(), 250);
    EXPECT_EQ (constrainer->getMaximumWidth(), 1500);
    EXPECT_EQ (constrainer->getMaximumHeight(), 1000);

    // Asked-for sizes are brought within the limits at the fixed ratio.
    editor.setBoundsConstrained ({ 0, 0, 3000, 2000 });
    // 3000 × 2000 is held to the maximum, and 100 × 100 is raised to the minimum 375 × 250 at the
    // fixed ratio.
    EXPECT_EQ (editor.getBounds(), juce::Rectangle<int> (0, 0, 1500, 1000));
    editor.setBoundsConstrained ({ 0, 0, 100, 100 });
    EXPECT_EQ (editor.getBounds(), juce::Rectangle<int> (0, 0, 375, 250));

    EXPECT_TRUE (EditorAccess::isTimerRunning (editor));
    // 33 ms gives about 30 editor ticks a second.
    EXPECT_EQ (EditorAccess::timerInterval (editor), 33);

    // Every resource made it into the window.
    EXPECT_TRUE (EditorAccess::backgroundImage (editor).isValid());
    EXPECT_NE (EditorAccess::customTypeface (editor), nullptr);
}

TEST (EditorWindow, ChildrenStackInOrderWithTheOverlayHiddenOnTopAndTheCornerAboveIt)
{
    VorniqueAudioProcessor processor;
    VorniqueAudioProcessorEditor editor (processor);

    // JUCE hit-tests children from the last added down, so the overlay, added after every control,
    // takes their clicks once shown, and the corner, added last, stays reachable.
    std::vector<juce::Component*> expected;

    for (int i = 0; i < 9; ++i)
        expected.push_back (&EditorAccess::pad (editor, i));

    expected.push_back (&EditorAccess::analyseButton (editor));
    expected.push_back (&EditorAccess::levelKnob (editor));
    expected.push_back (&EditorAccess::vuMeter (editor));
    expected.push_back (&EditorAccess::needleMeter (editor));
    expected.push_back (&EditorAccess::overlay (editor));

    // JUCE's corner resizer is the one extra child, always on top.
    ASSERT_EQ (editor.getNumChildComponents(), (int) expected.size() + 1);

    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ (editor.getChildComponent ((int) i), expected[i]) << "child " << i;

    auto* corner = editor.getChildComponent ((int) expected.size());
    EXPECT_NE (dynamic_cast<juce::ResizableCornerComponent*> (corner), nullptr);
    EXPECT_FALSE (EditorAccess::overlay (editor).isVisible());

    // The bound i + 1 leaves out the overlay, the last entry, which starts hidden.
    for (size_t i = 0; i + 1 < expected.size(); ++i)
        EXPECT_TRUE (expected[i]->isVisible()) << "child " << i;
}
