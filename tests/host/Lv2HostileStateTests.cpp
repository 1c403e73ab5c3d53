// A damaged or hostile saved state handed to the built LV2 bundle. An LV2 host
// keeps the plug-in's state as a text property; the client decodes that text
// before our own checks see the bytes, so the damage here is in the text.

#include "common/ExpectedPlugin.h"
#include "host/PluginHostFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

struct DamagedText
{
    const char* name;
    const char* text;
};

// The client's text is "<size>.<base64>"; the size decides how much it allocates.
const DamagedText damagedTexts[] = {
    { "negative_size", "-1.AAAA" },
    { "size_wrapping_to_negative", "4294967295.AAAA" },
    { "size_of_two_gigabytes", "2000000000.AAAA" },
    { "size_of_twenty_digits", "99999999999999999999.AAAA" },
    { "size_past_the_characters", "300.AAAA" },
    { "size_with_a_sign", "+4.AAAAAA" },
    { "no_dot", "AAAAAAAA" },
    { "dot_only", "." },
    { "empty", "" },
};

std::string caseName(const testing::TestParamInfo<DamagedText>& info)
{
    return info.param.name;
}

// The host's saved state (Turtle text) with the plug-in's state text swapped.
juce::String withStateText(const juce::String& savedState, const juce::String& text)
{
    const auto property = savedState.indexOf("StateString>");
    const auto open = savedState.indexOfChar(property, '"');
    const auto close = savedState.indexOfChar(open + 1, '"');
    if (property < 0 || open < 0 || close < 0)
    {
        ADD_FAILURE() << "no state text in the saved state:\n" << savedState;
        return savedState;
    }
    return savedState.substring(0, open + 1) + text + savedState.substring(close);
}

class Lv2DamagedStateText : public testing::TestWithParam<DamagedText>
{
protected:
    void SetUp() override
    {
        instance = host::loadLv2(48000.0, blockSize);
        ASSERT_NE(instance, nullptr);
        host::prepare(*instance, 48000.0, blockSize);
    }

    // LV2 parameter changes reach the plug-in with the next block.
    void setSix(const float (&plainValues)[6])
    {
        for (size_t i = 0; i < 6; ++i)
            host::setPlain(*instance, expected::parameters[i].name, plainValues[i]);
        processSine();
    }

    // The values the plug-in holds, read back from the state text it saves.
    void expectSix(const float (&plainValues)[6])
    {
        const auto saved = savedState();
        const auto open = saved.indexOfChar(saved.indexOf("StateString>"), '"');
        juce::MemoryBlock blob;
        ASSERT_TRUE(blob.fromBase64Encoding(saved.substring(open + 1, saved.indexOfChar(open + 1, '"'))));
        const auto xml = juce::AudioProcessor::getXmlFromBinary(blob.getData(), static_cast<int>(blob.getSize()));
        ASSERT_NE(xml, nullptr);
        for (size_t i = 0; i < 6; ++i)
        {
            const auto* element = xml->getChildByAttribute("id", expected::parameters[i].id);
            ASSERT_NE(element, nullptr) << expected::parameters[i].id;
            EXPECT_FLOAT_EQ(static_cast<float>(element->getDoubleAttribute("value")), plainValues[i]) << expected::parameters[i].id;
        }
    }

    void processSine() { host::expectFiniteOutput(*instance, blockSize); }

    juce::String savedState()
    {
        juce::MemoryBlock state;
        instance->getStateInformation(state);
        return state.toString();
    }

    void restore(const juce::String& state)
    {
        instance->setStateInformation(state.toRawUTF8(), static_cast<int>(state.getNumBytesAsUTF8()));
    }

    static constexpr int blockSize = 256;
    std::unique_ptr<juce::AudioPluginInstance> instance;
};
} // namespace

TEST_F(Lv2DamagedStateText, SoundTextRestoresTheValues)
{
    const float saved[6] = { 22.0f, 33.0f, 44.0f, 55.0f, 66.0f, 77.0f };
    setSix(saved);
    const auto state = savedState();
    setSix({ 90.0f, 80.0f, 70.0f, 60.0f, 10.0f, 5.0f });

    restore(state);

    processSine();
    expectSix(saved);
}

TEST_P(Lv2DamagedStateText, IsIgnoredAndTheInstanceGoesOn)
{
    const float kept[6] = { 90.0f, 80.0f, 70.0f, 60.0f, 10.0f, 5.0f };
    setSix(kept);

    restore(withStateText(savedState(), GetParam().text));

    processSine();
    expectSix(kept);
}

INSTANTIATE_TEST_SUITE_P(Lv2StateTexts, Lv2DamagedStateText, testing::ValuesIn(damagedTexts), caseName);
