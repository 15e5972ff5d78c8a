#pragma once

#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>
#include <vector>

/** The mock analysis behind the analyse button. An analysis runs 150 ticks of
    66 ms: every 15 ticks the console step advances (0 to 8), and on the last tick
    the next verdict of a shuffled deck becomes the message. Every change of the
    step or the state is announced through onStateChange. Nothing here measures
    anything: the level sources are only carried for the console to show. */
class TalentChecker : private juce::Timer
{
public:
    enum State : int
    {
        idle = 0,       ///< nothing runs; message may still hold the last verdict
        analysing = 1,  ///< the timer runs and the console fills; message is empty
        result = 2,     ///< the timer has stopped; message holds the verdict
        noSignal = 3    ///< the input was silent; message holds the no-signal text
    };

    /** Starts idle with a freshly shuffled deck. */
    TalentChecker();
    ~TalentChecker() override;

    /** Starts an analysis that shows the given measured values (owned elsewhere,
        outliving the analysis and its result). Notifies once, with state analysing,
        step 0 and an empty message, before the first tick is scheduled. */
    void startAnalysis (const std::atomic<float>* peak,
                        const std::atomic<float>* rms,
                        const std::atomic<float>* bpm,
                        const std::atomic<float>* sampleRate);

    /** Switches to noSignal with its message and notifies; nothing else changes. */
    void showNoSignal();

    /** Stops any analysis and returns to idle, clearing the step and the sources,
        then notifies. The message and the deck are kept. */
    void reset();

    /** The 81 verdict texts, in deck-index order, shared by every instance. */
    static const juce::StringArray& getVerdicts();

    /** Called after every change of step and every change of state; skipped while empty. */
    std::function<void()> onStateChange;

    State state = idle;

    /** What the result screen shows: the verdict, the no-signal text, or empty while analysing. */
    juce::String message;

    /** Console progress, 0 to 8. */
    int step = 0;

private:
    int ticks = 0;
    juce::Random random;
    std::vector<int> order;
    int nextIndex = 0;

public:
    /** The measured values the console shows; non-null only while analysing and
        in the result that follows. */
    const std::atomic<float>* peakSource = nullptr;
    const std::atomic<float>* rmsSource = nullptr;
    const std::atomic<float>* bpmSource = nullptr;
    const std::atomic<float>* sampleRateSource = nullptr;

private:
    friend struct TalentCheckerTestAccess;

    void timerCallback() override;
    void shuffleVerdicts();
    void notify();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TalentChecker)
};
