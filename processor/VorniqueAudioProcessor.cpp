#include "VorniqueAudioProcessor.h"
#include "VorniqueAudioProcessorEditor.h"
#include "SampleLoading.h"
#include "StateXmlReader.h"

#include <BinaryData.h>

#include <algorithm>
#include <cstring>
#include <cmath>
#include <functional>
#include <vector>

namespace
{
    const juce::Identifier parametersType { "Parameters" };
    constexpr const char* levelParameterId = "level";

    // The bell sits 10 dB down and bypasses the level knob, the boost and the clip.
    constexpr float bellGain = 0.31622776f;

    // Host rates outside this range leave the voices as they are: beyond it a
    // conversion would need absurd amounts of memory.
    constexpr double maxHostSampleRate = 1536000.0;

    bool isUsableHostRate (double rate) noexcept
    {
        return std::isfinite (rate) && rate > 0.0 && rate <= maxHostSampleRate;
    }

    /** JUCE reads a number's exponent into an int without a bound. An exponent
        of up to six digits (after leading zeros) is safe and already far beyond
        any float; anything longer is refused. */
    bool hasReadableExponent (const juce::String& text)
    {
        auto p = text.getCharPointer();

        while (! p.isEmpty())
        {
            const auto c = p.getAndAdvance();

            if (c != 'e' && c != 'E')
                continue;

            auto digits = p;

            if (*digits == '+' || *digits == '-')
                ++digits;

            while (*digits == '0')
                ++digits;

            int count = 0;

            while (digits.isDigit())
            {
                if (++count > 6)
                    return false;

                ++digits;
            }
        }

        return true;
    }

    /** expat refuses an attribute written twice, but an attribute and its
        "base64:" twin still become two properties of one name. */
    bool hasRepeatedProperty (const juce::ValueTree& node, std::vector<const char*>& names)
    {
        // Identifiers are pooled, so one name is always one pointer: once the
        // pointers are sorted, a repeat sits next to its twin.
        names.clear();

        for (int i = 0; i < node.getNumProperties(); ++i)
            names.push_back (node.getPropertyName (i).getCharPointer().getAddress());

        std::sort (names.begin(), names.end(), std::less<const char*>());

        if (std::adjacent_find (names.begin(), names.end()) != names.end())
            return true;

        for (const auto& child : node)
            if (hasRepeatedProperty (child, names))
                return true;

        return false;
    }

    /** What well-formed XML can still hold that the value-tree state can't take. */
    bool isRestorableStateTree (const juce::ValueTree& tree)
    {
        // JUCE keeps both copies of a repeated property: the parameter would take
        // one value and the next save write the other.
        std::vector<const char*> names;

        if (hasRepeatedProperty (tree, names))
            return false;

        static const juce::Identifier valueProperty { "value" };

        for (const auto& child : tree)
        {
            if (! child.hasProperty (valueProperty))
                continue;

            const auto& value = child.getProperty (valueProperty);

            if (value.isString() && ! hasReadableExponent (value.toString()))
                return false;

            // A NaN level would reach the gain and could not be saved again.
            if (std::isnan ((double) value))
                return false;
        }

        return true;
    }
}

//==============================================================================
VorniqueAudioProcessor::VorniqueAudioProcessor()
    : AudioProcessor (BusesProperties()
                          .withInput  ("Input",  juce::AudioChannelSet::stereo(), true)
                          .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      parameters (*this, nullptr, parametersType, createParameterLayout())
{
    loadEmbeddedSounds();
}

VorniqueAudioProcessor::~VorniqueAudioProcessor() = default;

//==============================================================================
float VorniqueAudioProcessor::levelFromNormalised (float, float, float normalised)
{
    if (normalised <= 0.0f)  return -100.0f;
    if (normalised <= 0.5f)  return -100.0f + 200.0f * normalised;
    return 12.0f * (normalised - 0.5f);
}

float VorniqueAudioProcessor::levelToNormalised (float, float, float decibels)
{
    if (decibels <= -100.0f)  return 0.0f;
    if (decibels <= 0.0f)     return (decibels + 100.0f) / 200.0f;
    return 0.5f + decibels / 12.0f;
}

juce::AudioProcessorValueTreeState::ParameterLayout VorniqueAudioProcessor::createParameterLayout()
{
    juce::NormalisableRange<float> range (-100.0f, 6.0f, levelFromNormalised, levelToNormalised);

    auto attributes = juce::AudioParameterFloatAttributes().withLabel ("dB");

    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { levelParameterId, 1 },
                                                             "Level", range, 0.0f, attributes));
    return layout;
}

//==============================================================================
const juce::String VorniqueAudioProcessor::getName() const   { return "Vornique"; }
double VorniqueAudioProcessor::getTailLengthSeconds() const  { return 0.0; }
bool VorniqueAudioProcessor::acceptsMidi() const             { return false; }
bool VorniqueAudioProcessor::producesMidi() const            { return false; }
bool VorniqueAudioProcessor::isMidiEffect() const            { return false; }
bool VorniqueAudioProcessor::hasEditor() const               { return true; }
int VorniqueAudioProcessor::getNumPrograms()                 { return 1; }
int VorniqueAudioProcessor::getCurrentProgram()              { return 0; }
void VorniqueAudioProcessor::setCurrentProgram (int)         {}
const juce::String VorniqueAudioProcessor::getProgramName (int)            { return {}; }
void VorniqueAudioProcessor::changeProgramName (int, const juce::String&)  {}

// Sounds, voices and the mix buffer stay allocated until destruction.
void VorniqueAudioProcessor::releaseResources() {}

juce::AudioProcessorEditor* VorniqueAudioProcessor::createEditor()
{
    return new VorniqueAudioProcessorEditor (*this);
}

bool VorniqueAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto stereo = juce::AudioChannelSet::stereo();

    if (layouts.getMainOutputChannelSet() != stereo)
        return false;

    const auto input = layouts.getMainInputChannelSet();
    return input == stereo || input.isDisabled();
}

//==============================================================================
void VorniqueAudioProcessor::prepareVoice (SampleVoice& voice, const SampleData& sample, double sampleRate)
{
    voice.playing.store (false);
    voice.playPosition = 0;
    voice.setReady (false);

    if (! sample.loaded)
        return;

    voice.buffer = resampleBuffer (sample.buffer, sample.sampleRate, sampleRate);
    voice.setReady (true);
}

void VorniqueAudioProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    const bool rateChanged = std::abs (sampleRate - preparedSampleRate) > 0.01;

    if ((rateChanged || ! padVoices[0].isReady()) && isUsableHostRate (sampleRate))
    {
        preparedSampleRate = sampleRate;

        for (int i = 0; i < numPads; ++i)
            prepareVoice (padVoices[(size_t) i], padSamples[(size_t) i], sampleRate);

        prepareVoice (bellVoice, bellSample, sampleRate);
    }

    mixBuffer.setSize (2, std::max (0, samplesPerBlock));
}

void VorniqueAudioProcessor::triggerPad (int index)
{
    if (! juce::isPositiveAndBelow (index, numPads))
        return;

    auto& voice = padVoices[(size_t) index];

    if (voice.isReady())
        voice.triggerPending.store (true);
}

void VorniqueAudioProcessor::triggerBell()
{
    if (bellVoice.isReady())
        bellVoice.triggerPending.store (true);
}

bool VorniqueAudioProcessor::isPadPlaying (int index) const
{
    if (! juce::isPositiveAndBelow (index, numPads))
        return false;

    return padVoices[(size_t) index].playing.load();
}

//==============================================================================
void VorniqueAudioProcessor::startPendingVoice (SampleVoice& voice) noexcept
{
    if (voice.triggerPending.exchange (false))
    {
        voice.playPosition = 0;
        voice.playing.store (true);
    }
}

void VorniqueAudioProcessor::finishVoiceBlock (SampleVoice& voice, int advance) noexcept
{
    voice.playPosition += advance;

    if (voice.playPosition >= voice.buffer.getNumSamples())
    {
        voice.playing.store (false);
        voice.playPosition = 0;
    }
}

void VorniqueAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    const int numChannels = buffer.getNumChannels();
    const int numSamples = buffer.getNumSamples();

    // With the input bus switched off, the host's output channels arrive holding
    // whatever was in memory: they carry no input, so they start silent.
    for (int ch = getTotalNumInputChannels(); ch < numChannels; ++ch)
        buffer.clear (ch, 0, numSamples);

    if (auto* hostPlayHead = getPlayHead())
        if (const auto position = hostPlayHead->getPosition())
            if (const auto bpm = position->getBpm())
                hostBpm.store ((float) *bpm);

    hostSampleRate.store ((float) getSampleRate());

    // Input measurement, before anything is added.
    float rmsSum = 0.0f;
    float peak = 0.0f;

    for (int ch = 0; ch < numChannels; ++ch)
    {
        rmsSum += buffer.getRMSLevel (ch, 0, numSamples);
        peak = std::max (peak, buffer.getMagnitude (ch, 0, numSamples));
    }

    // The buses are fixed at stereo; a buffer without channels counts as silence.
    inputRms.store (numChannels > 0 ? rmsSum / (float) numChannels : 0.0f);
    inputPeak.store (peak);

    // Only allocates when the host sends a block longer than the one prepared.
    if (mixBuffer.getNumChannels() != numChannels || mixBuffer.getNumSamples() != numSamples)
        mixBuffer.setSize (numChannels, std::max (0, numSamples), false, false, true);

    mixBuffer.clear();

    for (auto& voice : padVoices)
    {
        startPendingVoice (voice);

        if (! voice.playing.load() || ! voice.isReady())
            continue;

        const int pos = voice.playPosition;
        const int count = std::min (voice.buffer.getNumSamples() - pos, numSamples);
        const int voiceChannels = voice.buffer.getNumChannels();

        if (mixBuffer.getNumChannels() > 0 && count > 0 && voiceChannels > 0 && ! voice.buffer.hasBeenCleared())
            for (int ch = 0; ch < numChannels; ++ch)
                mixBuffer.addFrom (ch, 0, voice.buffer, std::min (ch, voiceChannels - 1), pos, count);

        finishVoiceBlock (voice, count);
    }

    static const float padBoostGain = juce::Decibels::decibelsToGain (9.0f);

    const float levelDb = parameters.getRawParameterValue (levelParameterId)->load();
    const float levelGain = juce::Decibels::decibelsToGain (levelDb);

    if (mixBuffer.getNumChannels() > 0 && ! mixBuffer.hasBeenCleared())
        mixBuffer.applyGain (levelGain * padBoostGain);

    if (numChannels > 0 && numSamples > 0 && mixBuffer.hasBeenCleared())
    {
        // No pad added anything: the clipped mix would be all zeros, its RMS 0,
        // and adding it would change nothing, so skip the three passes.
        padMixRms.store (0.0f);
    }
    else if (numChannels > 0 && numSamples > 0)
    {
        float mixRmsSum = 0.0f;

        for (int ch = 0; ch < numChannels; ++ch)
        {
            auto* samples = mixBuffer.getWritePointer (ch);

            for (int i = 0; i < numSamples; ++i)
            {
                const float x = samples[i];
                samples[i] = x < -1.0f ? -1.0f : (x > 1.0f ? 1.0f : x);
            }

            mixRmsSum += mixBuffer.getRMSLevel (ch, 0, numSamples);
        }

        padMixRms.store (mixRmsSum / (float) numChannels);

        for (int ch = 0; ch < numChannels; ++ch)
            buffer.addFrom (ch, 0, mixBuffer, ch, 0, numSamples);
    }
    else
    {
        padMixRms.store (0.0f);
    }

    // The bell goes straight to the output, after the pad mix has been measured.
    startPendingVoice (bellVoice);

    if (bellVoice.playing.load() && bellVoice.isReady())
    {
        const int pos = bellVoice.playPosition;
        const int count = std::min (bellVoice.buffer.getNumSamples() - pos, numSamples);
        const int bellChannels = bellVoice.buffer.getNumChannels();

        if (numChannels > 0 && count > 0 && bellChannels > 0 && ! bellVoice.buffer.hasBeenCleared())
            for (int ch = 0; ch < numChannels; ++ch)
                buffer.addFrom (ch, 0, bellVoice.buffer, std::min (ch, bellChannels - 1), pos, count, bellGain);

        finishVoiceBlock (bellVoice, count);
    }
}

//==============================================================================
void VorniqueAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    const auto state = parameters.copyState();

    if (const auto xml = state.createXml())
        copyXmlToBinary (*xml, destData);
}

std::unique_ptr<juce::XmlElement> VorniqueAudioProcessor::readStateChunk (const void* data, int sizeInBytes)
{
    // JUCE's binary XML chunk, read with the same checks as getXmlFromBinary;
    // the text is then parsed by expat straight from the host's bytes, so
    // JUCE's own XML reader never sees it.
    constexpr juce::uint32 magic = 0x21324356;   // "VC2!"
    constexpr int headerSize = 8;

    if (data == nullptr || sizeInBytes <= headerSize)
        return {};

    const auto* bytes = static_cast<const char*> (data);

    if (juce::ByteOrder::littleEndianInt (bytes) != magic)
        return {};

    const auto declaredLength = (int) juce::ByteOrder::littleEndianInt (bytes + 4);

    if (declaredLength <= 0)
        return {};

    // A zero byte ends the text early. The search stops one byte past the
    // longest text the reader takes: a longer text is refused unread.
    const auto* text = bytes + headerSize;
    const auto available = (size_t) juce::jmin (sizeInBytes - headerSize, declaredLength);
    const auto searched = juce::jmin (available, maxStateXmlBytes + 1);
    const auto* terminator = static_cast<const char*> (std::memchr (text, 0, searched));
    const auto textLength = terminator != nullptr ? (size_t) (terminator - text) : searched;

    return parseStateXml (text, textLength);
}

void VorniqueAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const auto xml = readStateChunk (data, sizeInBytes);

    if (xml == nullptr || ! xml->hasTagName (parameters.state.getType()))
        return;

    auto tree = juce::ValueTree::fromXml (*xml);

    if (! isRestorableStateTree (tree))
        return;

    parameters.replaceState (std::move (tree));
}

//==============================================================================
void VorniqueAudioProcessor::loadEmbeddedSounds()
{
    for (int i = 0; i < numPads; ++i)
    {
        const auto id = "sample_" + juce::String (i + 1) + "_mp3";

        for (int entry = 0; entry < BinaryData::namedResourceListSize; ++entry)
        {
            if (id == BinaryData::namedResourceList[entry])
            {
                int size = 0;

                if (const auto* data = BinaryData::getNamedResource (BinaryData::namedResourceList[entry], size);
                    data != nullptr && size > 0)
                    loadSampleFromMemory (padSamples[(size_t) i], data, size);

                break;
            }
        }
    }

    int size = 0;

    if (const auto* data = BinaryData::getNamedResource ("ringbell_mp3", size); data != nullptr && size > 0)
        loadSampleFromMemory (bellSample, data, size);
}

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new VorniqueAudioProcessor();
}
