// Programs and saved state as a VST3 host meets them in the built bundle.

#include "common/ExpectedPlugin.h"
#include "common/MessagePump.h"
#include "host/PluginHostFixture.h"
#include "host/Vst3State.h"

#include <gtest/gtest.h>

// The SDK headers are third-party code and not held to our warning level.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"
#include <pluginterfaces/base/funknown.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivstunits.h>
#pragma GCC diagnostic pop

#include <memory>
#include <string>

namespace
{
using host::asString;
using host::componentState;
using host::restoreComponentState;
using host::splitAtTrailer;

// The names are in program index order.
const char* const programNames[] = {
    "Clean", "Dark Tape", "Broken Radio", "Cosmic Void", "VHS Memories", "Demon Core", "Ghost Freq", "Midnight Haze",
};
// numPrograms must match the number of names above.
constexpr int numPrograms = 8;

// Maps a program index to the evenly spaced normalised value i / 7: 0 gives 0, 3 gives about
// 0.4286 and 7 gives 1.
float programValue(int index)
{
    return static_cast<float>(index) / static_cast<float>(numPrograms - 1);
}


// The text is read up to its terminating zero. The cast only changes the element type the UTF-16
// data is read as.
juce::String fromVst(const Steinberg::Vst::String128 text)
{
    return juce::String(juce::CharPointer_UTF16(reinterpret_cast<const juce::CharPointer_UTF16::CharType*>(text)));
}

// The hosting instance hides the VST3 interfaces; the extensions visitor is
// its way of handing out the component.
struct ComponentFinder : juce::ExtensionsVisitor
{
    // Only the VST3 callback is overridden, so component stays null for an instance of any other
    // format.
    void visitVST3Client(const VST3Client& client) override { component = client.getIComponentPtr(); }

    Steinberg::Vst::IComponent* component = nullptr;
};

struct ReleaseInterface
{
    // Used as a unique_ptr deleter, so the interface is dropped through release instead of delete.
    // unique_ptr never calls it on null.
    void operator()(Steinberg::FUnknown* object) const { object->release(); }
};

// The program lists as a VST3 host reads them from the component.
std::unique_ptr<Steinberg::Vst::IUnitInfo, ReleaseInterface> queryUnitInfo(Steinberg::Vst::IComponent& component)
{
    Steinberg::Vst::IUnitInfo* units = nullptr;
    // A successful queryInterface hands back a reference, which the returned pointer releases. A
    // component without IUnitInfo yields null.
    if (component.queryInterface(Steinberg::Vst::IUnitInfo::iid, reinterpret_cast<void**>(&units)) != Steinberg::kResultOk)
        return nullptr;
    return std::unique_ptr<Steinberg::Vst::IUnitInfo, ReleaseInterface>(units);
}

class Vst3ProgramsAndState : public testing::Test
{
protected:
    void SetUp() override
    {
        instance = host::loadVst3();
        ASSERT_NE(instance, nullptr);
    }

    void setSix(const float (&plainValues)[6])
    {
        for (size_t i = 0; i < 6; ++i)
            host::setPlain(*instance, expected::parameters[i].name, plainValues[i]);
    }

    // Takes the instance to check as a parameter, so it also works on a second instance loaded
    // within a test.
    void expectSix(juce::AudioPluginInstance& hosted, const float (&plainValues)[6])
    {
        for (size_t i = 0; i < 6; ++i)
        {
            auto* found = host::findParameter(hosted, expected::parameters[i].name);
            ASSERT_NE(found, nullptr) << expected::parameters[i].name;
            EXPECT_NEAR(found->getValue(), plainValues[i] / 100.0f, 1.0e-6f) << expected::parameters[i].name;
        }
    }

    // The values the plug-in itself holds, read from the state it saves.
    void expectSavedSix(const float (&plainValues)[6])
    {
        // Reads the plug-in's own view: it splits off the trailer, parses the blob as XML, and
        // compares each parameter's value attribute as a plain value, not a normalised one.
        const auto split = splitAtTrailer(host::componentState(*instance));
        ASSERT_TRUE(split.has_value());
        const auto& blob = split->processorBlob;
        const auto xml = juce::AudioProcessor::getXmlFromBinary(blob.getData(), static_cast<int>(blob.getSize()));
        ASSERT_NE(xml, nullptr);

        for (size_t i = 0; i < 6; ++i)
        {
            auto* element = xml->getChildByAttribute("id", expected::parameters[i].id);
            ASSERT_NE(element, nullptr) << expected::parameters[i].id;
            // A missing value attribute reads as -1, which no expected value equals, so a missing
            // value fails.
            EXPECT_FLOAT_EQ(static_cast<float>(element->getDoubleAttribute("value", -1.0)), plainValues[i])
                << expected::parameters[i].id;
        }
    }

    void processSilence()
    {
        // An AudioBuffer's samples start out undefined, so the buffer is cleared to make it real
        // silence.
        juce::AudioBuffer<float> silence(2, blockSize);
        silence.clear();
        host::process(*instance, silence);
    }

    static constexpr int blockSize = 256;
    std::unique_ptr<juce::AudioPluginInstance> instance;
};
} // namespace

TEST_F(Vst3ProgramsAndState, HostSeesTheEightPresetsInTheFactoryPresetsList)
{
    ASSERT_EQ(instance->getNumPrograms(), numPrograms);
    for (int index = 0; index < numPrograms; ++index)
        EXPECT_EQ(instance->getProgramName(index), programNames[index]) << "program " << index;

    ComponentFinder finder;
    // getExtensions passes the visitor the hosted component, if the instance has one.
    instance->getExtensions(finder);
    ASSERT_NE(finder.component, nullptr);
    const auto units = queryUnitInfo(*finder.component);
    ASSERT_NE(units, nullptr);

    // Exactly one program list is allowed, and its info is read at index 0.
    ASSERT_EQ(units->getProgramListCount(), 1);
    Steinberg::Vst::ProgramListInfo list {};
    ASSERT_EQ(units->getProgramListInfo(0, list), Steinberg::kResultTrue);
    EXPECT_EQ(fromVst(list.name), "Factory Presets");
    EXPECT_EQ(list.programCount, numPrograms);

    Steinberg::Vst::UnitInfo root {};
    ASSERT_EQ(units->getUnitInfo(0, root), Steinberg::kResultTrue);
    // Unit 0 must be the root unit, and it must point at that list.
    EXPECT_EQ(root.id, Steinberg::Vst::kRootUnitId);
    EXPECT_EQ(fromVst(root.name), "Root Unit");
    EXPECT_EQ(root.programListId, list.id);

    for (int index = 0; index < numPrograms; ++index)
    {
        Steinberg::Vst::String128 name {};
        ASSERT_EQ(units->getProgramName(list.id, index, name), Steinberg::kResultTrue);
        EXPECT_EQ(fromVst(name), programNames[index]) << "program " << index;
    }
}

TEST_F(Vst3ProgramsAndState, ProgramParameterFollowsBypassAndStepsThroughThePresets)
{
    const auto& parameters = instance->getParameters();
    ASSERT_GE(parameters.size(), 2);
    // Bypass sits second to last and Program last; the size assertion keeps size − 2 in range.
    auto* bypass = dynamic_cast<juce::HostedAudioProcessorParameter*>(parameters[parameters.size() - 2]);
    auto* program = dynamic_cast<juce::HostedAudioProcessorParameter*>(parameters.getLast());
    ASSERT_NE(bypass, nullptr);
    ASSERT_NE(program, nullptr);

    EXPECT_EQ(bypass->getName(100), "Bypass");
    EXPECT_EQ(program->getName(100), "Program");
    EXPECT_EQ(program->getParameterID(), "1886548852");
    // There are eight steps, so programValue(i) lands exactly on the text of program i.
    EXPECT_EQ(program->getNumSteps(), numPrograms);
    for (int index = 0; index < numPrograms; ++index)
        EXPECT_EQ(program->getText(programValue(index), 100), programNames[index]);
}

TEST_F(Vst3ProgramsAndState, ChoosingAProgramSetsTheSixParameters)
{
    struct Case
    {
        int index;
        float plainValues[6];
    };
    // Every choice differs from the one before, as the client only passes on
    // a change of program.
    const Case cases[] = {
        { 3, { 10, 5, 90, 60, 50, 50 } },
        { 5, { 50, 95, 60, 90, 50, 50 } },
        { 0, { 0, 0, 0, 100, 50, 50 } },
        { 7, { 60, 10, 55, 65, 50, 50 } },
        { 1, { 45, 15, 30, 75, 50, 50 } },
        { 6, { 35, 40, 70, 70, 50, 50 } },
        { 2, { 20, 70, 10, 85, 50, 50 } },
        { 4, { 75, 25, 40, 80, 50, 50 } },
    };

    auto* program = host::findParameter(*instance, "Program");
    ASSERT_NE(program, nullptr);
    host::prepare(*instance, 44100.0, blockSize);

    for (const auto& c : cases)
    {
        SCOPED_TRACE(programNames[c.index]);
        // The values 1 to 6 appear in no program, so the values checked afterwards can only have
        // come from the chosen program.
        setSix({ 1, 2, 3, 4, 5, 6 });
        processSilence();

        program->setValueNotifyingHost(programValue(c.index));

        // The current program follows at once, before any further block is processed.
        EXPECT_EQ(instance->getCurrentProgram(), c.index);

        // The values are read from what the plug-in saves. Without an open
        // editor its framework services messages on a thread of its own, so
        // the values a program writes come back to this host as output
        // parameter changes of the next block, which JUCE's hosting hands to
        // the edit controller but not to its own parameter objects.
        processSilence();
        // The check uses plain values from the saved blob, not normalised host values.
        expectSavedSix(c.plainValues);
    }
}

TEST_F(Vst3ProgramsAndState, StoredStateIsTheProcessorBlobThenJucesTrailer)
{
    const auto state = host::componentState(*instance);

    // 15 is the marker's length; the size assertion keeps the substr start in range.
    ASSERT_GT(state.getSize(), 15u);
    EXPECT_EQ(asString(state).substr(state.getSize() - 15), "JUCEPrivateData");

    const auto split = splitAtTrailer(state);
    ASSERT_TRUE(split.has_value()) << "trailer framing is off";
    // A fresh instance's blob must match the expected bytes exactly.
    EXPECT_EQ(asString(split->processorBlob), std::string(expected::freshStateBlob, expected::freshStateBlobSize));
    EXPECT_TRUE(split->privateData.hasType("JUCEPrivateData"));
    EXPECT_EQ(split->privateData.getNumProperties(), 1);
    // The lookup defaults to true, so a missing Bypass property fails instead of passing.
    EXPECT_FALSE(static_cast<bool>(split->privateData.getProperty("Bypass", true)));
}

TEST_F(Vst3ProgramsAndState, ProcessorBlobAloneRestoresTheParameters)
{
    const float saved[6] = { 12.3f, 45.6f, 78.9f, 33.3f, 61.2f, 24.7f };
    setSix(saved);
    const auto split = splitAtTrailer(host::componentState(*instance));
    ASSERT_TRUE(split.has_value());
    // Output Gain goes to 0 here, while every other value also moves away from saved.
    setSix({ 90, 80, 70, 60, 10, 0 });
    auto* bypass = host::findParameter(*instance, "Bypass");
    ASSERT_NE(bypass, nullptr);
    bypass->setValueNotifyingHost(1.0f);

    // Only the blob is restored, with no trailer after it.
    host::restoreComponentState(*instance, split->processorBlob);

    expectSix(*instance, saved);
    EXPECT_EQ(bypass->getValue(), 1.0f) << "without the trailer there is no bypass flag to restore";
}

TEST_F(Vst3ProgramsAndState, BypassAndParametersRoundTripThroughTheState)
{
    auto* bypass = host::findParameter(*instance, "Bypass");
    ASSERT_NE(bypass, nullptr);
    const float saved[6] = { 20.0f, 40.0f, 60.0f, 80.0f, 55.5f, 44.4f };
    setSix(saved);
    // playing is taken before bypass is switched on and bypassed after it, so the two states hold
    // the same six values.
    const auto playing = host::componentState(*instance);
    bypass->setValueNotifyingHost(1.0f);
    const auto bypassed = host::componentState(*instance);

    const auto split = splitAtTrailer(bypassed);
    ASSERT_TRUE(split.has_value());
    // The lookup defaults to false, so the flag must really be present in the tree.
    EXPECT_TRUE(static_cast<bool>(split->privateData.getProperty("Bypass", false)));

    // Restoring into a new instance means no value can be left over from the first one.
    auto restored = host::loadVst3();
    ASSERT_NE(restored, nullptr);

    auto* restoredBypass = host::findParameter(*restored, "Bypass");
    ASSERT_NE(restoredBypass, nullptr);

    // The bypassed state is restored first, then playing, so the test shows a restore turning
    // bypass off as well as on.
    host::restoreComponentState(*restored, bypassed);
    expectSix(*restored, saved);
    EXPECT_EQ(restoredBypass->getValue(), 1.0f);

    host::restoreComponentState(*restored, playing);
    expectSix(*restored, saved);
    EXPECT_EQ(restoredBypass->getValue(), 0.0f);
}

TEST_F(Vst3ProgramsAndState, RestoreRightAfterAProgramChangeKeepsTheRestoredValues)
{
    // Choosing a program makes the plug-in announce six new values; a restore
    // that follows at once must not have them written back over it, neither
    // while the next blocks run nor once the host has dealt out what the
    // plug-in told it.
    const float restoredValues[6] = { 88.8f, 12.5f, 33.0f, 71.0f, 44.0f, 58.0f };
    setSix(restoredValues);
    const auto saved = host::componentState(*instance);
    // The state is saved before prepare, and the program changes come after prepare.
    host::prepare(*instance, 44100.0, blockSize);

    auto* program = host::findParameter(*instance, "Program");
    ASSERT_NE(program, nullptr);
    // Each choice differs from the one before it.
    for (const int chosen : { 7, 5, 3 })
    {
        SCOPED_TRACE(programNames[chosen]);
        program->setValueNotifyingHost(programValue(chosen));
        // The restore follows the program change immediately, before any block runs.
        host::restoreComponentState(*instance, saved);

        // The message loop runs after each of the four blocks, so anything the plug-in queued for
        // the host has been delivered before the check.
        for (int block = 0; block < 4; ++block)
        {
            processSilence();
            pumpMessages(20);
        }

        // Both the host-side parameters and the plug-in's saved values must hold the restored
        // values.
        expectSix(*instance, restoredValues);
        expectSavedSix(restoredValues);
        EXPECT_EQ(instance->getCurrentProgram(), chosen) << "a restore keeps the current program";
    }
}
