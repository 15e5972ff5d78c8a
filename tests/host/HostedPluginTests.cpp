// The built VST3 and LV2 plug-ins as a host sees them through JUCE's hosting
// classes: what they report, which bus layouts they take, their parameter,
// their audio and their saved state.

#include "HostedPluginFixture.h"

namespace
{
    // Channel sets shared by the layout and silence tests; disabled stands for a bus the host has
    // switched off.
    const auto stereo = juce::AudioChannelSet::stereo();
    const auto mono = juce::AudioChannelSet::mono();
    const auto disabled = juce::AudioChannelSet::disabled();

    // Builds a layout with exactly one input and one output bus, matching the single bus each way
    // that the plug-in reports, so each case varies only the channel sets.
    juce::AudioProcessor::BusesLayout layoutOf (const juce::AudioChannelSet& input,
                                                const juce::AudioChannelSet& output)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (input);
        layout.outputBuses.add (output);
        return layout;
    }
}

//==============================================================================
TEST_P (HostedPlugin, ReportsItselfAsAStereoEffectWithoutMidi)
{
    // SetUp has already asserted exactly one description, so getFirst is not null here.
    const auto& description = *host->getDescriptions().getFirst();
    EXPECT_EQ (description.name, "Vornique");
    EXPECT_EQ (description.pluginFormatName, GetParam().formatName);
    EXPECT_FALSE (description.isInstrument);

    auto instance = createInstance();
    ASSERT_NE (instance, nullptr);

    const auto instanceDescription = instance->getPluginDescription();
    EXPECT_EQ (instanceDescription.numInputChannels, 2);
    EXPECT_EQ (instanceDescription.numOutputChannels, 2);
    EXPECT_EQ (instance->getName(), "Vornique");
    EXPECT_FALSE (instance->acceptsMidi());
    EXPECT_FALSE (instance->producesMidi());
    EXPECT_FALSE (instance->isMidiEffect());
    EXPECT_EQ (instance->getTailLengthSeconds(), 0.0);
    EXPECT_TRUE (instance->hasEditor());

    // Asserted rather than expected, because the bus-0 queries below are only valid if that bus
    // exists.
    ASSERT_EQ (instance->getBusCount (true), 1);
    ASSERT_EQ (instance->getBusCount (false), 1);
    EXPECT_EQ (instance->getChannelLayoutOfBus (true, 0), stereo);
    EXPECT_EQ (instance->getChannelLayoutOfBus (false, 0), stereo);
}

TEST_P (HostedPlugin, TakesAStereoOutputWithAStereoOrDisabledInput)
{
    auto instance = createInstance();
    ASSERT_NE (instance, nullptr);

    struct LayoutCase
    {
        const char* what;
        juce::AudioChannelSet input, output;
        bool accepted;
    };

    // Only stereo on both sides is always accepted; a disabled side is accepted just where the
    // format lets buses be switched off, and every other channel set is refused.
    const LayoutCase cases[] {
        { "stereo in, stereo out",      stereo,   stereo,   true },
        { "input disabled, stereo out", disabled, stereo,   GetParam().busesCanBeSwitchedOff },
        { "mono in, stereo out",        mono,     stereo,   false },
        { "stereo in, mono out",        stereo,   mono,     false },
        { "mono in, mono out",          mono,     mono,     false },
        { "stereo in, 5.1 out",         stereo,   juce::AudioChannelSet::create5point1(), false },
        { "5.1 in, 5.1 out",            juce::AudioChannelSet::create5point1(),
                                        juce::AudioChannelSet::create5point1(), false },
        { "7.1 in, 7.1 out",            juce::AudioChannelSet::create7point1(),
                                        juce::AudioChannelSet::create7point1(), false },
        { "stereo in, output disabled", stereo,   disabled, GetParam().busesCanBeSwitchedOff },
    };

    // checkBusesLayoutSupported only asks, so all cases run against one instance; the two checks
    // after the loop confirm that the active layout is still stereo.
    for (const auto& c : cases)
        EXPECT_EQ (instance->checkBusesLayoutSupported (layoutOf (c.input, c.output)), c.accepted) << c.what;

    // Asking changes nothing.
    EXPECT_EQ (instance->getChannelLayoutOfBus (true, 0), stereo);
    EXPECT_EQ (instance->getChannelLayoutOfBus (false, 0), stereo);
}

TEST_P (HostedPlugin, PlaysSilenceWithItsInputSwitchedOff)
{
    if (! GetParam().busesCanBeSwitchedOff)
        GTEST_SKIP() << GetParam().formatName << " hosts must connect the plug-in's input";

    auto instance = createInstance();
    ASSERT_NE (instance, nullptr);

    // What the plug-in passes through is the silence of the missing input,
    // whatever the host's buffer held before (here a signal).
    ASSERT_TRUE (instance->setBusesLayout (layoutOf (disabled, stereo)));
    EXPECT_TRUE (instance->getChannelLayoutOfBus (true, 0).isDisabled());

    // The layout is set before preparing, while the instance is not processing, which is when a
    // host changes buses.
    instance->prepareToPlay (48000.0, 256);
    auto block = makeTestSignal (256, 48000.0);
    juce::MidiBuffer midi;
    instance->processBlock (block, midi);
    instance->releaseResources();

    // getMagnitude over all channels gives the largest absolute sample, which must be exactly zero
    // and not merely quiet.
    EXPECT_EQ (block.getMagnitude (0, 256), 0.0f) << "largest output sample, both channels";
}

//==============================================================================
TEST_P (HostedPlugin, ShowsOneLevelParameterInDecibels)
{
    auto instance = createInstance();
    ASSERT_NE (instance, nullptr);

    // Asserting exactly one parameter lets the rest of the test take the front one as the level.
    const auto parameters = pluginParameters (*instance);
    ASSERT_EQ (parameters.size(), 1u);
    auto& level = *parameters.front();
    const auto& format = GetParam();

    EXPECT_EQ (level.getName (64), "Level");
    // The normalised value of 0 dB comes from the format's own mapping, because hosts of different
    // formats see different normalised scales for the same decibels.
    EXPECT_FLOAT_EQ (level.getDefaultValue(), format.hostNormalisedForDecibels (0.0f));
    EXPECT_FLOAT_EQ (level.getValue(), format.hostNormalisedForDecibels (0.0f));
    EXPECT_FALSE (level.isDiscrete());
    EXPECT_FALSE (level.isBoolean());

    // The host converts both ways across the whole range.
    for (const float decibels : { -100.0f, -50.0f, -6.5f, 0.0f, 3.0f, 6.0f })
    {
        // Each value makes a round trip: text to normalised within 1e-6, and normalised back to
        // text within 1e-4 dB, from the floor of -100 dB up to the top of 6 dB.
        const auto normalised = format.hostNormalisedForDecibels (decibels);
        EXPECT_NEAR (level.getValueForText (juce::String (decibels)), normalised, 1.0e-6f) << decibels << " dB";
        EXPECT_NEAR (level.getText (normalised, 64).getFloatValue(), decibels, 1.0e-4f) << decibels << " dB";
    }

    // Typed values beyond the range stop at its ends.
    EXPECT_FLOAT_EQ (level.getValueForText ("-150"), 0.0f);
    // 20 dB lies above the 6 dB top of the range, so it clamps to 1.
    EXPECT_FLOAT_EQ (level.getValueForText ("20"), 1.0f);

    // The checks below need the plug-in's own label and texts, which only some formats' hosts
    // show.
    if (! format.hostShowsPluginTexts)
        return;

    EXPECT_EQ (level.getLabel(), "dB");
    // Where texts are shown, the five points below show that the halves are uneven: the lower half
    // spans 100 dB (0 gives -100, 0.25 gives -50), while the upper half spans only 6 dB (0.75
    // gives 3, 1 gives 6).
    EXPECT_FLOAT_EQ (level.getDefaultValue(), 0.5f);

    struct TextCase { float normalised; const char* text; };

    // A length of 1024 keeps the seven-decimal texts from being cut short.
    for (const auto& c : { TextCase { 0.0f,  "-100.0000000" },
                           TextCase { 0.25f, "-50.0000000" },
                           TextCase { 0.5f,  "0.0000000" },
                           TextCase { 0.75f, "3.0000000" },
                           TextCase { 1.0f,  "6.0000000" } })
        EXPECT_EQ (level.getText (c.normalised, 1024), c.text) << c.normalised;
}

//==============================================================================
TEST_P (HostedPlugin, PassesAudioThroughBitForBitAtEveryRateAndBlockSize)
{
    auto instance = createInstance();
    ASSERT_NE (instance, nullptr);

    // Long enough for two full blocks of the largest size and a short one.
    constexpr int signalLength = 10000;

    // Each rate gets its own test signal, so the input matches the rate the instance is prepared
    // for.
    for (const double sampleRate : { 44100.0, 48000.0, 96000.0 })
    {
        const auto input = makeTestSignal (signalLength, sampleRate);

        for (const int blockSize : { 1, 64, 512, 4096 })
        {
            // Every pairing of rate and block size starts with its own prepare and ends with its
            // own release, as a host does when either one changes.
            instance->prepareToPlay (sampleRate, blockSize);
            // For example, at a block size of 4096 the 10000 samples arrive as 4096, 4096 and then
            // 1808; at a block size of 1 they take 10000 calls.
            const auto output = processInBlocks (*instance, input, blockSize);
            instance->releaseResources();

            // firstDifference gives -1 only when every sample is unchanged, so any change, however
            // small, fails with its index.
            EXPECT_EQ (firstDifference (output, input), -1)
                << "first changed sample at " << sampleRate << " Hz in blocks of " << blockSize;
        }
    }
}

TEST_P (HostedPlugin, PassesAudioThroughInABlockLongerThanPrepared)
{
    if (! GetParam().longerBlocksAllowed)
        GTEST_SKIP() << GetParam().formatName << " hosts may not exceed the block size they prepared "
                        "(JUCE's wrapper sizes its channel buffers to it)";

    auto instance = createInstance();
    ASSERT_NE (instance, nullptr);

    // In blocks of 4096, the 12000 samples arrive as 4096, 4096 and 3808, so each full block is
    // eight times the 512 that was prepared.
    const auto input = makeTestSignal (12000, 48000.0);
    instance->prepareToPlay (48000.0, 512);

    EXPECT_EQ (firstDifference (processInBlocks (*instance, input, 4096), input), -1) << "blocks of 4096";
    // And the prepared size still works after the longer blocks.
    EXPECT_EQ (firstDifference (processInBlocks (*instance, input, 512), input), -1) << "blocks of 512";

    instance->releaseResources();
}

//==============================================================================
TEST_P (HostedPlugin, RestoresTheSavedLevelInANewInstance)
{
    const auto& format = GetParam();

    struct LevelCase { float decibels; const char* text; };

    // The two ends of the range and a fractional value in its lower part.
    for (const auto& c : { LevelCase { -100.0f, "-100.0000000" },
                           LevelCase { -6.5f,   "-6.5000000" },
                           LevelCase { 6.0f,    "6.0000000" } })
    {
        SCOPED_TRACE (juce::String (c.decibels) + " dB");
        const auto normalised = format.hostNormalisedForDecibels (c.decibels);

        auto saver = createInstance();
        ASSERT_NE (saver, nullptr);
        setLevel (*saver, normalised);

        juce::MemoryBlock state;
        saver->getStateInformation (state);
        ASSERT_GT (state.getSize(), 0u);
        // The saver is destroyed before the new instance is created, so nothing but the saved
        // bytes can carry the level across.
        saver.reset();

        auto restored = createInstance();
        ASSERT_NE (restored, nullptr);
        ASSERT_NE (levelOf (*restored), nullptr);
        // A fresh instance starts at 0 dB, and no case is at 0 dB, so a restore that did nothing
        // would fail the check below.
        ASSERT_FLOAT_EQ (levelOf (*restored)->getValue(), format.hostNormalisedForDecibels (0.0f));

        restoreState (*restored, state);

        auto& level = *levelOf (*restored);
        EXPECT_NEAR (level.getValue(), normalised, 1.0e-6f);

        if (format.hostShowsPluginTexts)
        {
            // The text is taken from the restored value, so it shows that the plug-in reads that
            // value as the same decibels.
            EXPECT_EQ (level.getText (level.getValue(), 1024), c.text);
        }
    }
}

TEST_P (HostedPlugin, IgnoresGarbageState)
{
    const auto& format = GetParam();
    // -12 dB differs from the 0 dB default, so a bad state that reset the level to its default
    // would be caught.
    const auto keptLevel = format.hostNormalisedForDecibels (-12.0f);

    auto instance = createInstance();
    ASSERT_NE (instance, nullptr);
    setLevel (*instance, keptLevel);

    juce::MemoryBlock goodState;
    instance->getStateInformation (goodState);

    // A fixed seed makes the noise, and so any failure, the same on every run.
    juce::Random random (0x6a7b);
    juce::MemoryBlock noise (4096);
    random.fillBitsRandomly (noise.getData(), noise.getSize());

    // Whole host states that the format's own reader must refuse...
    std::vector<std::pair<juce::String, juce::MemoryBlock>> garbage {
        { "empty", juce::MemoryBlock() },
        { "three bytes", juce::MemoryBlock ("abc", 3) },
        { "random bytes", noise },
        { "first half of a good state", juce::MemoryBlock (goodState.getData(), goodState.getSize() / 2) },
    };

    // ...and good host states that carry a bad chunk to the plug-in itself.
    for (const auto& [what, chunk] : badPluginChunks())
    {
        // withPluginChunk puts the bad chunk where the plug-in's data sits inside the good host
        // state; an empty result means no such place was found.
        auto state = withPluginChunk (format, goodState, chunk);
        ASSERT_GT (state.getSize(), 0u) << "no plug-in chunk found in the " << format.formatName << " state";
        garbage.emplace_back ("good host state around " + what, std::move (state));
    }

    // All the states go, one after another, into the same instance; after each one the level must
    // still be the one set before.
    for (const auto& [what, state] : garbage)
    {
        SCOPED_TRACE (what.toStdString());
        restoreState (*instance, state);

        auto* level = levelOf (*instance);
        ASSERT_NE (level, nullptr);
        EXPECT_NEAR (level->getValue(), keptLevel, 1.0e-6f);
    }

    // The instance still saves the level it kept.
    auto restored = createInstance();
    // A second instance restores what the first saves after all the garbage, which shows that its
    // saved state still carries the kept level.
    ASSERT_NE (restored, nullptr);
    juce::MemoryBlock stateAfter;
    instance->getStateInformation (stateAfter);
    restoreState (*restored, stateAfter);
    EXPECT_NEAR (levelOf (*restored)->getValue(), keptLevel, 1.0e-6f);
}

// Runs each test once for every built format, with the format's name as the suffix of each test's
// name.
INSTANTIATE_TEST_SUITE_P (Formats, HostedPlugin, ::testing::ValuesIn (builtPluginFormats()),
                          [] (const auto& formatInfo) { return std::string (formatInfo.param.formatName); });
