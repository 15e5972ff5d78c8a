#include "PluginHost.h"

#include <lilv/lilv.h>

#include <algorithm>
#include <cmath>
#include <cstring>

//==============================================================================
// JUCE's LV2 host, as it starts, loads every bundle in ~/.lv2, /usr/lib/lv2
// and /usr/local/lib/lv2: it hands lilv that path itself, so LV2_PATH is not
// read. A Vornique installed in one of them has the build's URI, and lilv
// keeps the one it found first, or the one with the higher version: the
// tests would host the installed plug-in, or find none in the build's
// bundle. So this host searches no directory at all: the link wraps lilv's
// lilv_world_set_option (tests/host/CMakeLists.txt), and the search path JUCE
// gives is replaced by an empty one; it loads the one bundle it is given by
// its path, as JUCE does for every bundle a test names. (The option is set
// once, as JUCE sets it: lilv keeps a copy of the path and frees only the
// last one it was given.)
extern "C" void __real_lilv_world_set_option (LilvWorld*, const char*, const LilvNode*);
extern "C" void __wrap_lilv_world_set_option (LilvWorld*, const char*, const LilvNode*);

extern "C" void __wrap_lilv_world_set_option (LilvWorld* world, const char* uri, const LilvNode* value)
{
    if (uri == nullptr || std::strcmp (uri, LILV_OPTION_LV2_PATH) != 0)
    {
        __real_lilv_world_set_option (world, uri, value);
        return;
    }

    auto* noDirectories = lilv_new_string (world, "");
    __real_lilv_world_set_option (world, uri, noDirectories);
    lilv_node_free (noDirectories);
}

namespace
{
    // The plug-in's own mapping, which VST3 hosts see: linear in dB on either
    // side of the middle, 0.5 <-> 0 dB.
    float vst3Normalised (float decibels)
    {
        if (decibels <= -100.0f)  return 0.0f;
        if (decibels <= 0.0f)     return (decibels + 100.0f) / 200.0f;
        return 0.5f + decibels / 12.0f;
    }

    // An LV2 parameter declared from -100 to +6, mapped linearly.
    float lv2Normalised (float decibels)
    {
        return (decibels + 100.0f) / 106.0f;
    }

    std::unique_ptr<juce::AudioPluginFormat> makeFormat (const juce::String& name)
    {
        if (name == "VST3")  return std::make_unique<juce::VST3PluginFormat>();
        if (name == "LV2")   return std::make_unique<juce::LV2PluginFormat>();
        return {};
    }
}

std::ostream& operator<< (std::ostream& os, const PluginFormatCase& format)
{
    return os << format.formatName;
}

const std::vector<PluginFormatCase>& builtPluginFormats()
{
    // Columns: name, bundle, host's normalised value, buses can be switched
    // off, host shows the plug-in's texts, longer blocks allowed, editor needs
    // a display, host resizes the editor.
    static const std::vector<PluginFormatCase> formats {
        { "VST3", VORNIQUE_VST3_BUNDLE, vst3Normalised, true,  true,  false, false, true  },
        { "LV2",  VORNIQUE_LV2_BUNDLE,  lv2Normalised,  false, false, true,  true,  false },
    };
    return formats;
}

//==============================================================================
PluginHost::PluginHost (const PluginFormatCase& format)
{
    auto pluginFormat = makeFormat (format.formatName);
    jassert (pluginFormat != nullptr);

    pluginFormat->findAllTypesForFile (descriptions, format.bundlePath);
    formatManager.addFormat (pluginFormat.release());
}

std::unique_ptr<juce::AudioPluginInstance> PluginHost::createInstance (double sampleRate, int blockSize,
                                                                       juce::String& errorMessage)
{
    if (descriptions.isEmpty())
    {
        errorMessage = "no plug-in found in the bundle";
        return {};
    }

    return formatManager.createPluginInstance (*descriptions.getFirst(), sampleRate, blockSize, errorMessage);
}

//==============================================================================
std::vector<juce::AudioProcessorParameter*> pluginParameters (juce::AudioPluginInstance& instance)
{
    std::vector<juce::AudioProcessorParameter*> result;

    for (auto* parameter : instance.getParameters())
        if (parameter != instance.getBypassParameter())
            result.push_back (parameter);

    return result;
}

juce::AudioBuffer<float> makeTestSignal (int numSamples, double sampleRate)
{
    juce::AudioBuffer<float> signal (2, numSamples);
    juce::Random random (0x5eed);
    const auto phaseStep = juce::MathConstants<double>::twoPi * 997.0 / sampleRate;

    for (int i = 0; i < numSamples; ++i)
    {
        signal.setSample (0, i, (float) (0.7 * std::sin (phaseStep * i)));
        signal.setSample (1, i, 0.8f * (2.0f * random.nextFloat() - 1.0f));
    }

    return signal;
}

juce::AudioBuffer<float> processInBlocks (juce::AudioPluginInstance& instance,
                                          const juce::AudioBuffer<float>& input,
                                          int blockSize)
{
    const int numChannels = input.getNumChannels();
    const int numSamples = input.getNumSamples();

    juce::AudioBuffer<float> output (numChannels, numSamples);
    juce::AudioBuffer<float> block (numChannels, blockSize);
    juce::MidiBuffer midi;

    for (int start = 0; start < numSamples; start += blockSize)
    {
        const int length = std::min (blockSize, numSamples - start);
        block.setSize (numChannels, length, false, false, true);

        for (int ch = 0; ch < numChannels; ++ch)
            block.copyFrom (ch, 0, input, ch, start, length);

        midi.clear();
        instance.processBlock (block, midi);

        for (int ch = 0; ch < numChannels; ++ch)
            output.copyFrom (ch, start, block, ch, 0, length);
    }

    return output;
}

int firstDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
        return 0;

    for (int i = 0; i < a.getNumSamples(); ++i)
        for (int ch = 0; ch < a.getNumChannels(); ++ch)
            if (std::memcmp (a.getReadPointer (ch, i), b.getReadPointer (ch, i), sizeof (float)) != 0)
                return i;

    return -1;
}

//==============================================================================
juce::AudioProcessorParameter* levelOf (juce::AudioPluginInstance& instance)
{
    const auto parameters = pluginParameters (instance);
    return parameters.size() == 1 ? parameters.front() : nullptr;
}

void runSomeBlocks (juce::AudioPluginInstance& instance)
{
    constexpr int blockSize = 256;
    instance.prepareToPlay (48000.0, blockSize);

    juce::AudioBuffer<float> block (2, blockSize);
    juce::MidiBuffer midi;

    for (int i = 0; i < 4; ++i)
    {
        block.clear();
        instance.processBlock (block, midi);
    }

    instance.releaseResources();
}

void setLevel (juce::AudioPluginInstance& instance, float normalised)
{
    if (auto* level = levelOf (instance))
    {
        level->beginChangeGesture();
        level->setValueNotifyingHost (normalised);
        level->endChangeGesture();
    }

    runSomeBlocks (instance);
}

void restoreState (juce::AudioPluginInstance& instance, const juce::MemoryBlock& state)
{
    instance.setStateInformation (state.getData(), (int) state.getSize());
    runSomeBlocks (instance);
}

//==============================================================================
namespace
{
    juce::MemoryBlock chunkOf (const juce::XmlElement& xml)
    {
        juce::MemoryBlock chunk;
        juce::AudioProcessor::copyXmlToBinary (xml, chunk);
        return chunk;
    }

    juce::MemoryBlock levelTreeChunk (const juce::String& rootTag)
    {
        juce::XmlElement root (rootTag);
        auto* parameter = root.createNewChildElement ("PARAM");
        parameter->setAttribute ("id", "level");
        parameter->setAttribute ("value", -50.0);
        return chunkOf (root);
    }
}

std::vector<std::pair<juce::String, juce::MemoryBlock>> badPluginChunks()
{
    std::vector<std::pair<juce::String, juce::MemoryBlock>> chunks;

    juce::MemoryBlock noise (1024);
    juce::Random (0x1eaf).fillBitsRandomly (noise.getData(), noise.getSize());
    chunks.emplace_back ("random bytes", noise);

    chunks.emplace_back ("a tree of another plug-in", levelTreeChunk ("OtherPluginState"));

    auto zeroLength = levelTreeChunk ("Parameters");
    std::memset (static_cast<char*> (zeroLength.getData()) + 4, 0, 4);
    chunks.emplace_back ("a chunk whose length field is 0", zeroLength);

    auto swappedMagic = levelTreeChunk ("Parameters");
    std::reverse (static_cast<char*> (swappedMagic.getData()), static_cast<char*> (swappedMagic.getData()) + 4);
    chunks.emplace_back ("a chunk with its magic reversed", swappedMagic);

    // Cut inside the level's value, so the text ends in an open attribute.
    auto cutShort = levelTreeChunk ("Parameters");
    const auto text = juce::String::fromUTF8 (static_cast<const char*> (cutShort.getData()) + 8,
                                              (int) cutShort.getSize() - 9);
    cutShort.setSize (8 + (size_t) text.indexOf ("-50") + 2);
    chunks.emplace_back ("a chunk whose XML is cut short", cutShort);

    return chunks;
}

juce::MemoryBlock withPluginChunk (const PluginFormatCase& format, const juce::MemoryBlock& hostState,
                                   const juce::MemoryBlock& pluginChunk)
{
    const juce::String formatName (format.formatName);

    if (formatName == "VST3")
    {
        // JUCE's VST3 host keeps each VST3 object's state as base64 text in its
        // own XML; the component's state is the plug-in's chunk.
        auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());

        if (xml == nullptr || xml->getChildByName ("IComponent") == nullptr)
            return {};

        auto* component = xml->getChildByName ("IComponent");
        component->deleteAllChildElements();
        component->addTextElement (pluginChunk.toBase64Encoding());
        return chunkOf (*xml);
    }

    if (formatName == "LV2")
    {
        // JUCE's LV2 host saves a Turtle document; JUCE's LV2 wrapper keeps the
        // plug-in's chunk in it as a base64 string. Find that string by what
        // it decodes to, and put the new chunk in its place.
        const auto text = hostState.toString();
        for (int start = text.indexOfChar ('"'); start >= 0; start = text.indexOfChar (start + 1, '"'))
        {
            const int end = text.indexOfChar (start + 1, '"');

            if (end < 0)
                break;

            juce::MemoryBlock decoded;

            if (decoded.fromBase64Encoding (text.substring (start + 1, end))
                && decoded.getSize() > 4 && std::memcmp (decoded.getData(), "VC2!", 4) == 0)
            {
                const auto replaced = text.substring (0, start + 1) + pluginChunk.toBase64Encoding() + text.substring (end);
                return juce::MemoryBlock (replaced.toRawUTF8(), replaced.getNumBytesAsUTF8());
            }

            start = end;
        }

        return {};
    }

    return {};
}
