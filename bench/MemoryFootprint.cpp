// Peak resident memory of one plug-in instance with its window open, as a host
// would have it: processor constructed and prepared, editor created and painted,
// a few seconds of audio processed.

#include "VorniqueAudioProcessor.h"

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <sys/resource.h>

#include <cstdio>

namespace
{
    double peakResidentMegabytes()
    {
        rusage usage {};
        getrusage (RUSAGE_SELF, &usage);
        return (double) usage.ru_maxrss / 1024.0;   // kilobytes on Linux
    }
}

int main()
{
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    const double atStart = peakResidentMegabytes();

    {
        VorniqueAudioProcessor processor;
        processor.setRateAndBufferSizeDetails (44100.0, 512);
        processor.prepareToPlay (44100.0, 512);

        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
        juce::Image image (juce::Image::ARGB, editor->getWidth(), editor->getHeight(), true);
        {
            juce::Graphics g (image);
            editor->paintEntireComponent (g, false);
        }

        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        for (int pad = 0; pad < VorniqueAudioProcessor::numPads; ++pad)
            processor.triggerPad (pad);
        processor.triggerBell();

        for (int block = 0; block < 44100 * 4 / 512; ++block)
        {
            buffer.clear();
            processor.processBlock (buffer, midi);
        }

        std::printf ("peak resident size, one instance with its editor open: %.1f MB (goal <= 64 MB; "
                     "process baseline before the instance: %.1f MB)\n",
                     peakResidentMegabytes(), atStart);
    }

    return 0;
}
