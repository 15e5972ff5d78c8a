#include "VorniqueAudioProcessorEditor.h"

VorniqueAudioProcessorEditor::VorniqueAudioProcessorEditor (VorniqueAudioProcessor& p)
    : AudioProcessorEditor (&p), audioProcessor (p)
{
    setSize (1050, 700);
}

VorniqueAudioProcessorEditor::~VorniqueAudioProcessorEditor() = default;

void VorniqueAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff8b6914));
}
