/*
 * Checks the audio processor from outside and, through the test access struct, from inside: the
 * static level mapping in both directions, the single level parameter built on it, the accepted
 * bus layouts, the fixed answers and starting state of a new instance, and that reset and
 * releaseResources keep measured values and prepared voices. Each test builds its own processor.
 */
#include "ProcessorTestAccess.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using Access = VorniqueProcessorTestAccess;

namespace
{
    // Both mapping functions are given NaN to show that NaN comes back out instead of being
    // clamped to an end of the range.
    constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();

    juce::RangedAudioParameter& levelParameter (VorniqueAudioProcessor& p)
    {
        auto* param = p.parameters.getParameter ("level");
        EXPECT_NE (param, nullptr);
        return *param;
    }
}

//==============================================================================
struct MappingCase { float input; float expected; };

TEST (LevelMapping, FromNormalisedTable)
{
    const MappingCase cases[] = {
        { 0.0f, -100.0f }, { 0.25f, -50.0f }, { 0.5f, 0.0f }, { 0.75f, 3.0f }, { 1.0f, 6.0f },
        { -0.001f, -100.0f }, { -5.0f, -100.0f }, { 2.0f, 18.0f }, { 0.1f, -80.0f },
    };

    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (VorniqueAudioProcessor::levelFromNormalised (-100.0f, 6.0f, c.input), c.expected) << c.input;

    EXPECT_TRUE (std::isnan (VorniqueAudioProcessor::levelFromNormalised (-100.0f, 6.0f, notANumber)));
}

// The inverse keeps the same asymmetry: -6 dB gives (−6 + 100) / 200 = 0.47, anything under -100
// dB stops at 0, and 12 dB goes past the end to 0.5 + 12 / 12 = 1.5.
TEST (LevelMapping, ToNormalisedTable)
{
    const MappingCase cases[] = {
        { -100.0f, 0.0f }, { -50.0f, 0.25f }, { 0.0f, 0.5f }, { 3.0f, 0.75f }, { 6.0f, 1.0f },
        { -100.5f, 0.0f }, { -1000.0f, 0.0f }, { 12.0f, 1.5f }, { -6.0f, 0.47f },
    };

    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (VorniqueAudioProcessor::levelToNormalised (-100.0f, 6.0f, c.input), c.expected) << c.input;

    EXPECT_TRUE (std::isnan (VorniqueAudioProcessor::levelToNormalised (-100.0f, 6.0f, notANumber)));
}

// Uses exact equality, not a float tolerance, at the two ends and at the point where the two lines
// meet.
TEST (LevelMapping, RoundTripsExactlyAtTheEndsAndMiddle)
{
    for (float v : { 0.0f, 0.5f, 1.0f })
    {
        const auto db = VorniqueAudioProcessor::levelFromNormalised (-100.0f, 6.0f, v);
        EXPECT_EQ (VorniqueAudioProcessor::levelToNormalised (-100.0f, 6.0f, db), v);
    }
}

// Unlike the bare static functions, the parameter's conversions clamp at both ends, so 2.0 gives 6
// dB rather than 18, and 12 dB gives 1 rather than 1.5.
TEST (LevelParameter, ClampsThroughTheParameter)
{
    VorniqueAudioProcessor p;
    auto& level = levelParameter (p);

    EXPECT_FLOAT_EQ (level.convertFrom0to1 (2.0f), 6.0f);
    EXPECT_FLOAT_EQ (level.convertTo0to1 (12.0f), 1.0f);
    EXPECT_FLOAT_EQ (level.convertFrom0to1 (-1.0f), -100.0f);
}

// The default normalised value 0.5 reads as 0 dB in raw units, and 0.75 set through the host path
// reads back as 3 dB, the same point as in the mapping table.
TEST (LevelParameter, Attributes)
{
    VorniqueAudioProcessor p;
    auto& level = levelParameter (p);

    ASSERT_EQ (p.getParameters().size(), 1);
    EXPECT_EQ (p.getParameters()[0], &level);
    EXPECT_EQ (level.getParameterID(), "level");
    EXPECT_EQ (level.getVersionHint(), 1);
    EXPECT_EQ (level.getName (100), "Level");
    EXPECT_EQ (level.getLabel(), "dB");
    EXPECT_FLOAT_EQ (level.getDefaultValue(), 0.5f);
    EXPECT_FLOAT_EQ (level.getNormalisableRange().start, -100.0f);
    EXPECT_FLOAT_EQ (level.getNormalisableRange().end, 6.0f);
    EXPECT_TRUE (level.isAutomatable());
    EXPECT_FALSE (level.isMetaParameter());
    EXPECT_EQ (p.parameters.getRawParameterValue ("level")->load(), 0.0f);
    EXPECT_EQ (p.parameters.state.getType().toString(), "Parameters");

    level.setValueNotifyingHost (0.75f);
    EXPECT_FLOAT_EQ (p.parameters.getRawParameterValue ("level")->load(), 3.0f);
}

//==============================================================================
struct LayoutCase
{
    const char* name;
    std::optional<juce::AudioChannelSet> input;   // nullopt: no input bus at all
    std::optional<juce::AudioChannelSet> output;
    bool accepted;
};

// The output must be stereo and the input stereo, disabled or absent. Two discrete channels are
// refused even though they are two channels, so the channel set itself is compared, not the count.
TEST (BusLayout, Table)
{
    using Set = juce::AudioChannelSet;
    const auto twoDiscrete = Set::discreteChannels (2);

    const LayoutCase cases[] = {
        { "stereo in, stereo out",        Set::stereo(),   Set::stereo(),   true },
        { "disabled in, stereo out",      Set::disabled(), Set::stereo(),   true },
        { "no input bus, stereo out",     std::nullopt,    Set::stereo(),   true },
        { "mono in, stereo out",          Set::mono(),     Set::stereo(),   false },
        { "5.1 in, stereo out",           Set::create5point1(), Set::stereo(), false },
        { "stereo in, mono out",          Set::stereo(),   Set::mono(),     false },
        { "stereo in, no output bus",     Set::stereo(),   std::nullopt,    false },
        { "stereo in, disabled out",      Set::stereo(),   Set::disabled(), false },
        { "two discrete in, stereo out",  twoDiscrete,     Set::stereo(),   false },
        { "stereo in, two discrete out",  Set::stereo(),   twoDiscrete,     false },
    };

    VorniqueAudioProcessor p;

    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        if (c.input)  layout.inputBuses.add (*c.input);
        if (c.output) layout.outputBuses.add (*c.output);

        EXPECT_EQ (p.isBusesLayoutSupported (layout), c.accepted) << c.name;
    }
}

// Before prepareToPlay the sample rates read 44100, the mix buffer has no channels and no voice is
// ready. setCurrentProgram is ignored, and the program name comes back empty.
TEST (Processor, FixedAnswersAndNewInstance)
{
    VorniqueAudioProcessor p;

    EXPECT_EQ (p.getName(), "Vornique");
    EXPECT_EQ (p.getTailLengthSeconds(), 0.0);
    EXPECT_FALSE (p.acceptsMidi());
    EXPECT_FALSE (p.producesMidi());
    EXPECT_FALSE (p.isMidiEffect());
    EXPECT_TRUE (p.hasEditor());
    EXPECT_EQ (p.getNumPrograms(), 1);
    p.setCurrentProgram (3);
    EXPECT_EQ (p.getCurrentProgram(), 0);
    EXPECT_EQ (p.getProgramName (5), juce::String());

    EXPECT_EQ (p.getTotalNumInputChannels(), 2);
    EXPECT_EQ (p.getTotalNumOutputChannels(), 2);
    EXPECT_EQ (p.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (p.getBus (false, 0)->getName(), "Output");

    EXPECT_EQ (p.hostSampleRate.load(), 44100.0f);
    EXPECT_EQ (p.inputRms.load(), 0.0f);
    EXPECT_EQ (p.inputPeak.load(), 0.0f);
    EXPECT_EQ (p.hostBpm.load(), 0.0f);
    EXPECT_EQ (p.padMixRms.load(), 0.0f);
    EXPECT_EQ (Access::preparedSampleRate (p), 44100.0);
    EXPECT_EQ (Access::mixBuffer (p).getNumChannels(), 0);

    for (int i = 0; i < VorniqueAudioProcessor::numPads; ++i)
    {
        EXPECT_FALSE (Access::padVoice (p, i).isReady()) << i;
        EXPECT_FALSE (p.isPadPlaying (i)) << i;
    }
    EXPECT_FALSE (Access::bellVoice (p).isReady());
}

// Feeds one 64-sample block of constant ±0.5 at 48 kHz. The rate is set on the processor as well
// as passed to prepareToPlay so that both agree.
TEST (Processor, ResetAndReleaseKeepMeasuredValues)
{
    VorniqueAudioProcessor p;
    p.setRateAndBufferSizeDetails (48000.0, 64);
    p.prepareToPlay (48000.0, 64);

    juce::AudioBuffer<float> buffer (2, 64);
    for (int i = 0; i < 64; ++i)
    {
        buffer.setSample (0, i, 0.5f);
        buffer.setSample (1, i, -0.5f);
    }
    juce::MidiBuffer midi;
    p.processBlock (buffer, midi);

    p.reset();
    p.releaseResources();

    // Every sample has magnitude 0.5, so RMS and peak both come to 0.5. Neither reset nor
    // releaseResources clears them, and pad 0 stays ready.
    EXPECT_FLOAT_EQ (p.inputRms.load(), 0.5f);
    EXPECT_FLOAT_EQ (p.inputPeak.load(), 0.5f);
    EXPECT_FLOAT_EQ (p.hostSampleRate.load(), 48000.0f);
    EXPECT_TRUE (Access::padVoice (p, 0).isReady());
}
