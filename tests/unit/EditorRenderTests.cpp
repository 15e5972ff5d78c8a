#include "EditorTestUtils.h"

#include <BinaryData.h>
#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <ostream>
#include <utility>

using EditorAccess = VorniqueEditorTestAccess;
using editor_test::clickAt;
using editor_test::centreOf;
using editor_test::tickChecker;
using State = TalentChecker::State;

namespace
{
    const juce::Colour amber { 0xffddaa44 };
    const juce::Colour green { 0xff88cc66 };
    const juce::Colour fallbackFill { 0xff8b6914 };

    /** Where snapshots go: $VORNIQUE_SNAPSHOT_DIR, else snapshots/ next to the test
        executable (inside the build tree). */
    juce::File snapshotDirectory()
    {
        const auto fromEnvironment = juce::SystemStats::getEnvironmentVariable ("VORNIQUE_SNAPSHOT_DIR", {});

        if (fromEnvironment.isNotEmpty())
            return juce::File (fromEnvironment);

        return juce::File::getSpecialLocation (juce::File::currentExecutableFile)
                   .getParentDirectory().getChildFile ("snapshots");
    }

    void savePng (const juce::Image& image, const juce::String& name)
    {
        const auto dir = snapshotDirectory();
        ASSERT_TRUE (dir.createDirectory().wasOk()) << dir.getFullPathName();

        const auto file = dir.getChildFile (name + ".png");
        file.deleteFile();
        juce::FileOutputStream out (file);
        ASSERT_TRUE (out.openedOk()) << file.getFullPathName();
        ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, out));
    }

    bool near (juce::Colour a, juce::Colour b, int tolerance)
    {
        return std::abs (a.getRed() - b.getRed()) <= tolerance
            && std::abs (a.getGreen() - b.getGreen()) <= tolerance
            && std::abs (a.getBlue() - b.getBlue()) <= tolerance;
    }

    /** The rectangle (x, y, w, h) given in design units, in pixels of an editor of the given width. */
    juce::Rectangle<int> designToPixels (juce::Rectangle<float> design, int width)
    {
        return (design * ((float) width / 750.0f)).getSmallestIntegerContainer();
    }

    juce::Point<int> designToPixels (juce::Point<float> design, int width)
    {
        return (design * ((float) width / 750.0f)).roundToInt();
    }

    int countPixels (const juce::Image& image, juce::Rectangle<int> area, std::function<bool (juce::Colour)> test)
    {
        int count = 0;
        area = area.getIntersection (image.getBounds());

        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (test (image.getPixelAt (x, y)))
                    ++count;

        return count;
    }

    int countColour (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour)
    {
        return countPixels (image, area, [colour] (juce::Colour c) { return near (c, colour, 16); });
    }

    int countDiffering (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
    {
        int count = 0;
        area = area.getIntersection (a.getBounds());

        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (! near (a.getPixelAt (x, y), b.getPixelAt (x, y), 8))
                    ++count;

        return count;
    }

    /** A pixel under the veil: black at alpha 237 over it leaves 18/255 of each channel. */
    void expectVeiled (juce::Colour veiled, juce::Colour bare, const char* where)
    {
        const auto expected = [] (juce::uint8 c) { return (float) c * 18.0f / 255.0f; };
        EXPECT_NEAR (veiled.getRed(),   expected (bare.getRed()),   2.0f) << where;
        EXPECT_NEAR (veiled.getGreen(), expected (bare.getGreen()), 2.0f) << where;
        EXPECT_NEAR (veiled.getBlue(),  expected (bare.getBlue()),  2.0f) << where;
    }

    juce::Rectangle<float> consoleRow (int k)   { return { 68.0f, 200.0f + 18.0f * (float) k, 290.0f, 18.0f }; }

    const juce::Rectangle<float> resultScreen { 392.0f, 354.8f, 180.0f, 56.5f };
    const juce::Rectangle<float> resultText   { 410.0f, 365.0f, 144.0f, 36.0f };
    const juce::Rectangle<float> okLabel      { 325.0f, 460.0f, 100.0f, 30.0f };
    const juce::Rectangle<float> logo         { 54.16f, 21.0f, 326.5f, 98.0f };

    /** The editor painted through a clip, as JUCE's peer paints a repaint: into a
        cleared image of the window's size, only where the region lets it. */
    juce::Image renderRegion (juce::Component& editor, const juce::RectangleList<int>& region)
    {
        juce::Image image (juce::Image::ARGB, editor.getWidth(), editor.getHeight(), true, juce::SoftwareImageType());
        juce::Graphics g (image);
        g.reduceClipRegion (region);
        editor.paintEntireComponent (g, true);
        return image;
    }

    /** Pixels inside the region where the part differs from the whole. JUCE steps
        across a stretched image span by span, so where a clip cuts a span short a
        pixel of a stretched image may come out one step apart; anything more is
        something drawn differently. */
    int countChangedInside (const juce::Image& whole, const juce::Image& part, const juce::RectangleList<int>& region)
    {
        const juce::Image::BitmapData a (whole, juce::Image::BitmapData::readOnly);
        const juce::Image::BitmapData b (part, juce::Image::BitmapData::readOnly);
        int count = 0;

        for (auto r : region)
            for (int y = r.getY(); y < r.getBottom(); ++y)
                for (int x = r.getX(); x < r.getRight(); ++x)
                    if (! near (a.getPixelColour (x, y), b.getPixelColour (x, y), 1))
                        ++count;

        return count;
    }

    struct Size { int width, height; };

    void PrintTo (const Size& s, std::ostream* os)   { *os << s.width << " x " << s.height; }

    /** The editor rendered in each of its states, from a new window to the idle
        screen after "OK", saved as PNG files along the way. */
    struct EditorRender : ::testing::TestWithParam<Size>
    {
        void SetUp() override
        {
            editor.setSize (GetParam().width, GetParam().height);
            editor.setVisible (true);
        }

        juce::Image snapshot (const juce::String& state)
        {
            auto image = editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);
            savePng (image, "editor_" + state + "_" + juce::String (editor.getWidth()) + "x"
                               + juce::String (editor.getHeight()));
            return image;
        }

        juce::Rectangle<int> px (juce::Rectangle<float> design) const  { return designToPixels (design, editor.getWidth()); }
        juce::Point<int> px (juce::Point<float> design) const          { return designToPixels (design, editor.getWidth()); }

        TalentChecker& checker()   { return EditorAccess::checker (editor); }

        editor_test::PreparedProcessor audio;
        VorniqueAudioProcessorEditor editor { audio.processor };
    };

    /** The same window, at every size from the smallest to the largest. */
    struct EditorPartialRepaint : EditorRender {};
}

TEST_P (EditorRender, EachStateShowsWhatItShould)
{
    const auto padCentre = centreOf (EditorAccess::pad (editor, 4));
    const auto screenEdge = px (juce::Point<float> (398.0f, 405.0f));   // on the result picture, off its text
    const auto background = px (juce::Point<float> (30.0f, 150.0f));    // open background, no child

    // New editor: background, wait picture, no veil.
    const auto idleNew = snapshot ("1_idle_new");
    EXPECT_EQ (idleNew.getPixelAt (padCentre.x, padCentre.y).getAlpha(), 255);
    EXPECT_EQ (countColour (idleNew, idleNew.getBounds(), green), 0) << "no console";

    // Silence: the no-signal text on the naked picture, still no veil.
    audio.runBlock (0.0f);
    clickAt (editor, centreOf (EditorAccess::analyseButton (editor)));
    ASSERT_EQ (checker().state, State::noSignal);
    const auto noSignal = snapshot ("2_no_signal");

    EXPECT_EQ (noSignal.getPixelAt (padCentre.x, padCentre.y), idleNew.getPixelAt (padCentre.x, padCentre.y));
    EXPECT_EQ (noSignal.getPixelAt (background.x, background.y), idleNew.getPixelAt (background.x, background.y));
    EXPECT_GT (countDiffering (noSignal, idleNew, px (resultScreen)), 100) << "the naked picture with its text";
    EXPECT_GT (countColour (noSignal, px (resultText), juce::Colour (0xff5a4a3a)), 5) << "the no-signal text";

    // Analysing at step 3: veil over everything, four console lines, bright result screen.
    audio.runBlock (0.5f);
    clickAt (editor, centreOf (EditorAccess::analyseButton (editor)));
    ASSERT_EQ (checker().state, State::analysing);

    for (int t = 0; t < 45; ++t)
        tickChecker (checker());

    ASSERT_EQ (checker().step, 3);
    const auto analysing = snapshot ("3_analysing_step3");

    expectVeiled (analysing.getPixelAt (padCentre.x, padCentre.y), idleNew.getPixelAt (padCentre.x, padCentre.y), "pad");
    expectVeiled (analysing.getPixelAt (background.x, background.y), idleNew.getPixelAt (background.x, background.y),
                  "background");
    EXPECT_TRUE (near (analysing.getPixelAt (screenEdge.x, screenEdge.y), noSignal.getPixelAt (screenEdge.x, screenEdge.y), 3))
        << "the result screen is drawn again above the veil";
    EXPECT_GT (countColour (analysing, px (consoleRow (0)), amber), 5) << "first line in amber";
    EXPECT_EQ (countColour (analysing, px (consoleRow (0)), green), 0);

    for (int k = 1; k <= 3; ++k)
        EXPECT_GT (countColour (analysing, px (consoleRow (k)), green), 5) << "line " << k;

    for (int k = 4; k < 9; ++k)
        EXPECT_EQ (countPixels (analysing, px (consoleRow (k)), [] (juce::Colour c) { return c.getBrightness() > 0.3f; }), 0)
            << "row " << k << " is still empty";

    EXPECT_GT (countPixels (analysing, px (logo), [] (juce::Colour c) { return c.getBrightness() > 0.5f; }), 1000)
        << "the logo above the veil";
    EXPECT_EQ (countColour (analysing, px (okLabel), amber), 0) << "no OK yet";

    // Result: all eight lines, "--> Resultat :" at y 348 and "OK".
    for (int t = 45; t < editor_test::ticksToVerdict; ++t)
        tickChecker (checker());

    ASSERT_EQ (checker().state, State::result);
    const auto result = snapshot ("4_result");

    expectVeiled (result.getPixelAt (padCentre.x, padCentre.y), idleNew.getPixelAt (padCentre.x, padCentre.y), "pad");

    for (int k = 1; k < 8; ++k)
        EXPECT_GT (countColour (result, px (consoleRow (k)), green), 5) << "line " << k;

    EXPECT_GT (countColour (result, px (juce::Rectangle<float> (68.0f, 348.0f, 290.0f, 18.0f)), amber), 5) << "--> Resultat :";
    EXPECT_GT (countColour (result, px (okLabel), amber), 5) << "OK";
    EXPECT_GT (countColour (result, px (resultText), juce::Colour (0xff5a4a3a)), 5) << "the verdict";

    // "OK": back to the bare window, the verdict kept on the small screen.
    clickAt (editor, px (juce::Point<float> (375.0f, 475.0f)));
    ASSERT_EQ (checker().state, State::idle);
    const auto idleAfterOk = snapshot ("5_idle_after_ok");

    EXPECT_EQ (idleAfterOk.getPixelAt (padCentre.x, padCentre.y), idleNew.getPixelAt (padCentre.x, padCentre.y));
    EXPECT_EQ (countColour (idleAfterOk, idleAfterOk.getBounds(), green), 0) << "no console";
    EXPECT_EQ (countDiffering (idleAfterOk, idleNew, px (okLabel)), 0) << "no OK";
    EXPECT_EQ (countDiffering (idleAfterOk, idleNew, px (logo)), 0) << "no logo over the window";
    EXPECT_GT (countDiffering (idleAfterOk, idleNew, px (resultScreen)), 100) << "the verdict, not the wait picture";
    EXPECT_GT (countColour (idleAfterOk, px (resultText), juce::Colour (0xff5a4a3a)), 5) << "the kept verdict";
}

TEST_P (EditorPartialRepaint, AnyRegionShowsWhatAWholePaintShowsThere)
{
    // What JUCE repaints in each state: the meters on their own timers (alone or
    // together in one region), pads lighting up under the veil, and areas that
    // cross the console, the logo, the result screen and "OK".
    const auto bounds = [] (juce::Component& c) { return juce::RectangleList<int> (c.getBounds()); };
    const auto design = [this] (juce::Rectangle<float> r) { return juce::RectangleList<int> (px (r)); };

    juce::RectangleList<int> bothMeters (EditorAccess::needleMeter (editor).getBounds());
    bothMeters.add (EditorAccess::vuMeter (editor).getBounds());

    const std::pair<const char*, juce::RectangleList<int>> regions[]
    {
        { "needle meter",      bounds (EditorAccess::needleMeter (editor)) },
        { "bar meter",         bounds (EditorAccess::vuMeter (editor)) },
        { "both meters",       bothMeters },
        { "pad 0",             bounds (EditorAccess::pad (editor, 0)) },
        { "pad 8",             bounds (EditorAccess::pad (editor, 8)) },
        { "analyse button",    bounds (EditorAccess::analyseButton (editor)) },
        { "console row 2",     design (consoleRow (2)) },
        { "OK label",          design (okLabel) },
        { "result screen",     design (resultScreen) },
        { "logo",              design (logo) },
        { "strip across rows", design ({ 0.0f, 236.5f, 750.0f, 3.0f }) },
        { "resize corner",     juce::RectangleList<int> (editor.getLocalBounds().removeFromBottom (16).removeFromRight (16)) },
    };

    const auto checkEveryRegion = [&] (const char* state)
    {
        const auto whole = renderRegion (editor, juce::RectangleList<int> (editor.getLocalBounds()));

        for (const auto& [name, region] : regions)
            EXPECT_EQ (countChangedInside (whole, renderRegion (editor, region), region), 0) << state << ", " << name;
    };

    checkEveryRegion ("idle, new");

    audio.runBlock (0.0f);
    clickAt (editor, centreOf (EditorAccess::analyseButton (editor)));
    ASSERT_EQ (checker().state, State::noSignal);
    checkEveryRegion ("no signal");

    audio.runBlock (0.5f);
    clickAt (editor, centreOf (EditorAccess::analyseButton (editor)));
    ASSERT_EQ (checker().state, State::analysing);
    checkEveryRegion ("analysing, step 0");

    // A pad lit under the veil, as its sound plays during the analysis.
    audio.processor.triggerPad (0);
    audio.runBlock (0.5f);
    EditorAccess::tick (editor);
    ASSERT_TRUE (EditorAccess::pad (editor, 0).isLit);

    for (int t = 0; t < 45; ++t)
        tickChecker (checker());

    ASSERT_EQ (checker().step, 3);
    checkEveryRegion ("analysing, step 3");

    for (int t = 45; t < 120; ++t)
        tickChecker (checker());

    ASSERT_EQ (checker().step, 8);
    checkEveryRegion ("analysing, step 8");

    for (int t = 120; t < editor_test::ticksToVerdict; ++t)
        tickChecker (checker());

    ASSERT_EQ (checker().state, State::result);
    checkEveryRegion ("result");

    clickAt (editor, px (juce::Point<float> (375.0f, 475.0f)));
    ASSERT_EQ (checker().state, State::idle);
    checkEveryRegion ("idle, after OK");
}

TEST_P (EditorRender, LogoIsDrawnAtItsExactAreaBetweenPixels)
{
    // Over a black background the veil stays black, so the logo is all there is
    // to see at the top of the window. It must look as the picture drawn straight
    // into its area does: at 1050 pixels that area starts at (75.824, 29.4), at
    // 1500 at (108.32, 42); moved onto whole pixels, or resampled twice, its
    // edges would come out visibly different.
    EditorAccess::backgroundImage (editor) = juce::Image (juce::Image::RGB, 1500, 1000, true);
    audio.runBlock (0.5f);
    clickAt (editor, centreOf (EditorAccess::analyseButton (editor)));
    ASSERT_EQ (checker().state, State::analysing);
    const auto image = renderRegion (editor, juce::RectangleList<int> (editor.getLocalBounds()));

    int size = 0;
    const auto* data = BinaryData::getNamedResource ("logo_png", size);
    const auto logoImage = juce::ImageFileFormat::loadFrom (data, (size_t) size);
    ASSERT_TRUE (logoImage.isValid());

    juce::Image expected (juce::Image::ARGB, editor.getWidth(), editor.getHeight(), true, juce::SoftwareImageType());
    {
        juce::Graphics g (expected);
        g.fillAll (juce::Colours::black);
        g.addTransform (juce::AffineTransform::scale ((float) editor.getWidth() / 750.0f));
        g.drawImage (logoImage, logo, juce::RectanglePlacement::centred);
    }

    ASSERT_GT (countPixels (expected, px (logo), [] (juce::Colour c) { return c.getBrightness() > 0.5f; }), 1000);
    EXPECT_EQ (countChangedInside (expected, image, juce::RectangleList<int> (px (logo).expanded (3))), 0);
}

TEST_P (EditorRender, MissingBackgroundFallsBackToThePlainFill)
{
    EditorAccess::backgroundImage (editor) = juce::Image();
    const auto image = snapshot ("6_no_background");

    for (auto design : { juce::Point<float> (5.0f, 5.0f), juce::Point<float> (30.0f, 150.0f), juce::Point<float> (740.0f, 20.0f) })
    {
        const auto p = px (design);
        EXPECT_EQ (image.getPixelAt (p.x, p.y), fallbackFill) << p.toString();
    }
}

TEST (EditorResize, AResizedWindowDrawsLikeANewOneOfThatSize)
{
    // The background, the logo and the pad faces are each resampled once per
    // size; a window that has been drawn at another size must not keep them.
    // Shown mid-analysis with a lit pad, so the logo and a pressed face are drawn.
    editor_test::PreparedProcessor audio;
    const auto prepare = [&audio] (VorniqueAudioProcessorEditor& e)
    {
        EditorAccess::checker (e).startAnalysis (&audio.processor.inputPeak, &audio.processor.inputRms,
                                                 &audio.processor.hostBpm, &audio.processor.hostSampleRate);
        EditorAccess::pad (e, 0).isLit = true;
    };

    VorniqueAudioProcessorEditor resizedEditor (audio.processor);
    prepare (resizedEditor);
    renderRegion (resizedEditor, juce::RectangleList<int> (resizedEditor.getLocalBounds()));

    for (auto size : { Size { 750, 500 }, Size { 1500, 1000 }, Size { 375, 250 }, Size { 1050, 700 } })
    {
        SCOPED_TRACE (juce::String (size.width) + " x " + juce::String (size.height));
        resizedEditor.setSize (size.width, size.height);
        const auto resized = renderRegion (resizedEditor, juce::RectangleList<int> (resizedEditor.getLocalBounds()));

        VorniqueAudioProcessorEditor newEditor (audio.processor);
        prepare (newEditor);
        newEditor.setSize (size.width, size.height);
        const auto fresh = renderRegion (newEditor, juce::RectangleList<int> (newEditor.getLocalBounds()));

        EXPECT_EQ (countChangedInside (fresh, resized, juce::RectangleList<int> (fresh.getBounds())), 0);
    }
}

INSTANTIATE_TEST_SUITE_P (EditorSizes, EditorRender, ::testing::Values (Size { 1050, 700 }, Size { 1500, 1000 }));
INSTANTIATE_TEST_SUITE_P (EditorSizes, EditorPartialRepaint,
                          ::testing::Values (Size { 375, 250 }, Size { 750, 500 }, Size { 1050, 700 }, Size { 1500, 1000 }));
