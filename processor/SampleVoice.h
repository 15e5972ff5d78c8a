#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>

/** One embedded sound decoded at its file's own sample rate. Written once while
    the processor is constructed, read-only afterwards. */
struct SampleData
{
    juce::AudioBuffer<float> buffer;   // always two channels once loaded
    double sampleRate = 0.0;
    bool loaded = false;
};

/** One sound converted to the host's rate, with its play state.

    triggerPending and playing are shared with the message thread; ready is a
    flag written only by prepareToPlay and read without ordering. buffer and
    playPosition are touched only by prepareToPlay and the audio callback,
    which never run at the same time.
*/
struct SampleVoice
{
    juce::AudioBuffer<float> buffer;
    std::atomic<bool> triggerPending { false };
    std::atomic<bool> playing { false };
    int playPosition = 0;
    std::atomic<bool> ready { false };

    bool isReady() const noexcept              { return ready.load (std::memory_order_relaxed); }
    void setReady (bool isNowReady) noexcept   { ready.store (isNowReady, std::memory_order_relaxed); }
};
