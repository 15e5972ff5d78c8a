#pragma once

#include "VorniqueAudioProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

class VorniqueAudioProcessorEditor : public juce::AudioProcessorEditor
{
public:
    explicit VorniqueAudioProcessorEditor (VorniqueAudioProcessor&);
    ~VorniqueAudioProcessorEditor() override;

    void paint (juce::Graphics&) override;

private:
    VorniqueAudioProcessor& audioProcessor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VorniqueAudioProcessorEditor)
};
