// The plug-in's window as a host opens it: through the format's wrapper, on
// the message thread, while the host's audio thread keeps processing.

#include "HostedPluginFixture.h"
#include "VirtualDisplay.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace
{
    /** A host's audio thread: processes blocks of a test signal through the
        instance until destroyed, and counts the blocks it changed. */
    class AudioThread
    {
    public:
        static constexpr int blockSize = 512;

        explicit AudioThread (juce::AudioPluginInstance& instanceToRun)
            : instance (instanceToRun) {}

        ~AudioThread()
        {
            stop = true;
            thread.join();
        }

        int getBlocks() const noexcept          { return blocks; }
        int getChangedBlocks() const noexcept   { return changedBlocks; }

    private:
        void run()
        {
            const auto input = makeTestSignal (blockSize, 48000.0);
            juce::AudioBuffer<float> block (2, blockSize);
            juce::MidiBuffer midi;

            while (! stop)
            {
                block.makeCopyOf (input, true);
                instance.processBlock (block, midi);

                if (firstDifference (block, input) != -1)
                    ++changedBlocks;

                ++blocks;
                std::this_thread::sleep_for (std::chrono::milliseconds (2));
            }
        }

        juce::AudioPluginInstance& instance;
        std::atomic<bool> stop { false };
        std::atomic<int> blocks { 0 }, changedBlocks { 0 };
        std::thread thread { [this] { run(); } };   // last: starts once the rest exists
    };

    void runMessageLoopFor (int milliseconds)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
    }

    /** Runs the message loop until everything posted so far has been handled
        (messages run in the order they were posted). */
    void runPostedMessages()
    {
        bool reached = false;
        juce::MessageManager::callAsync ([&reached] { reached = true; });

        while (! reached)
            runMessageLoopFor (2);
    }

    /** The host's window for the plug-in: on screen when there is a display
        (the format's wrapper then embeds the plug-in's own window in it), or
        else a component that is never shown. It closes the plug-in's editor
        as hosts do, deleting it while the host's window is still on screen,
        so that the plug-in takes its window out of the host's first.

        Before deleting the editor it lets the message loop handle everything
        pending. JUCE's XEmbedComponent, with which JUCE's hosts embed the
        plug-in's window, answers that window's configure events with a
        callAsync on itself; a host that deletes the editor before such a
        message has run crashes in it. That is a fault of JUCE's host code,
        seen here on a busy machine, not of the plug-in. */
    class HostWindow
    {
    public:
        HostWindow()
        {
            frame.setSize (1050, 700);

            if (testRunHasDisplay())
            {
                frame.setVisible (true);
                frame.addToDesktop (juce::ComponentPeer::windowHasTitleBar);
            }
        }

        ~HostWindow()
        {
            close();

            if (frame.isOnDesktop())
                frame.removeFromDesktop();
        }

        juce::AudioProcessorEditor* open (juce::AudioPluginInstance& instance)
        {
            close();
            editor.reset (instance.createEditorIfNeeded());

            if (editor != nullptr)
                frame.addAndMakeVisible (*editor);

            return editor.get();
        }

        void close()
        {
            if (editor == nullptr)
                return;

            for (int i = 0; i < 2; ++i)
            {
                runMessageLoopFor (5);
                runPostedMessages();
            }

            editor.reset();
        }

    private:
        juce::Component frame;
        std::unique_ptr<juce::AudioProcessorEditor> editor;
    };
}

#define SKIP_WITHOUT_DISPLAY_IF_NEEDED() \
    if (GetParam().editorNeedsDisplay && ! testRunHasDisplay()) \
        GTEST_SKIP() << "JUCE's " << GetParam().formatName << " host needs an X display for the plug-in's " \
                        "window, and there is none (Debian's xvfb provides one)"

TEST_P (HostedPlugin, EditorOpensAtItsDefaultSize)
{
    SKIP_WITHOUT_DISPLAY_IF_NEEDED();
    auto instance = createInstance();
    ASSERT_NE (instance, nullptr);

    HostWindow window;
    auto* editor = window.open (*instance);
    ASSERT_NE (editor, nullptr);
    runMessageLoopFor (50);

    EXPECT_EQ (editor->getWidth(), 1050);
    EXPECT_EQ (editor->getHeight(), 700);

    if (GetParam().hostResizesEditor)
    {
        EXPECT_TRUE (editor->isResizable());
    }
}

TEST_P (HostedPlugin, EditorKeepsItsSizeRulesWhenTheHostResizes)
{
    if (! GetParam().hostResizesEditor)
        GTEST_SKIP() << "JUCE's " << GetParam().formatName << " host keeps the plug-in's window at its first size";

    auto instance = createInstance();
    ASSERT_NE (instance, nullptr);

    HostWindow window;
    auto* editor = window.open (*instance);
    ASSERT_NE (editor, nullptr);
    auto* constrainer = editor->getConstrainer();
    ASSERT_NE (constrainer, nullptr);

    struct SizeCase { const char* what; int width, height, expectedWidth, expectedHeight; };

    const SizeCase cases[] {
        { "above the maximum",          3000, 2000, 1500, 1000 },
        { "below the minimum",           300,  200,  375,  250 },
        { "within the limits, at 3:2",   900,  600,  900,  600 },
        { "too wide for 3:2",           1200,  700, 1050,  700 },
        { "too tall for 3:2",            900,  900,  900,  600 },
    };

    for (const auto& c : cases)
    {
        // What the host's window asks the plug-in while the user drags its corner.
        juce::Rectangle<int> bounds (c.width, c.height);
        constrainer->checkBounds (bounds, editor->getBounds(), {}, false, false, true, true);

        EXPECT_EQ (bounds.getWidth(), c.expectedWidth) << c.what;
        EXPECT_EQ (bounds.getHeight(), c.expectedHeight) << c.what;
    }
}

TEST_P (HostedPlugin, EditorOpensAndClosesFiftyTimesWhileAudioRuns)
{
    SKIP_WITHOUT_DISPLAY_IF_NEEDED();
    auto instance = createInstance();
    ASSERT_NE (instance, nullptr);
    instance->prepareToPlay (48000.0, AudioThread::blockSize);

    {
        AudioThread audio (*instance);
        HostWindow window;

        for (int i = 0; i < 50; ++i)
        {
            auto* editor = window.open (*instance);
            ASSERT_NE (editor, nullptr) << "opening " << i + 1;
            EXPECT_EQ (instance->getActiveEditor(), editor);

            // The host's message loop runs while the window is open, so the
            // editor's timers tick against the running audio.
            runMessageLoopFor (20);

            window.close();
            EXPECT_EQ (instance->getActiveEditor(), nullptr);
        }

        runMessageLoopFor (20);
        EXPECT_GT (audio.getBlocks(), 50);
        EXPECT_EQ (audio.getChangedBlocks(), 0) << "blocks in which the audio was not passed through unchanged";
    }

    instance->releaseResources();
}
