// What a DAW sees when it scans and loads the built VST3 bundle.

#include "host/PluginHostFixture.h"

#include <gtest/gtest.h>

// The SDK header is third-party code and not held to our warning level.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"
#include <pluginterfaces/base/ipluginbase.h>
#pragma GCC diagnostic pop

#include <array>
#include <dlfcn.h>

namespace
{
// The number a VST3 host stores a parameter under: JUCE's string hash of the
// ID with the top bit cleared.
juce::String hostParameterNumber(const char* id)
{
    // The signed hash is cast to 32-bit unsigned before the mask, so the result always lies
    // between 0 and 2^31 − 1. It is returned as decimal text because getParameterID reports a
    // hosted parameter's number in that form, as the parameter test compares it.
    return juce::String(static_cast<juce::uint32>(juce::String(id).hashCode()) & 0x7fffffffu);
}

// Builds a layout with exactly one input bus and one output bus, matching the bus counts the
// plug-in reports, so checkBusesLayoutSupported judges only the channel sets of that pair.
juce::AudioProcessor::BusesLayout layoutOf(const juce::AudioChannelSet& in, const juce::AudioChannelSet& out)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add(in);
    layout.outputBuses.add(out);
    return layout;
}

// Each test gets its own freshly loaded instance. A fatal assertion in SetUp keeps gtest from
// running the test body, so test bodies can dereference instance without checking it.
class Vst3Host : public testing::Test
{
protected:
    void SetUp() override
    {
        instance = host::loadVst3();
        ASSERT_NE(instance, nullptr);
    }

    std::unique_ptr<juce::AudioPluginInstance> instance;
};
} // namespace

TEST(Vst3Bundle, DescribesOneEffectByZorlup)
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile(found, host::vst3Bundle().getFullPathName());

    // The size is asserted before getFirst, so an empty scan result is never dereferenced.
    ASSERT_EQ(found.size(), 1);
    const auto& description = *found.getFirst();
    EXPECT_EQ(description.name, "Zorlup FX");
    EXPECT_EQ(description.manufacturerName, "Zorlup");
    EXPECT_EQ(description.version, "1.0.0");
    EXPECT_EQ(description.category, "Fx|Tools");
    EXPECT_FALSE(description.isInstrument);
    EXPECT_EQ(description.pluginFormatName, "VST3");
}

// Reads the factory straight from the module, as hosts do before anything else,
// to see the class IDs that projects store.
TEST(Vst3Bundle, FactoryClassIdsCarryTheManufacturerAndPluginCodes)
{
    // The module is looked up at the bundle's x86_64-linux path, so this test applies only to a
    // 64-bit Linux build.
    const auto module = host::vst3Bundle().getChildFile("Contents/x86_64-linux/Zorlup FX.so");
    // RTLD_NOW resolves every symbol at load, so an unresolved symbol fails here with dlerror's
    // message. RTLD_LOCAL keeps the module's symbols out of lookups for libraries loaded later.
    void* handle = dlopen(module.getFullPathName().toRawUTF8(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr) << dlerror();

    using ModuleEntry = bool (*)(void*);
    using FactoryEntry = Steinberg::IPluginFactory* (*)();
    // Only GetPluginFactory must exist. ModuleEntry and ModuleExit are called only when the module
    // exports them.
    auto moduleEntry = reinterpret_cast<ModuleEntry>(dlsym(handle, "ModuleEntry"));
    auto moduleExit = reinterpret_cast<bool (*)()>(dlsym(handle, "ModuleExit"));
    auto getFactory = reinterpret_cast<FactoryEntry>(dlsym(handle, "GetPluginFactory"));
    ASSERT_NE(getFactory, nullptr);
    if (moduleEntry != nullptr)
    {
        // The entry call comes before GetPluginFactory, the order a host uses, and receives the
        // same handle that dlopen returned.
        ASSERT_TRUE(moduleEntry(handle));
    }

    auto* factory = getFactory();
    ASSERT_NE(factory, nullptr);

    Steinberg::PFactoryInfo info;
    ASSERT_EQ(factory->getFactoryInfo(&info), Steinberg::kResultOk);
    EXPECT_STREQ(info.vendor, "Zorlup");
    EXPECT_STREQ(info.url, "");
    EXPECT_STREQ(info.email, "");
    // The flags must equal kUnicode exactly, so any further factory flag set alongside it fails
    // the test.
    EXPECT_EQ(info.flags, Steinberg::PFactoryInfo::kUnicode);

    // Pairs the category expected at one factory index with the first 8 of the 16 class ID bytes;
    // the other 8 are checked below as two four-character codes.
    struct ExpectedClass
    {
        const char* category;
        std::array<unsigned char, 8> leadingBytes;
    };
    const ExpectedClass expected[] = {
        { "Audio Module Class", { 0xAB, 0xCD, 0xEF, 0x01, 0x91, 0x82, 0xFA, 0xEB } },
        { "Component Controller Class", { 0xAB, 0xCD, 0xEF, 0x01, 0x12, 0x34, 0xAB, 0xCD } },
    };

    // At least two classes must exist, but only indices 0 and 1 are checked, and in this order.
    ASSERT_GE(factory->countClasses(), 2);
    for (int index = 0; index < 2; ++index)
    {
        Steinberg::PClassInfo classInfo;
        ASSERT_EQ(factory->getClassInfo(index, &classInfo), Steinberg::kResultOk);
        const auto& want = expected[index];
        EXPECT_STREQ(classInfo.category, want.category);
        EXPECT_STREQ(classInfo.name, "Zorlup FX");
        EXPECT_EQ(classInfo.cardinality, Steinberg::PClassInfo::kManyInstances);

        // The class ID is read as unsigned bytes, so bytes above 0x7F compare equal to the
        // unsigned table instead of being read as negative chars.
        const auto* cid = reinterpret_cast<const unsigned char*>(classInfo.cid);
        for (size_t b = 0; b < want.leadingBytes.size(); ++b)
            EXPECT_EQ(cid[b], want.leadingBytes[b]) << "class " << index << " byte " << b;
        // Bytes 8 to 11 carry the manufacturer code and bytes 12 to 15 the plug-in code as plain
        // characters, and both are the same for the two classes.
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(cid) + 8, 4), "Zrlp");
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(cid) + 12, 4), "ZpFx");
    }

    // The factory is released while the module is still loaded and before ModuleExit, because its
    // release code lives in the module that dlclose may unmap.
    factory->release();
    if (moduleExit != nullptr)
        moduleExit();
    dlclose(handle);
}

TEST_F(Vst3Host, AnswersAsAnAudioEffectWithoutMidi)
{
    EXPECT_EQ(instance->getName(), "Zorlup FX");
    EXPECT_FALSE(instance->acceptsMidi());
    EXPECT_FALSE(instance->producesMidi());
    EXPECT_TRUE(instance->hasEditor());
    EXPECT_DOUBLE_EQ(instance->getTailLengthSeconds(), 2.0);
    EXPECT_EQ(instance->getLatencySamples(), 0);
    EXPECT_EQ(instance->getBusCount(true), 1);
    EXPECT_EQ(instance->getBusCount(false), 1);
    EXPECT_EQ(instance->getMainBusNumInputChannels(), 2);
    EXPECT_EQ(instance->getMainBusNumOutputChannels(), 2);
}

TEST_F(Vst3Host, ListsTheSixParametersThenBypassAndProgram)
{
    struct ExpectedParameter
    {
        const char* name;
        juce::String number;
        float defaultNormalised;
    };
    const ExpectedParameter expected[] = {
        { "Melt", hostParameterNumber("melt"), 0.0f },
        { "Grime", hostParameterNumber("grime"), 0.0f },
        { "Abyss", hostParameterNumber("abyss"), 0.0f },
        { "Mix", hostParameterNumber("mix"), 1.0f },
        { "Input Gain", hostParameterNumber("inputGain"), 0.5f },
        { "Output Gain", hostParameterNumber("outputGain"), 0.5f },
        { "Bypass", "1652125811", 0.0f },
        { "Program", "1886548852", 0.0f },
    };

    const auto& parameters = instance->getParameters();
    // Exactly eight parameters are required: the plug-in's six, then Bypass and Program. This lets
    // the loop index expected by the same position.
    ASSERT_EQ(parameters.size(), static_cast<int>(std::size(expected)));

    for (int index = 0; index < parameters.size(); ++index)
    {
        // getParameterID is reached through the hosted parameter type. A parameter of any other
        // type fails here instead of crashing on the call.
        auto* parameter = dynamic_cast<juce::HostedAudioProcessorParameter*>(parameters[index]);
        ASSERT_NE(parameter, nullptr);
        const auto& want = expected[index];
        EXPECT_EQ(parameter->getName(100), want.name) << "index " << index;
        // The numbers for Bypass and Program are fixed text, not hashes of an ID.
        EXPECT_EQ(parameter->getParameterID(), want.number) << want.name;
        // Defaults are normalised: Mix sits at the top of its range and both gains sit at the
        // middle.
        EXPECT_FLOAT_EQ(parameter->getDefaultValue(), want.defaultNormalised) << want.name;
    }

    // The displayed text of these defaults shows the normalised 0.5 and 1.0 as 50.0 and 100.0.
    EXPECT_EQ(host::findParameter(*instance, "Input Gain")->getCurrentValueAsText(), "50.0");
    EXPECT_EQ(host::findParameter(*instance, "Mix")->getCurrentValueAsText(), "100.0");
}

TEST_F(Vst3Host, AcceptsMatchingMonoOrStereoBusesOnly)
{
    using Set = juce::AudioChannelSet;
    struct Case
    {
        const char* what;
        Set in, out;
        bool accepted;
    };
    // Only matching mono or stereo pairs pass. A mismatched width is refused, and so is a matched
    // 5.1 pair.
    const Case cases[] = {
        { "stereo -> stereo", Set::stereo(), Set::stereo(), true },
        { "mono -> mono", Set::mono(), Set::mono(), true },
        { "mono -> stereo", Set::mono(), Set::stereo(), false },
        { "stereo -> mono", Set::stereo(), Set::mono(), false },
        { "5.1 -> 5.1", Set::create5point1(), Set::create5point1(), false },
    };

    for (const auto& c : cases)
        EXPECT_EQ(instance->checkBusesLayoutSupported(layoutOf(c.in, c.out)), c.accepted) << c.what;
}

TEST_F(Vst3Host, AppliesInputAndOutputGainToTheDryPath)
{
    constexpr int blockSize = 256;
    // With Mix at 0 only the dry path is heard, so the output should equal the input times the two
    // gains. All three values are set before prepare.
    host::setPlain(*instance, "Mix", 0.0f);
    host::setPlain(*instance, "Input Gain", 100.0f);
    host::setPlain(*instance, "Output Gain", 25.0f);
    host::prepare(*instance, 48000.0, blockSize);

    juce::AudioBuffer<float> input(2, blockSize);
    // Each channel gets a 0.2-amplitude sine, with the second channel shifted by 7 samples so that
    // swapped channels would show in the comparison.
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < blockSize; ++i)
            input.setSample(channel, i, 0.2f * std::sin(0.05f * static_cast<float>(i + 7 * channel)));

    // The copy is processed in place, while input keeps the original samples for comparison.
    auto output = input;
    host::process(*instance, output);

    // The test expects Input Gain 100 to mean +12 dB and Output Gain 25 to mean −6 dB. These are
    // about 3.981 and 0.501, about 1.995 together, so the 0.2 peaks come out near 0.4.
    const float inputGain = std::pow(10.0f, 12.0f / 20.0f);
    const float outputGain = std::pow(10.0f, -6.0f / 20.0f);
    // Samples are compared exactly, with no tolerance. ASSERT stops at the first mismatch instead
    // of reporting all 512 samples.
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < blockSize; ++i)
            ASSERT_EQ(output.getSample(channel, i), input.getSample(channel, i) * inputGain * outputGain)
                << "channel " << channel << " sample " << i;
}
