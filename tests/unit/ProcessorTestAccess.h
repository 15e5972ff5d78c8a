#pragma once

#include "VorniqueAudioProcessor.h"

#include <cstdint>
#include <string>
#include <vector>

/** Reaches the processor's voices and buffers so tests can fill voices
    directly and inspect what prepareToPlay and the audio callback did. */
struct VorniqueProcessorTestAccess
{
    static SampleVoice& padVoice (VorniqueAudioProcessor& p, int i)        { return p.padVoices[(size_t) i]; }
    static SampleData& padSample (VorniqueAudioProcessor& p, int i)        { return p.padSamples[(size_t) i]; }
    static SampleVoice& bellVoice (VorniqueAudioProcessor& p)              { return p.bellVoice; }
    static SampleData& bellSample (VorniqueAudioProcessor& p)              { return p.bellSample; }
    static double preparedSampleRate (const VorniqueAudioProcessor& p)     { return p.preparedSampleRate; }
    static juce::AudioBuffer<float>& mixBuffer (VorniqueAudioProcessor& p) { return p.mixBuffer; }

    /** Makes a voice ready with the given per-channel samples, as prepareToPlay would. */
    static void loadVoice (SampleVoice& voice, const std::vector<std::vector<float>>& channels)
    {
        const int length = channels.empty() ? 0 : (int) channels.front().size();
        voice.buffer.setSize ((int) channels.size(), length);

        for (size_t ch = 0; ch < channels.size(); ++ch)
            for (int i = 0; i < length; ++i)
                voice.buffer.setSample ((int) ch, i, channels[ch][(size_t) i]);

        voice.playPosition = 0;
        voice.playing.store (false);
        voice.setReady (true);
    }

    /** Loads every voice with silence of the given length, so none holds an embedded sound. */
    static void silenceAllVoices (VorniqueAudioProcessor& p, int length)
    {
        const std::vector<std::vector<float>> silent (2, std::vector<float> ((size_t) length, 0.0f));

        for (auto& v : p.padVoices)
            loadVoice (v, silent);

        loadVoice (p.bellVoice, silent);
    }
};

/** A state chunk as getStateInformation writes one: "VC2!", the length field, the
    text and a zero byte. */
inline std::vector<uint8_t> chunkFor (const std::string& text, int lengthField)
{
    std::vector<uint8_t> bytes { 0x56, 0x43, 0x32, 0x21 };
    for (int i = 0; i < 4; ++i)
        bytes.push_back ((uint8_t) (((uint32_t) lengthField >> (8 * i)) & 0xff));
    bytes.insert (bytes.end(), text.begin(), text.end());
    bytes.push_back (0);
    return bytes;
}

inline std::vector<uint8_t> chunkFor (const std::string& text)  { return chunkFor (text, (int) text.size()); }

/** What a state text is padded out with: extra attributes on the root element or
    on the level's element, or further parameter elements after the level's. */
enum class StatePadding { rootAttributes, levelAttributes, siblings };

/** State text as the plug-in writes it, with the level's value and `count` extras
    of one kind. The extras are numbered, so no name repeats, and each is as long
    as the others. */
inline std::string paddedStateText (StatePadding padding, int count, const std::string& value = "3.0")
{
    const auto numbered = [] (int i)
    {
        const auto digits = std::to_string (i);
        return std::string (digits.size() < 7 ? 7 - digits.size() : 0, '0') + digits;
    };

    const auto extras = [&] (StatePadding kind, const char* before, const char* after)
    {
        std::string text;

        if (padding == kind)
            for (int i = 0; i < count; ++i)
                text += before + numbered (i) + after;

        return text;
    };

    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <Parameters"
           + extras (StatePadding::rootAttributes, " a", "=\"0\"")
           + "><PARAM id=\"level\" value=\"" + value + "\""
           + extras (StatePadding::levelAttributes, " a", "=\"0\"")
           + "/>"
           + extras (StatePadding::siblings, "<PARAM id=\"p", "\" value=\"0.0\"/>")
           + "</Parameters>";
}

/** paddedStateText with as many extras as fit in `length` bytes, followed by
    spaces after the root element to make it exactly that long. */
inline std::string paddedStateTextOfLength (StatePadding padding, size_t length, const std::string& value = "3.0")
{
    const auto bare = paddedStateText (padding, 0, value).size();
    const auto perExtra = paddedStateText (padding, 1, value).size() - bare;
    auto text = paddedStateText (padding, length > bare ? (int) ((length - bare) / perExtra) : 0, value);
    text.append (length > text.size() ? length - text.size() : 0, ' ');
    return text;
}
