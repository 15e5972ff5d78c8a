#pragma once

#include "PluginHost.h"

#include <gtest/gtest.h>

/** A test run once for each built plug-in format, with a host that has
    scanned the format's bundle. */
class HostedPlugin : public ::testing::TestWithParam<PluginFormatCase>
{
protected:
    void SetUp() override
    {
        host = std::make_unique<PluginHost> (GetParam());
        ASSERT_EQ (host->getDescriptions().size(), 1)
            << "plug-ins found in " << GetParam().bundlePath << " (is it built?)";
    }

    /** A new instance, or null after a failed expectation that says why. */
    std::unique_ptr<juce::AudioPluginInstance> createInstance (double sampleRate = 48000.0, int blockSize = 512)
    {
        juce::String error;
        auto instance = host->createInstance (sampleRate, blockSize, error);
        EXPECT_NE (instance, nullptr) << "creating the " << GetParam().formatName << " instance: " << error;
        return instance;
    }

    std::unique_ptr<PluginHost> host;
};
