#pragma once

#include "VorniqueAudioProcessor.h"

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
