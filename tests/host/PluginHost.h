#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <ostream>
#include <utility>
#include <vector>

/** One plug-in format under test: where its built bundle is, and what the
    format itself shows a host (which differs between formats, whatever the
    plug-in does). */
struct PluginFormatCase
{
    const char* formatName;   // as JUCE names the format: "VST3", "LV2"
    const char* bundlePath;

    /** The host's normalised value (0..1) for a level in dB. VST3 carries the
        plug-in's own mapping (0 dB in the middle); an LV2 control port carries
        the dB value itself (JUCE declares it as an LV2 parameter, -100 to +6),
        which JUCE's LV2 host maps linearly between its minimum and maximum. */
    float (*hostNormalisedForDecibels) (float decibels);

    /** Whether the format lets a host switch a bus off. JUCE's VST3 wrapper
        accepts it for any bus: the plug-in gets the layout when it supports
        it, and otherwise plays silence into a switched-off input or drops a
        switched-off output. JUCE's LV2 wrapper declares every audio port as
        required. */
    bool busesCanBeSwitchedOff;

    /** Whether the host shows the plug-in's own parameter texts (its unit and
        its value texts). JUCE's LV2 host makes its own: no unit, and the plain
        number for a value. */
    bool hostShowsPluginTexts;

    /** Whether the format's wrapper takes a block longer than the host
        prepared. VST3 makes the prepared maxSamplesPerBlock a hard limit, and
        JUCE's VST3 wrapper sizes its channel buffers to it; JUCE's LV2 wrapper
        grows its buffer for such a block, so the plug-in sees it. */
    bool longerBlocksAllowed;

    /** Whether the format needs an X display to create the editor: JUCE's
        LV2 host embeds the plug-in's window in an X window of its own, while
        its VST3 host attaches the window only once it is on screen. */
    bool editorNeedsDisplay;

    /** Whether the host lets the user resize the plug-in's window, asking the
        plug-in to bring each size into its rules (VST3's checkSizeConstraint).
        JUCE's LV2 host keeps the window at its first size: JUCE's LV2 wrapper
        lists ui:noUserResize among every UI's extension data, which JUCE's
        LV2 host reads as a window of fixed size. */
    bool hostResizesEditor;
};

std::ostream& operator<< (std::ostream&, const PluginFormatCase&);

/** The two formats the build produces, with their bundles in the build tree. */
const std::vector<PluginFormatCase>& builtPluginFormats();

/** A host with one plug-in format, as a DAW scans and opens plug-ins: the
    bundle is scanned once, and instances are created on the message thread. */
class PluginHost
{
public:
    explicit PluginHost (const PluginFormatCase&);

    /** The descriptions found in the bundle (one is expected). */
    const juce::OwnedArray<juce::PluginDescription>& getDescriptions() const noexcept   { return descriptions; }

    /** A new instance of the bundle's first plug-in, or null with the format's
        error in errorMessage. */
    std::unique_ptr<juce::AudioPluginInstance> createInstance (double sampleRate, int blockSize,
                                                               juce::String& errorMessage);

private:
    juce::AudioPluginFormatManager formatManager;
    juce::OwnedArray<juce::PluginDescription> descriptions;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginHost)
};

/** The parameters a host shows for the plug-in, without the bypass switch
    that a format's wrapper may add on its own. */
std::vector<juce::AudioProcessorParameter*> pluginParameters (juce::AudioPluginInstance&);

/** Two channels of a deterministic test signal (a sine on the left, noise on
    the right, both well inside full scale), different in every sample. */
juce::AudioBuffer<float> makeTestSignal (int numSamples, double sampleRate);

/** Runs the whole of input through the instance in blocks of blockSize (the
    last one shorter), as a host does, and returns the output. */
juce::AudioBuffer<float> processInBlocks (juce::AudioPluginInstance&,
                                          const juce::AudioBuffer<float>& input,
                                          int blockSize);

/** Index of the first sample at which the two buffers differ in any channel
    (bit for bit), or -1 when they are identical; a different shape counts as
    a difference at 0. */
int firstDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b);

/** The plug-in's level parameter as the host shows it, or null when the host
    doesn't show exactly one parameter. */
juce::AudioProcessorParameter* levelOf (juce::AudioPluginInstance&);

/** Prepares the instance and runs a few blocks of silence through it:
    formats deliver parameter changes to the plug-in, and report its changes
    back, while the host processes. */
void runSomeBlocks (juce::AudioPluginInstance&);

/** Sets the level as a host's automation or generic editor does (a
    normalised value, announced to the host), then processes a few blocks. */
void setLevel (juce::AudioPluginInstance&, float normalised);

/** Hands a saved host state to the instance, as a host opening a project
    does, then processes a few blocks. */
void restoreState (juce::AudioPluginInstance&, const juce::MemoryBlock& state);

/** Chunks that the plug-in must ignore when a host hands them over: damaged
    data, or data that isn't its own. Each would set the level to -50 dB if
    the plug-in took it. */
std::vector<std::pair<juce::String, juce::MemoryBlock>> badPluginChunks();

/** A host state saved by the format, with the plug-in's own chunk inside it
    replaced, so that the format's wrapper hands that chunk to the plug-in. */
juce::MemoryBlock withPluginChunk (const PluginFormatCase&, const juce::MemoryBlock& hostState,
                                   const juce::MemoryBlock& pluginChunk);
