#pragma once

#include "SampleVoice.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>

/** The plug-in's processor: a stereo pass-through that measures every block and
    mixes in nine pad sounds and a bell that the editor triggers. */
class VorniqueAudioProcessor : public juce::AudioProcessor
{
public:
    static constexpr int numPads = 9;

    VorniqueAudioProcessor();
    ~VorniqueAudioProcessor() override;

    //==============================================================================
    const juce::String getName() const override;

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using AudioProcessor::processBlock;   // the double-precision one keeps JUCE's default

    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    //==============================================================================
    /** Asks pad index (0 to 8) to start from its first sample at the next block.
        Does nothing for an index out of range or a pad whose sound isn't ready. */
    void triggerPad (int index);

    /** Asks the bell to start at the next block, if its sound is ready. */
    void triggerBell();

    /** True while pad index (0 to 8) is sounding. */
    bool isPadPlaying (int index) const;

    /** The level parameter's dB <-> normalised mappings: linear in dB on either
        side of the midpoint, 0.5 <-> 0 dB. */
    static float levelFromNormalised (float start, float end, float normalised);
    static float levelToNormalised (float start, float end, float decibels);

    //==============================================================================
    // Measured by the audio callback every block, read by the editor at any time.
    std::atomic<float> padMixRms { 0.0f };
    std::atomic<float> inputRms { 0.0f };
    std::atomic<float> hostBpm { 0.0f };
    std::atomic<float> inputPeak { 0.0f };
    std::atomic<float> hostSampleRate { 44100.0f };

    juce::AudioProcessorValueTreeState parameters;

private:
    friend struct VorniqueProcessorTestAccess;

    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();
    void loadEmbeddedSounds();
    static std::unique_ptr<juce::XmlElement> readStateChunk (const void* data, int sizeInBytes);
    static void prepareVoice (SampleVoice& voice, const SampleData& sample, double sampleRate);
    static void startPendingVoice (SampleVoice& voice) noexcept;
    static void finishVoiceBlock (SampleVoice& voice, int advance) noexcept;

    std::array<SampleData, numPads> padSamples;
    std::array<SampleVoice, numPads> padVoices;
    SampleData bellSample;
    SampleVoice bellVoice;
    double preparedSampleRate = 44100.0;
    juce::AudioBuffer<float> mixBuffer;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VorniqueAudioProcessor)
};
