#include "EditorTestUtils.h"

#include <array>
#include <string>
#include <vector>

using EditorAccess = VorniqueEditorTestAccess;
using editor_test::clickAt;
using editor_test::centreOf;
using State = TalentChecker::State;

namespace
{
    /** Hears of every repaint that reaches a component: JUCE hands each one to a
        component's cached image before passing it on to the parent, so standing
        in for that image lets a test see repaints without a window on screen.
        The component owns it once installed. */
    struct RepaintRecorder : juce::CachedComponentImage
    {
        explicit RepaintRecorder (juce::Component& c) : component (c) {}

        void paint (juce::Graphics& g) override     { component.paintEntireComponent (g, false); }
        bool invalidateAll() override               { areas.push_back (component.getLocalBounds()); return true; }
        bool invalidate (const juce::Rectangle<int>& area) override   { areas.push_back (area); return true; }
        void releaseResources() override            {}

        juce::Component& component;
        std::vector<juce::Rectangle<int>> areas;    // in the component's own coordinates
    };

    RepaintRecorder& installRecorder (juce::Component& c)
    {
        auto* recorder = new RepaintRecorder (c);
        c.setCachedComponentImage (recorder);
        return *recorder;
    }

    /** Areas as text, for readable failures: "x y w h; x y w h". */
    std::string describe (const std::vector<juce::Rectangle<int>>& areas)
    {
        juce::StringArray texts;

        for (auto a : areas)
            texts.add (a.toString());

        return texts.joinIntoString ("; ").toStdString();
    }

    /** What one tick of the editor's timer asked to repaint. */
    struct TickRepaints
    {
        int wholeWindow = 0;                    // repaints of the whole editor
        std::vector<juce::Rectangle<int>> windowParts;   // smaller areas of the editor
        std::array<int, 9> pads {};             // repaints of each pad
    };

    struct EditorTimerRepaints : ::testing::Test
    {
        EditorTimerRepaints()
        {
            editor.setVisible (true);   // JUCE drops repaints of an invisible component
            window = &installRecorder (editor);

            for (int k = 0; k < 9; ++k)
                pads[(size_t) k] = &installRecorder (EditorAccess::pad (editor, k));
        }

        /** One tick of the editor's timer, and what it repainted. */
        TickRepaints tick()
        {
            window->areas.clear();

            for (auto* pad : pads)
                pad->areas.clear();

            EditorAccess::tick (editor);

            TickRepaints r;

            for (auto area : window->areas)
            {
                if (area == editor.getLocalBounds())
                    ++r.wholeWindow;
                else
                    r.windowParts.push_back (area);
            }

            for (size_t k = 0; k < pads.size(); ++k)
                r.pads[k] = (int) pads[k]->areas.size();

            return r;
        }

        /** Runs audio blocks until the pad's sound has ended. */
        void runUntilPadStops (int index)
        {
            for (int block = 0; block < 5000 && audio.processor.isPadPlaying (index); ++block)
                audio.runBlock (0.0f);

            ASSERT_FALSE (audio.processor.isPadPlaying (index));
        }

        static std::array<int, 9> only (int index, int count = 1)
        {
            std::array<int, 9> a {};
            a[(size_t) index] = count;
            return a;
        }

        editor_test::PreparedProcessor audio;
        VorniqueAudioProcessorEditor editor { audio.processor };
        RepaintRecorder* window = nullptr;
        std::array<RepaintRecorder*, 9> pads {};
    };
}

TEST_F (EditorTimerRepaints, APadWhenItsLightChangesAndTheWholeWindowOnlyWhileAnalysing)
{
    const std::array<int, 9> none {};
    const auto padBounds = [this] (int k) { return EditorAccess::pad (editor, k).getBounds(); };

    // Idle and silent: the ticks repaint nothing.
    audio.runBlock (0.0f);

    for (int t = 0; t < 3; ++t)
    {
        const auto r = tick();
        EXPECT_EQ (r.wholeWindow, 0);
        EXPECT_EQ (describe (r.windowParts), "");
        EXPECT_EQ (r.pads, none);
    }

    // Pad 4 starts: the next tick repaints pad 4 alone, once, and so only its area of the window.
    audio.processor.triggerPad (4);
    audio.runBlock (0.0f);
    ASSERT_TRUE (audio.processor.isPadPlaying (4));
    {
        const auto r = tick();
        EXPECT_EQ (r.pads, only (4));
        EXPECT_EQ (r.wholeWindow, 0);
        EXPECT_EQ (describe (r.windowParts), describe ({ padBounds (4) }));
    }

    // While it keeps playing its light doesn't change, and nothing is repainted.
    audio.runBlock (0.0f);
    ASSERT_TRUE (audio.processor.isPadPlaying (4));
    {
        const auto r = tick();
        EXPECT_EQ (r.pads, none);
        EXPECT_EQ (describe (r.windowParts), "");
    }

    // Its sound ends: one more repaint, of that pad alone.
    runUntilPadStops (4);
    {
        const auto r = tick();
        EXPECT_EQ (r.pads, only (4));
        EXPECT_EQ (r.wholeWindow, 0);
    }

    // Analysing: every tick repaints the whole window (the console's live values),
    // and still no pad whose light hasn't changed.
    audio.runBlock (0.5f);
    clickAt (editor, centreOf (EditorAccess::analyseButton (editor)));
    ASSERT_EQ (EditorAccess::checker (editor).state, State::analysing);

    for (int t = 0; t < 3; ++t)
    {
        const auto r = tick();
        EXPECT_EQ (r.wholeWindow, 1) << "tick " << t;
        EXPECT_EQ (r.pads, none) << "tick " << t;
    }

    // A pad that lights up during the analysis is repainted as well.
    audio.processor.triggerPad (2);
    audio.runBlock (0.5f);
    ASSERT_TRUE (audio.processor.isPadPlaying (2));
    {
        const auto r = tick();
        EXPECT_EQ (r.wholeWindow, 1);
        EXPECT_EQ (r.pads, only (2));
    }

    // The verdict: the ticks stop repainting the window; pad 2 still plays, unchanged.
    for (int t = 0; t < editor_test::ticksToVerdict; ++t)
        editor_test::tickChecker (EditorAccess::checker (editor));

    ASSERT_EQ (EditorAccess::checker (editor).state, State::result);
    ASSERT_TRUE (audio.processor.isPadPlaying (2));
    {
        const auto r = tick();
        EXPECT_EQ (r.wholeWindow, 0);
        EXPECT_EQ (describe (r.windowParts), "");
        EXPECT_EQ (r.pads, none);
    }

    // "OK", then silence: the no-signal text; the ticks repaint nothing.
    clickAt (editor, (juce::Point<float> (375.0f, 475.0f) * ((float) editor.getWidth() / 750.0f)).roundToInt());
    ASSERT_EQ (EditorAccess::checker (editor).state, State::idle);
    runUntilPadStops (2);
    EXPECT_EQ (tick().pads, only (2));
    clickAt (editor, centreOf (EditorAccess::analyseButton (editor)));
    ASSERT_EQ (EditorAccess::checker (editor).state, State::noSignal);
    {
        const auto r = tick();
        EXPECT_EQ (r.wholeWindow, 0);
        EXPECT_EQ (describe (r.windowParts), "");
        EXPECT_EQ (r.pads, none);
    }
}
