// The plug-in's window as a host opens it: through the format's wrapper, on
// the message thread, while the host's audio thread keeps processing.

#include "HostedPluginFixture.h"
#include "VirtualDisplay.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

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

    /** What the X display shows, every client's windows included (the
        plug-in draws into a window of its own, embedded in the host's). Null
        when there is no display. Defined at the end of this file, after X's
        header, whose macros would clash with the names used here. */
    juce::Image captureScreen();

    /** Counts the configure events (moves and resizes) of a window and of
        every window inside it, on an X connection of its own. The server
        sends each such event to every connection that asked for it at the
        same time, so an event the host's connection has handled has been
        counted here too. Defined at the end of this file, with captureScreen. */
    class ConfigureWatch
    {
    public:
        explicit ConfigureWatch (unsigned long window);
        ~ConfigureWatch();

        /** The events since the last call: after a round trip to the server,
            so that every event it has sent so far is counted. Windows created
            inside the watched one meanwhile are watched from now on. */
        int takeCount();

    private:
        void watchTree (unsigned long window);

        void* display = nullptr;
        unsigned long top = 0;
    };

    /** The nine pads in the plug-in's 750 x 500 design space, which it scales
        by its window's width / 750. Their faces are light, on dark wells. */
    const juce::Rectangle<float> padDesignBoxes[]
    {
        {  62.89f, 192.43f, 94.5f, 84.5f }, { 163.42f, 191.9f,  94.5f, 84.5f }, { 263.19f, 192.25f, 94.5f, 84.5f },
        {  62.93f, 282.87f, 94.5f, 84.5f }, { 163.5f,  282.9f,  94.5f, 84.5f }, { 263.19f, 282.64f, 94.5f, 84.5f },
        {  62.65f, 372.97f, 94.5f, 84.5f }, { 163.5f,  373.29f, 94.5f, 84.5f }, { 263.19f, 373.03f, 94.5f, 84.5f },
    };

    /** Mean brightness (0..1) of an area of the screen. */
    float meanBrightness (const juce::Image& screen, juce::Rectangle<int> area)
    {
        area = area.getIntersection (screen.getBounds());

        if (area.isEmpty())
            return 0.0f;

        double sum = 0.0;

        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                sum += screen.getPixelAt (x, y).getPerceivedBrightness();

        return (float) (sum / (double) (area.getWidth() * area.getHeight()));
    }

    /** The brightness of the middle of each pad's face where the plug-in lays
        it out at its editor's size, seen on screen. */
    std::vector<float> padFaceBrightness (const juce::Image& screen, const juce::Component& editor)
    {
        const float scale = (float) editor.getWidth() / 750.0f;
        const auto origin = editor.getScreenPosition();
        std::vector<float> result;

        for (const auto& box : padDesignBoxes)
        {
            const auto face = (box * scale).reduced (box.getWidth() * scale / 4.0f, box.getHeight() * scale / 4.0f);
            result.push_back (meanBrightness (screen, face.toNearestInt() + origin));
        }

        return result;
    }

    juce::String describe (const std::vector<float>& values)
    {
        juce::StringArray texts;

        for (const auto v : values)
            texts.add (juce::String (v, 2));

        return texts.joinIntoString (" ");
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
        pending. JUCE's XEmbedComponent, with which JUCE's LV2 host embeds the
        plug-in's window, answers that window's configure events with a
        callAsync on itself; a host that deletes the editor before such a
        message has run crashes in it (JUCE 8.0.6). That is a fault of JUCE's
        host code, seen here on a busy machine when the window closes while
        it is still being laid out, not of the plug-in. */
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

        /** Resizes the plug-in's window as a host's window does while the user
            drags its corner: the size asked for goes through the editor's
            constrainer, which asks the plug-in what it accepts, and the host's
            window then wraps the editor at its new size. */
        void resizeEditor (int width, int height)
        {
            jassert (editor != nullptr);

            if (auto* constrainer = editor->getConstrainer())
                constrainer->setBoundsForComponent (editor.get(), { width, height }, false, false, true, true);
            else
                editor->setSize (width, height);

            frame.setSize (editor->getWidth(), editor->getHeight());
        }

        void close()
        {
            if (editor == nullptr)
                return;

            // Each configure event of the plug-in's window can post such a
            // message, and handling one can bring another. So the loop runs
            // until a whole round in which no window inside the host's was
            // configured: every message posted before it has run, and it
            // posted none.
            if (auto* peer = frame.getPeer())
            {
                ConfigureWatch watch ((unsigned long) peer->getNativeHandle());
                const auto deadline = juce::Time::getMillisecondCounter() + 30000;
                int configures = 0;

                do
                {
                    runMessageLoopFor (5);
                    runPostedMessages();
                    configures = watch.takeCount();
                }
                while (configures > 0 && juce::Time::getMillisecondCounter() < deadline);

                EXPECT_EQ (configures, 0) << "the windows in the host's window were still being moved or "
                                             "resized 30 s after the host began to close the editor";
            }
            else
            {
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

TEST_P (HostedPlugin, EditorKeepsItsSizeRulesAndLayoutWhenTheHostResizes)
{
    if (! GetParam().hostResizesEditor)
        GTEST_SKIP() << "JUCE's " << GetParam().formatName << " host keeps the plug-in's window at its first size";

    auto instance = createInstance();
    ASSERT_NE (instance, nullptr);

    HostWindow window;
    auto* editor = window.open (*instance);
    ASSERT_NE (editor, nullptr);

    // Light pad faces where the plug-in's layout puts them for its window's
    // width; dark wells show where a pad is missing.
    constexpr float lightFace = 0.6f;
    std::vector<float> faces;

    const auto padsInPlace = [&]
    {
        faces = padFaceBrightness (captureScreen(), *editor);
        return std::all_of (faces.begin(), faces.end(), [] (float b) { return b > lightFace; });
    };

    const auto waitForPadsInPlace = [&]
    {
        const auto deadline = juce::Time::getMillisecondCounter() + 10000;

        while (! padsInPlace() && juce::Time::getMillisecondCounter() < deadline)
            runMessageLoopFor (20);

        return padsInPlace();
    };

    // JUCE's host passes a new size on to the plug-in only while its window is
    // on screen; without a display only the sizes the host settles on are seen.
    const bool onScreen = testRunHasDisplay();

    if (onScreen)
    {
        ASSERT_TRUE (waitForPadsInPlace()) << "at the first size, pad faces " << describe (faces);
    }

    struct SizeCase { const char* what; int width, height, expectedWidth, expectedHeight; };

    const SizeCase cases[] {
        { "above the maximum",          3000, 2000, 1500, 1000 },
        { "below the minimum",           300,  200,  375,  250 },
        { "within the limits, at 3:2",   900,  600,  900,  600 },
        { "too wide for 3:2",           1200,  700, 1050,  700 },
        { "too tall for 3:2",            900,  900,  900,  600 },
    };

    // Each row starts from the size the row before left, and must change the
    // width: the plug-in lays itself out by its width alone, so a row that
    // ended at the width it started from would find the pads in place
    // whether or not the plug-in laid itself out again.
    for (const auto& c : cases)
    {
        ASSERT_NE (editor->getWidth(), c.expectedWidth)
            << c.what << ": the row starts at the width it ends at, so it cannot show a layout that was not redone";

        window.resizeEditor (c.width, c.height);

        EXPECT_EQ (editor->getWidth(), c.expectedWidth) << c.what;
        EXPECT_EQ (editor->getHeight(), c.expectedHeight) << c.what;

        // The plug-in's window follows, laid out again for its new width.
        if (onScreen)
        {
            EXPECT_TRUE (waitForPadsInPlace()) << c.what << ": pad faces " << describe (faces);
        }
    }

    if (! onScreen)
        GTEST_SKIP() << "sizes checked; the plug-in's layout is seen only on an X display, and there is none "
                        "(Debian's xvfb provides one)";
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

//==============================================================================
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace
{
    ConfigureWatch::ConfigureWatch (unsigned long window)
        : display (XOpenDisplay (nullptr)), top (window)
    {
        if (display != nullptr)
            takeCount();
    }

    ConfigureWatch::~ConfigureWatch()
    {
        if (display != nullptr)
            XCloseDisplay (static_cast<Display*> (display));
    }

    void ConfigureWatch::watchTree (unsigned long window)
    {
        auto* d = static_cast<Display*> (display);
        XSelectInput (d, (Window) window, StructureNotifyMask);

        Window root = 0, parent = 0, *children = nullptr;
        unsigned int numChildren = 0;

        if (XQueryTree (d, (Window) window, &root, &parent, &children, &numChildren) != 0)
        {
            for (unsigned int i = 0; i < numChildren; ++i)
                watchTree (children[i]);

            if (children != nullptr)
                XFree (children);
        }
    }

    int ConfigureWatch::takeCount()
    {
        if (display == nullptr)
            return 0;

        auto* d = static_cast<Display*> (display);
        watchTree (top);
        XSync (d, False);

        int count = 0;

        while (XPending (d) > 0)
        {
            XEvent event;
            XNextEvent (d, &event);

            if (event.type == ConfigureNotify)
                ++count;
        }

        return count;
    }

    /** Reads the screen with a connection of its own. (JUCE 8's
        createSnapshotOfNativeWindow can't be used here: the image it makes
        leaves a flag uninitialised and may free a shared-memory segment it
        never had, which ends the process with an X error.) */
    juce::Image captureScreen()
    {
        auto* display = XOpenDisplay (nullptr);

        if (display == nullptr)
            return {};

        const auto root = DefaultRootWindow (display);
        XWindowAttributes attributes {};
        juce::Image result;

        if (XGetWindowAttributes (display, root, &attributes) != 0)
        {
            if (auto* screen = XGetImage (display, root, 0, 0, (unsigned int) attributes.width,
                                          (unsigned int) attributes.height, AllPlanes, ZPixmap))
            {
                // Each channel's mask, as a shift and a width in bits.
                const auto channel = [] (unsigned long mask, unsigned long pixel)
                {
                    if (mask == 0)
                        return (juce::uint8) 0;

                    int shift = 0, bits = 0;

                    while (((mask >> shift) & 1) == 0)  ++shift;
                    while (((mask >> (shift + bits)) & 1) != 0)  ++bits;

                    const auto value = (pixel & mask) >> shift;
                    return (juce::uint8) (bits >= 8 ? value >> (bits - 8) : value * 255 / ((1ul << bits) - 1));
                };

                result = juce::Image (juce::Image::RGB, screen->width, screen->height, false, juce::SoftwareImageType());
                juce::Image::BitmapData pixels (result, juce::Image::BitmapData::writeOnly);

                for (int y = 0; y < screen->height; ++y)
                {
                    for (int x = 0; x < screen->width; ++x)
                    {
                        const auto pixel = XGetPixel (screen, x, y);
                        pixels.setPixelColour (x, y, juce::Colour (channel (screen->red_mask, pixel),
                                                                   channel (screen->green_mask, pixel),
                                                                   channel (screen->blue_mask, pixel)));
                    }
                }

                XDestroyImage (screen);
            }
        }

        XCloseDisplay (display);
        return result;
    }
}
