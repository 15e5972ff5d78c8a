// Costs of the window: opening it, repainting it while the console runs (every
// 33 ms), and repainting the needle meter (120 times a second), also while the
// console is shown.

#include "VorniqueAudioProcessor.h"
#include "VorniqueAudioProcessorEditor.h"
#include "TalentChecker.h"
#include "NeedleVUMeter.h"

#include <BinaryData.h>
#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

struct VorniqueEditorTestAccess
{
    static TalentChecker& checker (VorniqueAudioProcessorEditor& e)       { return e.talentChecker; }
    static NeedleVUMeter& needleMeter (VorniqueAudioProcessorEditor& e)   { return *e.needleMeter; }
};

namespace
{
    void paintInto (juce::Image& image, juce::Component& component, juce::Rectangle<int> clip)
    {
        juce::Graphics g (image);
        g.reduceClipRegion (clip);
        component.paintEntireComponent (g, false);
    }

    struct OpenWindow
    {
        VorniqueAudioProcessor processor;
        std::unique_ptr<juce::AudioProcessorEditor> editor;
        juce::Image image;

        OpenWindow()
        {
            processor.setRateAndBufferSizeDetails (48000.0, 512);
            processor.prepareToPlay (48000.0, 512);
            processor.inputRms.store (0.25f);
            processor.inputPeak.store (0.5f);
            processor.hostBpm.store (120.0f);
            editor.reset (processor.createEditor());
            // A window's back buffer on Linux has no alpha channel.
            image = juce::Image (juce::Image::RGB, editor->getWidth(), editor->getHeight(), true);
            paintInto (image, *editor, editor->getLocalBounds());
        }

        VorniqueAudioProcessorEditor& vornique()   { return static_cast<VorniqueAudioProcessorEditor&> (*editor); }
    };

    void BM_EditorConstructionAndFirstPaint (benchmark::State& state)
    {
        VorniqueAudioProcessor processor;
        juce::Image image (juce::Image::RGB, 1050, 700, true);

        for (auto _ : state)
        {
            std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
            paintInto (image, *editor, editor->getLocalBounds());
            benchmark::DoNotOptimize (image.getPixelAt (10, 10));
        }
    }
    BENCHMARK (BM_EditorConstructionAndFirstPaint)->Unit (benchmark::kMillisecond);

    // The largest part of opening the window: decoding its 1500 x 1000 background.
    void BM_DecodeBackgroundImage (benchmark::State& state)
    {
        int size = 0;
        const auto* data = BinaryData::getNamedResource ("background_png", size);

        for (auto _ : state)
        {
            const auto image = juce::ImageFileFormat::loadFrom (data, (size_t) size);
            benchmark::DoNotOptimize (image.getPixelAt (10, 10));
        }
    }
    BENCHMARK (BM_DecodeBackgroundImage)->Unit (benchmark::kMillisecond);

    void BM_EditorPaintWhileAnalysing (benchmark::State& state)
    {
        OpenWindow window;
        auto& checker = VorniqueEditorTestAccess::checker (window.vornique());
        checker.startAnalysis (&window.processor.inputPeak, &window.processor.inputRms,
                               &window.processor.hostBpm, &window.processor.hostSampleRate);
        checker.step = 8;   // the fullest console

        for (auto _ : state)
        {
            paintInto (window.image, *window.editor, window.editor->getLocalBounds());
            benchmark::DoNotOptimize (window.image.getPixelAt (10, 10));
        }

        checker.reset();
    }
    BENCHMARK (BM_EditorPaintWhileAnalysing)->Unit (benchmark::kMillisecond);

    void BM_NeedleMeterRepaint (benchmark::State& state)
    {
        // A repaint of the meter's area, as JUCE does it: whatever lies beneath
        // it in the window is drawn too, since the meter is not opaque.
        OpenWindow window;
        const auto area = VorniqueEditorTestAccess::needleMeter (window.vornique()).getBounds();

        for (auto _ : state)
        {
            paintInto (window.image, *window.editor, area);
            benchmark::DoNotOptimize (window.image.getPixelAt (area.getCentreX(), area.getCentreY()));
        }
    }
    BENCHMARK (BM_NeedleMeterRepaint)->Unit (benchmark::kMicrosecond);

    void BM_NeedleMeterRepaintWhileAnalysing (benchmark::State& state)
    {
        // The same repaint behind the veil, with the fullest console: the editor's
        // paintOverChildren runs for the meter's area as well.
        OpenWindow window;
        auto& checker = VorniqueEditorTestAccess::checker (window.vornique());
        checker.startAnalysis (&window.processor.inputPeak, &window.processor.inputRms,
                               &window.processor.hostBpm, &window.processor.hostSampleRate);
        checker.step = 8;
        const auto area = VorniqueEditorTestAccess::needleMeter (window.vornique()).getBounds();

        for (auto _ : state)
        {
            paintInto (window.image, *window.editor, area);
            benchmark::DoNotOptimize (window.image.getPixelAt (area.getCentreX(), area.getCentreY()));
        }

        checker.reset();
    }
    BENCHMARK (BM_NeedleMeterRepaintWhileAnalysing)->Unit (benchmark::kMicrosecond);
}
