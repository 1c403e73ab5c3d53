// The built LV2 bundle, loaded through JUCE's LV2 hosting, against the VST3
// bundle of the same build: the same plug-in must come out of both.

#include "common/ExpectedPlugin.h"
#include "host/PluginHostFixture.h"

#include <gtest/gtest.h>

namespace
{
const juce::StringArray ownParameterNames = expected::parameterNames();

juce::StringArray parameterNames(juce::AudioPluginInstance& instance)
{
    juce::StringArray names;
    for (auto* parameter : instance.getParameters())
        names.add(parameter->getName(100));
    return names;
}

juce::StringArray sorted(juce::StringArray names)
{
    names.sort(false);
    return names;
}

juce::StringArray programNames(juce::AudioPluginInstance& instance)
{
    juce::StringArray names;
    for (int index = 0; index < instance.getNumPrograms(); ++index)
        names.add(instance.getProgramName(index));
    return names;
}

class Lv2Host : public testing::Test
{
protected:
    void SetUp() override { loadBoth(); }

    // Fresh instances of both formats.
    void loadBoth()
    {
        lv2 = host::loadLv2(sampleRate, blockSize);
        vst3 = host::loadVst3(sampleRate, blockSize);
        ASSERT_NE(lv2, nullptr);
        ASSERT_NE(vst3, nullptr);
    }

    static constexpr double sampleRate = 48000.0;
    static constexpr int blockSize = 256;
    std::unique_ptr<juce::AudioPluginInstance> lv2;
    std::unique_ptr<juce::AudioPluginInstance> vst3;
};
} // namespace

TEST_F(Lv2Host, IsTheSameStereoEffect)
{
    EXPECT_EQ(lv2->getName(), "Zorlup FX");
    EXPECT_EQ(lv2->getPluginDescription().manufacturerName, "Zorlup");
    EXPECT_EQ(lv2->getPluginDescription().pluginFormatName, "LV2");
    EXPECT_FALSE(lv2->getPluginDescription().isInstrument);
    EXPECT_FALSE(lv2->acceptsMidi());
    EXPECT_FALSE(lv2->producesMidi());
    EXPECT_EQ(lv2->getMainBusNumInputChannels(), 2);
    EXPECT_EQ(lv2->getMainBusNumOutputChannels(), 2);
}

// LV2 carries bypass as the plug-in's "enabled" port and programs as presets
// rather than parameters, and JUCE's LV2 hosting lists parameters in the order
// of their URIs. So the six of the plug-in must be there under the same
// names, defaults and texts, with a bypass, and nothing else.
TEST_F(Lv2Host, HasTheSameParametersAsTheVst3)
{
    auto withBypass = ownParameterNames;
    withBypass.add("Bypass");
    EXPECT_EQ(sorted(parameterNames(*lv2)), sorted(withBypass));
    auto withBypassAndProgram = withBypass;
    withBypassAndProgram.add("Program");
    EXPECT_EQ(parameterNames(*vst3), withBypassAndProgram);

    for (const auto& name : ownParameterNames)
    {
        auto* inLv2 = host::findParameter(*lv2, name);
        auto* inVst3 = host::findParameter(*vst3, name);
        ASSERT_NE(inLv2, nullptr) << name;
        ASSERT_NE(inVst3, nullptr) << name;
        EXPECT_FLOAT_EQ(inLv2->getDefaultValue(), inVst3->getDefaultValue()) << name;
        EXPECT_FLOAT_EQ(inLv2->getValue(), inVst3->getValue()) << name;
        // The LV2 text is the plain value as the host prints a float.
        EXPECT_FLOAT_EQ(inLv2->getCurrentValueAsText().getFloatValue(),
                        inVst3->getCurrentValueAsText().getFloatValue())
            << name;
    }
}

TEST_F(Lv2Host, OffersTheSameEightPresets)
{
    // JUCE's LV2 hosting lists presets in no particular order.
    EXPECT_EQ(sorted(programNames(*lv2)), sorted(programNames(*vst3)));
    EXPECT_EQ(lv2->getNumPrograms(), 8);
}

TEST_F(Lv2Host, SoundsBitIdenticalToTheVst3)
{
    struct Setting
    {
        const char* what;
        std::vector<std::pair<const char*, float>> plainValues;
    };
    const Setting settings[] = {
        { "defaults", {} },
        { "every stage at work", { { "Melt", 50.0f }, { "Grime", 95.0f }, { "Abyss", 60.0f }, { "Mix", 90.0f } } },
        { "gains", { { "Mix", 40.0f }, { "Input Gain", 80.0f }, { "Output Gain", 30.0f }, { "Melt", 20.0f } } },
    };
    const auto input = host::noise(2, 48000);

    for (const auto& setting : settings)
    {
        loadBoth();
        for (auto* instance : { lv2.get(), vst3.get() })
        {
            for (const auto& [name, value] : setting.plainValues)
                host::setPlain(*instance, name, value);
            host::prepare(*instance, sampleRate, blockSize);
        }

        const auto fromLv2 = host::render(*lv2, input, blockSize);
        const auto fromVst3 = host::render(*vst3, input, blockSize);
        EXPECT_TRUE(host::sameSamples(fromLv2, fromVst3)) << setting.what;
        EXPECT_GT(fromLv2.getRMSLevel(0, 0, fromLv2.getNumSamples()), 0.01f) << setting.what;
    }
}
