/*
 * Drives a real editor through its user flows without showing it on screen. Clicks go through
 * clickAt, which reports the component that took them. Audio runs block by block through
 * PreparedProcessor, and the editor's timer and the TalentChecker sequencer advance only through
 * explicit tick calls, not a clock. Pad voices start only in the next audio block, and pads,
 * meters and the sequencer change only on a tick, so the tests interleave clicks, blocks and ticks
 * in a set order. The parameterised suite at the end checks the edges of the verdict's OK area at
 * several window widths.
 */
#include "ComponentTestUtils.h"
#include "EditorTestUtils.h"
#include "ProcessorTestAccess.h"

#include <limits>
#include <ostream>

using EditorAccess = VorniqueEditorTestAccess;
using ProcessorAccess = VorniqueProcessorTestAccess;
using editor_test::clickAt;
using editor_test::centreOf;
using editor_test::tickChecker;
using State = TalentChecker::State;

namespace
{
    /** A prepared processor with an open (but never shown on screen) editor. */
    struct EditorFlow : ::testing::Test
    {
        EditorFlow()
        {
            editor.setVisible (true);   // hit-testing skips invisible components
        }

        TalentChecker& checker()                     { return EditorAccess::checker (editor); }
        VorniqueAudioProcessorEditor::OverlayBlocker& overlay() { return EditorAccess::overlay (editor); }
        SoundpadButton& pad (int i)                  { return EditorAccess::pad (editor, i); }

        // Centre of the OK area: design point (375, 475) on the 750-wide design, scaled like the
        // editor, so at the default 1050 width s is 1.4 and the point is (525, 665).
        juce::Point<int> okCentre() const
        {
            const float s = (float) editor.getWidth() / 750.0f;
            return { (int) (375.0f * s), (int) (475.0f * s) };
        }

        /** Counts the sequencer's notifications while keeping the editor's handler. */
        void countNotifications()
        {
            // The editor's own handler is copied first and called after the count, so the editor
            // still reacts to each notification; calling this twice would count each notification
            // twice.
            auto handler = checker().onStateChange;
            checker().onStateChange = [this, handler]
            {
                ++notifications;
                handler();
            };
        }

        void clickAnalyse()
        {
            // Fails unless the click lands on the analyse button itself, so a visible overlay or a
            // misplaced button shows up here.
            ASSERT_EQ (clickAt (editor, centreOf (EditorAccess::analyseButton (editor))),
                       &EditorAccess::analyseButton (editor));
        }

        /** Plays a loud block, clicks analyse and ticks the sequencer to its verdict. */
        void runAnalysisToVerdict()
        {
            // A 0.5 block lifts the input RMS well above the 0.001 that the analyse click needs,
            // so the sequencer starts instead of reporting no signal.
            audio.runBlock (0.5f);
            clickAnalyse();
            ASSERT_EQ (checker().state, State::analysing);

            // ticksToVerdict ticks take the sequencer from its start to the result state.
            for (int t = 0; t < editor_test::ticksToVerdict; ++t)
                tickChecker (checker());

            ASSERT_EQ (checker().state, State::result);
        }

        // Declared before editor because members are built in declaration order and the editor is
        // constructed with audio.processor.
        editor_test::PreparedProcessor audio;
        VorniqueAudioProcessorEditor editor { audio.processor };
        // Raised only by the wrapper that countNotifications installs; it stays 0 if that was
        // never called.
        int notifications = 0;
    };

    // The raw value is in decibels (0 dB at the default), unlike getValue, which is normalised to
    // 0..1.
    float levelParameter (VorniqueAudioProcessor& p)
    {
        return p.parameters.getRawParameterValue ("level")->load();
    }
}

//==============================================================================
TEST_F (EditorFlow, PadClickPlaysItsOwnVoiceAndLightsThePadAtTheNextTick)
{
    // Earlier pads may still be sounding, so the later loops only require that unclicked pads stay
    // silent and that every lit flag mirrors isPadPlaying.
    for (int i = 0; i < 9; ++i)
    {
        ASSERT_EQ (clickAt (editor, centreOf (pad (i))), &pad (i)) << "pad " << i;
        EXPECT_FALSE (audio.processor.isPadPlaying (i)) << "the voice starts in the next block";

        // A silent block is enough: the block, not the input level, is what starts the queued
        // voice.
        audio.runBlock (0.0f);
        EXPECT_TRUE (audio.processor.isPadPlaying (i)) << "pad " << i;

        for (int j = i + 1; j < 9; ++j)
            EXPECT_FALSE (audio.processor.isPadPlaying (j)) << "pad " << j << " not clicked yet";

        EXPECT_FALSE (pad (i).isLit) << "lit only by the editor's tick";
        // Lit flags follow isPadPlaying only when the editor's timer callback runs, called here
        // directly.
        EditorAccess::tick (editor);
        EXPECT_TRUE (pad (i).isLit) << "pad " << i;

        for (int k = 0; k < 9; ++k)
            EXPECT_EQ (pad (k).isLit, audio.processor.isPadPlaying (k)) << "pad " << k;
    }

    EXPECT_FALSE (EditorAccess::analyseButton (editor).isLit);
}

TEST_F (EditorFlow, PadGoesDarkAtTheTickAfterItsSoundEnds)
{
    clickAt (editor, centreOf (pad (6)));
    audio.runBlock (0.0f);
    EditorAccess::tick (editor);
    ASSERT_TRUE (pad (6).isLit);

    int blocks = 0;

    // The 10000-block cap keeps a voice that never ends from hanging the test; the assertion after
    // the loop then fails.
    while (audio.processor.isPadPlaying (6) && blocks < 10000)
    {
        audio.runBlock (0.0f);
        ++blocks;
    }

    ASSERT_FALSE (audio.processor.isPadPlaying (6));
    EXPECT_TRUE (pad (6).isLit) << "until the next tick";
    EditorAccess::tick (editor);
    EXPECT_FALSE (pad (6).isLit);
}

TEST_F (EditorFlow, LevelKnobFollowsTheHostAndSetsTheParameter)
{
    auto& knob = EditorAccess::levelKnob (editor);
    auto* level = audio.processor.parameters.getParameter ("level");
    ASSERT_NE (level, nullptr);
    ASSERT_EQ (editor.getComponentAt (centreOf (knob)), &knob);

    // Proportion of the knob's travel, which must equal the parameter's normalised value at every
    // setting.
    const auto knobProportion = [&knob] { return knob.valueToProportionOfLength (knob.getValue()); };

    // The knob opens at the parameter's value: 0 dB, the middle of its travel.
    EXPECT_EQ (knob.getValue(), 0.0);
    EXPECT_DOUBLE_EQ (knobProportion(), 0.5);

    // Values set by the host (automation, a generic editor) move the knob.
    struct HostCase { float normalised; double decibels; };

    // The pairs fix the mapping: 0 gives -100 dB, 0.25 gives -50 dB, 0.5 gives 0 dB and 1 gives +6
    // dB. The last case restores 0.5, so the drag below starts from the middle.
    for (const auto& c : { HostCase { 0.25f, -50.0 }, HostCase { 1.0f, 6.0 },
                           HostCase { 0.0f, -100.0 }, HostCase { 0.5f, 0.0 } })
    {
        level->setValueNotifyingHost (c.normalised);
        EXPECT_NEAR (knob.getValue(), c.decibels, 1.0e-4) << "host value " << c.normalised;
        EXPECT_NEAR (knobProportion(), (double) c.normalised, 1.0e-6) << "host value " << c.normalised;
    }

    // Dragging up 25 pixels raises the parameter by a tenth of its travel.
    const auto centre = knob.getLocalBounds().getCentre().toFloat();
    // A 25-pixel upward drag moves 0.1 of the normalised range, 250 pixels for the full travel:
    // 0.5 becomes 0.6, which maps to 1.2 dB.
    ComponentTestUtils::dragMouse (knob, centre, centre.translated (0.0f, -25.0f));
    EXPECT_NEAR (level->getValue(), 0.6f, 1.0e-6f);
    EXPECT_NEAR (levelParameter (audio.processor), 1.2f, 1.0e-4f);

    // A double-click, or an alt-click, returns it to its default, 0 dB.
    const auto leftButton = juce::ModifierKeys::leftButtonModifier;
    level->setValueNotifyingHost (0.25f);
    // The parameter is first moved to -50 dB so the double-click's reset to 0 dB can be seen.
    knob.mouseDoubleClick (ComponentTestUtils::mouseEvent (knob, centre, leftButton, 2));
    EXPECT_EQ (levelParameter (audio.processor), 0.0f);
    EXPECT_EQ (level->getValue(), 0.5f);

    level->setValueNotifyingHost (0.9f);
    // The alt-click resets on the press itself; the mouseUp only closes the gesture the press
    // began.
    knob.mouseDown (ComponentTestUtils::mouseEvent (knob, centre, leftButton | juce::ModifierKeys::altModifier));
    knob.mouseUp (ComponentTestUtils::mouseEvent (knob, centre, {}));
    EXPECT_EQ (levelParameter (audio.processor), 0.0f);
}

TEST_F (EditorFlow, BarMeterShowsThePadMixAndTheNeedleTheInput)
{
    auto& bar = EditorAccess::vuMeter (editor);
    auto& needle = EditorAccess::needleMeter (editor);
    auto& processor = audio.processor;

    // Both meters update only on their own ticks, so values stored into the processor's atomics
    // show only after this call.
    const auto tickMeters = [&]
    {
        VUMeterTestAccess::tick (bar);
        NeedleVUMeterTestAccess::tick (needle);
    };

    // Loud input and no pad: the needle rises, the bar stays empty.
    processor.inputRms.store (0.5f);
    // Stored straight into the processor's atomics, with no audio block run.
    processor.padMixRms.store (0.0f);
    tickMeters();
    EXPECT_EQ (VUMeterTestAccess::displayLevel (bar), 0.0f);
    const float needleOnInput = NeedleVUMeterTestAccess::needleDb (needle);
    EXPECT_GT (needleOnInput, -60.0f);

    // A pad over silent input: the bar shows the pad mix, the needle falls back.
    processor.inputRms.store (0.0f);
    processor.padMixRms.store (0.25f);
    tickMeters();
    // The bar shows the stored pad-mix RMS as it is, 0.25, unscaled.
    EXPECT_EQ (VUMeterTestAccess::displayLevel (bar), 0.25f);
    // Only a fall from the earlier reading is required, not any particular level.
    EXPECT_LT (NeedleVUMeterTestAccess::needleDb (needle), needleOnInput);
}

TEST_F (EditorFlow, SilenceShowsTheNoSignalTextAndLeavesTheControlsUsable)
{
    // Installed before the click so that the noSignal notification is counted.
    countNotifications();
    audio.runBlock (0.0f);
    clickAnalyse();

    EXPECT_EQ (checker().state, State::noSignal);
    EXPECT_EQ (checker().message, editor_test::noSignalText);
    // One notification per click; the overlay stays hidden and unclickable, so the controls below
    // it keep their clicks.
    EXPECT_EQ (notifications, 1);
    EXPECT_FALSE (overlay().isVisible());
    EXPECT_FALSE (overlay().clickable);

    // Pads, knob and analyse button still get their clicks.
    EXPECT_EQ (editor.getComponentAt (centreOf (EditorAccess::levelKnob (editor))), &EditorAccess::levelKnob (editor));
    ASSERT_EQ (clickAt (editor, centreOf (pad (2))), &pad (2));
    audio.runBlock (0.0f);
    EXPECT_TRUE (audio.processor.isPadPlaying (2));

    // A second silent click notifies again with the same text.
    clickAnalyse();
    EXPECT_EQ (checker().state, State::noSignal);
    EXPECT_EQ (checker().message, editor_test::noSignalText);
    // Repeating the click in noSignal notifies again rather than being ignored as an unchanged
    // state.
    EXPECT_EQ (notifications, 2);
}

TEST_F (EditorFlow, InputLevelAtTheClickDecidesBetweenAnalysisAndNoSignal)
{
    struct Case { float rms; State expected; };

    const Case cases[]
    {
        { 0.0f,                                     State::noSignal },
        { 0.00099f,                                 State::noSignal },
        { 0.001f,                                   State::analysing },
        { 0.5f,                                     State::analysing },
        { std::numeric_limits<float>::quiet_NaN(),  State::analysing },
    };

    // Each case builds a fresh, unprepared processor and editor and sets inputRms directly, so no
    // state carries over; 0.001 itself and NaN start the analysis, and only the two levels below
    // 0.001 give noSignal.
    for (const auto& c : cases)
    {
        VorniqueAudioProcessor processor;
        VorniqueAudioProcessorEditor ed (processor);
        ed.setVisible (true);

        processor.inputRms.store (c.rms);
        clickAt (ed, centreOf (EditorAccess::analyseButton (ed)));
        EXPECT_EQ (EditorAccess::checker (ed).state, c.expected) << "inputRms " << c.rms;
        // The overlay shows exactly when the analysis starts.
        EXPECT_EQ (EditorAccess::overlay (ed).isVisible(), c.expected == State::analysing) << "inputRms " << c.rms;
    }
}

TEST_F (EditorFlow, AnalysisNotifiesTenTimesRingsTheBellOnceAndShowsTheVerdict)
{
    countNotifications();
    // The bell must be ready before the flow starts, or the checks on its flags below would prove
    // nothing.
    auto& bell = ProcessorAccess::bellVoice (audio.processor);
    ASSERT_TRUE (bell.isReady());

    audio.runBlock (0.5f);
    clickAnalyse();

    EXPECT_EQ (notifications, 1);
    EXPECT_EQ (checker().state, State::analysing);
    EXPECT_TRUE (checker().message.isEmpty());
    EXPECT_TRUE (overlay().isVisible());
    EXPECT_FALSE (overlay().clickable);
    // The sequencer holds pointers to the processor's live atomics, so the console reads whatever
    // the audio side last stored.
    EXPECT_EQ (checker().peakSource, &audio.processor.inputPeak);
    EXPECT_EQ (checker().rmsSource, &audio.processor.inputRms);
    EXPECT_EQ (checker().bpmSource, &audio.processor.hostBpm);
    EXPECT_EQ (checker().sampleRateSource, &audio.processor.hostSampleRate);

    // The console shows what the audio callback measured: a sine peaking at 0.5.
    const auto lines = VorniqueAudioProcessorEditor::buildConsoleLines (8, checker().peakSource, checker().rmsSource,
                                                                        checker().bpmSource, checker().sampleRateSource);
    // Worked values for a 0.5 sine: peak 20·log10(0.5) = -6.0 dB; RMS 0.5/√2 ≈ 0.354 is -9.0 dB,
    // less about 0.7, so -9.7; crest 20·log10(√2) = 3.0 dB.
    ASSERT_EQ (lines.size(), 8);
    EXPECT_EQ (lines[2], "> Peak : -6.0 dB");
    EXPECT_EQ (lines[3], "> LUFS : -9.7");
    EXPECT_EQ (lines[4], "> BPM : N/A");
    EXPECT_EQ (lines[5], "> Sample Rate : 48000 Hz");
    EXPECT_EQ (lines[6], "> Crest Factor : 3.0 dB");

    // Ticks 1 to ticksToVerdict - 1 each advance the sequencer, run a block and tick the editor,
    // stopping one tick short of the verdict.
    for (int tick = 1; tick < editor_test::ticksToVerdict; ++tick)
    {
        tickChecker (checker());
        audio.runBlock (0.5f);
        EditorAccess::tick (editor);

        ASSERT_EQ (checker().state, State::analysing) << "tick " << tick;
        // The bell counts as rung once triggerPending is set or it is playing; neither may happen
        // before the result.
        ASSERT_FALSE (bell.triggerPending.load() || bell.playing.load()) << "no bell before the verdict, tick " << tick;
        ASSERT_TRUE (overlay().isVisible());
    }

    EXPECT_EQ (notifications, 9) << "the start and eight steps";
    EXPECT_EQ (checker().step, 8);

    // This last tick gives the verdict: state result, a message taken from getVerdicts, and the
    // bell's trigger flag, which the next audio block turns into playing.
    tickChecker (checker());

    EXPECT_EQ (notifications, 10);
    EXPECT_EQ (checker().state, State::result);
    EXPECT_TRUE (TalentChecker::getVerdicts().contains (checker().message)) << checker().message;
    EXPECT_TRUE (bell.triggerPending.load()) << "the verdict rings the bell";
    EXPECT_TRUE (overlay().isVisible());
    EXPECT_TRUE (overlay().clickable);

    audio.runBlock (0.5f);
    EXPECT_TRUE (bell.playing.load());

    // The bell rings to its end; dismissing the verdict doesn't ring it again.
    for (int blocks = 0; bell.playing.load() && blocks < 10000; ++blocks)
        audio.runBlock (0.5f);

    // The bell has played to its own end within the block cap before OK is clicked, so any trigger
    // caused by the dismissal would show.
    ASSERT_FALSE (bell.playing.load());
    const auto verdict = checker().message;

    // At the verdict the overlay takes the OK click: the state returns to idle while the message
    // is kept.
    ASSERT_EQ (clickAt (editor, okCentre()), &overlay());
    EXPECT_EQ (notifications, 11);
    EXPECT_EQ (checker().state, State::idle);
    EXPECT_EQ (checker().message, verdict) << "the verdict stays on the small screen";
    EXPECT_FALSE (overlay().isVisible());
    EXPECT_FALSE (overlay().clickable);
    // No trigger is pending after the dismissal, and the next block leaves the bell silent.
    EXPECT_FALSE (bell.triggerPending.load());

    audio.runBlock (0.5f);
    EXPECT_FALSE (bell.playing.load());

    // The controls are reachable again.
    ASSERT_EQ (clickAt (editor, centreOf (pad (4))), &pad (4));
    audio.runBlock (0.5f);
    EXPECT_TRUE (audio.processor.isPadPlaying (4));
}

TEST_F (EditorFlow, ClicksDuringTheAnalysisAndOnTheVerdictReachNoControl)
{
    audio.runBlock (0.5f);
    clickAnalyse();

    auto& knob = EditorAccess::levelKnob (editor);
    const float levelBefore = levelParameter (audio.processor);
    const auto rightButton = juce::ModifierKeys::rightButtonModifier;

    // Run both during the analysis and at the verdict: every control's centre, with either button,
    // must hit the overlay, and after a block no pad plays and the level is unchanged.
    auto expectEverythingBlocked = [&]
    {
        for (int i = 0; i < 9; ++i)
        {
            EXPECT_EQ (clickAt (editor, centreOf (pad (i))), &overlay()) << "pad " << i;
            EXPECT_EQ (clickAt (editor, centreOf (pad (i)), rightButton), &overlay()) << "pad " << i;
        }

        EXPECT_EQ (clickAt (editor, centreOf (knob)), &overlay());
        EXPECT_EQ (clickAt (editor, centreOf (EditorAccess::vuMeter (editor))), &overlay());
        EXPECT_EQ (clickAt (editor, centreOf (EditorAccess::needleMeter (editor))), &overlay());
        EXPECT_EQ (clickAt (editor, centreOf (EditorAccess::analyseButton (editor))), &overlay());

        // JUCE's resize corner stays above the overlay.
        auto* corner = editor.getComponentAt (juce::Point<int> (editor.getWidth() - 2, editor.getHeight() - 2));
        EXPECT_NE (dynamic_cast<juce::ResizableCornerComponent*> (corner), nullptr);

        audio.runBlock (0.5f);

        for (int i = 0; i < 9; ++i)
            EXPECT_FALSE (audio.processor.isPadPlaying (i)) << "pad " << i;

        EXPECT_EQ (levelParameter (audio.processor), levelBefore);
    };

    // 40 ticks leave the sequencer mid-analysis; the later loop resumes from 40, so the verdict
    // still arrives after ticksToVerdict ticks in all.
    for (int t = 0; t < 40; ++t)
        tickChecker (checker());

    // Recorded to show that the OK click neither restarts nor advances the steps.
    const int stepBefore = checker().step;
    expectEverythingBlocked();

    // "OK" is not clickable before the verdict, and the analysis isn't restarted.
    clickAt (editor, okCentre());
    EXPECT_EQ (checker().state, State::analysing);
    EXPECT_EQ (checker().step, stepBefore);

    for (int t = 40; t < editor_test::ticksToVerdict; ++t)
        tickChecker (checker());

    ASSERT_EQ (checker().state, State::result);
    expectEverythingBlocked();
    EXPECT_EQ (checker().state, State::result);
}

TEST_F (EditorFlow, MouseUpAloneInTheOkAreaDoesNothing)
{
    runAnalysisToVerdict();

    // Only a release is sent, with no press on the overlay before it, and the verdict must stay.
    const auto where = okCentre().toFloat();
    const auto now = juce::Time::getCurrentTime();
    overlay().mouseUp (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), where, {},
                                         juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                                         &overlay(), &overlay(), now, where, now, 1, false));
    EXPECT_EQ (checker().state, State::result);
}

TEST_F (EditorFlow, AnalyseClickAfterOkClearsTheKeptVerdictAndStartsAgain)
{
    runAnalysisToVerdict();
    // OK returns to idle but keeps the verdict text, which the new analysis must clear.
    clickAt (editor, okCentre());
    ASSERT_EQ (checker().state, State::idle);
    ASSERT_FALSE (checker().message.isEmpty());

    audio.runBlock (0.5f);
    clickAnalyse();

    // A restart resets step to 0 and empties the message, as on the first run.
    EXPECT_EQ (checker().state, State::analysing);
    EXPECT_TRUE (checker().message.isEmpty());
    EXPECT_EQ (checker().step, 0);
    EXPECT_TRUE (overlay().isVisible());
}

//==============================================================================
namespace
{
    // One window size and the OK area's edge pixels at that size, inclusive; at 1100 wide the
    // scale is 1.4667, so left 476.67 and width 146.67 truncate to 476 and 146, and the last pixel
    // inside is 476 + 146 - 1 = 621.
    struct OkAreaCase
    {
        int width, height;
        int left, top, right, bottom;   // last pixels inside
    };

    // Names a failing case by its window size.
    void PrintTo (const OkAreaCase& c, std::ostream* os)   { *os << c.width << " x " << c.height; }

    // Design area (325, 460, 100, 30) scaled by width / 750, each product truncated.
    const OkAreaCase okAreaCases[]
    {
        {  375,  250, 162, 230, 211, 244 },   // 162.5 truncates to 162
        {  750,  500, 325, 460, 424, 489 },
        { 1050,  700, 455, 644, 594, 685 },
        { 1500, 1000, 650, 920, 849, 979 },
        { 1100,  733, 476, 674, 621, 717 },   // 476.67, 674.67, 146.67: rounding would move every edge
    };

    // Reuses the EditorFlow fixture, with its editor and helpers, and adds the OK-area case as its
    // parameter.
    struct EditorOkArea : EditorFlow, ::testing::WithParamInterface<OkAreaCase> {};
}

TEST_P (EditorOkArea, MouseDownWithAnyButtonInsideDismissesAndOutsideDoesNot)
{
    const auto& c = GetParam();
    // okCentre reads the editor's width, so after this resize it gives the OK centre for the new
    // size.
    editor.setSize (c.width, c.height);

    struct Probe { int x, y; bool dismisses; juce::ModifierKeys mods; };

    const auto left = juce::ModifierKeys::leftButtonModifier;
    const auto right = juce::ModifierKeys::rightButtonModifier;
    const auto middle = juce::ModifierKeys::middleButtonModifier;

    // The four inside corners, each pressed with some button (left, right and middle all dismiss),
    // then one pixel past each edge.
    const Probe probes[]
    {
        { c.left,      c.top,        true,  left },
        { c.right,     c.bottom,     true,  right },
        { c.left,      c.bottom,     true,  middle },
        { c.right,     c.top,        true,  left },
        { c.right + 1, c.top,        false, left },
        { c.left,      c.bottom + 1, false, left },
        { c.left - 1,  c.top,        false, left },
        { c.left,      c.top - 1,    false, right },
    };

    for (const auto& p : probes)
    {
        // Each probe runs its own analysis, since a dismissing probe leaves the sequencer idle.
        runAnalysisToVerdict();
        const auto verdict = checker().message;

        // The overlay covers the whole window, so even the outside probes hit it; only the
        // position decides whether the click dismisses.
        ASSERT_EQ (clickAt (editor, { p.x, p.y }, p.mods), &overlay());
        EXPECT_EQ (checker().state, p.dismisses ? State::idle : State::result) << "at " << p.x << ", " << p.y;
        // The verdict text is kept whether or not the click dismissed.
        EXPECT_EQ (checker().message, verdict);

        // A probe that did not dismiss leaves the result showing, so OK is clicked to reach idle
        // before the next probe.
        if (checker().state == State::result)
            clickAt (editor, okCentre());

        ASSERT_EQ (checker().state, State::idle);
    }
}

INSTANTIATE_TEST_SUITE_P (EditorWidths, EditorOkArea, ::testing::ValuesIn (okAreaCases));
