// The built CLAP, driven by our own small CLAP host, against the VST3 bundle
// of the same build: the same plug-in, state and sound must come out of both.

#include "common/HostileStates.h"
#include "common/ExpectedPlugin.h"
#include "host/ClapHost.h"
#include "host/PluginHostFixture.h"
#include "host/Vst3State.h"
#include "host/X11ParentWindow.h"
#include "presets/PresetManager.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{
// Passed to create_plugin and compared with the descriptor's id.
constexpr const char* clapId = "com.zorlup.zorlup-fx";
constexpr double sampleRate = 48000.0;

// In the VST3's order.
const auto& ownParameters = expected::parameters;
// One entry per parameter, in the same order as expected::parameters, so PlainValues lines up
// index by index.
constexpr size_t numOwnParameters = expected::parameters.size();

using PlainValues = std::array<float, numOwnParameters>;

// A project stores a CLAP parameter under its id, which must never change:
// the framework's string hash of the parameter's ID.
clap_id clapIdOf(const char* parameterId)
{
    // Depends only on the characters of the ID, so the same ID gives the same clap_id on every
    // run. The cast keeps the bits of the int hash.
    return static_cast<clap_id>(juce::String(parameterId).hashCode());
}

clap_hosting::Module& builtModule()
{
    // Function-local static: the library is loaded once, on first use, is shared by every test,
    // and outlives every Instance made from it.
    static clap_hosting::Module module(ZORLUP_CLAP_PLUGIN);
    return module;
}

std::unique_ptr<clap_hosting::Instance> createClap()
{
    // On failure the test is marked failed with the module's error, which is empty if the module
    // loaded but the plug-in could not be created, and nullptr is returned.
    auto instance = std::make_unique<clap_hosting::Instance>(builtModule(), clapId);
    if (! instance->isValid())
    {
        ADD_FAILURE() << "could not create " << clapId << ": " << builtModule().error();
        return nullptr;
    }
    return instance;
}

std::vector<clap_hosting::ParameterEvent> eventsFor(const PlainValues& plainValues)
{
    std::vector<clap_hosting::ParameterEvent> events;
    for (size_t i = 0; i < numOwnParameters; ++i)
        events.push_back({ 0, clapIdOf(ownParameters[i].id), static_cast<double>(plainValues[i] / 100.0f) });
    return events;
}

void setVst3(juce::AudioPluginInstance& instance, const PlainValues& plainValues)
{
    for (size_t i = 0; i < numOwnParameters; ++i)
        host::setPlain(instance, ownParameters[i].name, plainValues[i]);
}

std::vector<std::uint8_t> bytesOf(const juce::MemoryBlock& block)
{
    const auto* data = static_cast<const std::uint8_t*>(block.getData());
    return { data, data + block.getSize() };
}

std::string textOf(const std::vector<std::uint8_t>& bytes) { return { bytes.begin(), bytes.end() }; }

// What the plug-in inside the VST3 saved, without the trailer of JUCE's client.
std::vector<std::uint8_t> vst3ProcessorBlob(juce::AudioPluginInstance& instance)
{
    // splitAtTrailer separates the processor's own blob from the trailer JUCE's client appends. If
    // no trailer is found, the test is marked failed and an empty blob is returned.
    const auto split = host::splitAtTrailer(host::componentState(instance));
    if (! split.has_value())
    {
        ADD_FAILURE() << "the VST3 state has no trailer";
        return {};
    }
    return bytesOf(split->processorBlob);
}

juce::AudioBuffer<float> renderClap(clap_hosting::Instance& instance, const juce::AudioBuffer<float>& input, int blockSize)
{
    juce::AudioBuffer<float> output(input.getNumChannels(), input.getNumSamples());
    // Walks the input in blocks, with a shorter last one: 6000 samples in blocks of 512 gives
    // eleven blocks of 512 and one of 368. Pointers are offset by start, so the plug-in writes
    // straight into output.
    for (int start = 0; start < input.getNumSamples(); start += blockSize)
    {
        const int length = std::min(blockSize, input.getNumSamples() - start);
        std::vector<const float*> inputs;
        std::vector<float*> outputs;
        for (int channel = 0; channel < input.getNumChannels(); ++channel)
        {
            inputs.push_back(input.getReadPointer(channel, start));
            outputs.push_back(output.getWritePointer(channel, start));
        }
        // No events are passed here, so each block uses the values set earlier by flush.
        EXPECT_EQ(instance.process(inputs, outputs, static_cast<std::uint32_t>(length)), CLAP_PROCESS_CONTINUE);
    }
    return output;
}

struct Setting
{
    std::string what;
    PlainValues plainValues;
};

std::vector<Setting> defaultsMidAndPresets()
{
    // Two fixed settings come first, then one entry per preset, with the preset's fields taken in
    // PlainValues order.
    std::vector<Setting> settings {
        { "defaults", { 0.0f, 0.0f, 0.0f, 100.0f, 50.0f, 50.0f } },
        { "mid settings", { 50.0f, 50.0f, 50.0f, 50.0f, 50.0f, 50.0f } },
    };
    for (const auto& preset : PresetManager().presets)
        settings.push_back({ "preset " + preset.name.toStdString(),
                             { preset.melt, preset.grime, preset.abyss, preset.mix, preset.inputGain, preset.outputGain } });
    return settings;
}

class ClapHost : public testing::Test
{
protected:
    void SetUp() override
    {
        // An ASSERT in SetUp stops the test before its body runs, so every ClapHost test can
        // assume clap is a valid instance.
        ASSERT_EQ(builtModule().error(), "");
        clap = createClap();
        ASSERT_NE(clap, nullptr);
    }

    std::unique_ptr<clap_hosting::Instance> clap;
};
} // namespace

TEST(ClapBundle, FactoryOffersOneEffectWithItsDescriptor)
{
    ASSERT_EQ(builtModule().error(), "");
    const auto* factory = builtModule().factory();
    ASSERT_NE(factory, nullptr);
    // The build must offer exactly one plug-in, so index 0 below is the only descriptor.
    ASSERT_EQ(factory->get_plugin_count(factory), 1u);

    const auto* descriptor = factory->get_plugin_descriptor(factory, 0);
    ASSERT_NE(descriptor, nullptr);
    EXPECT_TRUE(clap_version_is_compatible(descriptor->clap_version));
    EXPECT_STREQ(descriptor->id, clapId);
    EXPECT_STREQ(descriptor->name, "Zorlup FX");
    EXPECT_STREQ(descriptor->vendor, "Zorlup");
    EXPECT_STREQ(descriptor->version, ZORLUP_VERSION);

    std::vector<std::string> features;
    // features is a null-terminated array. The loop also copes with a null array, which would give
    // an empty list.
    for (auto* feature = descriptor->features; feature != nullptr && *feature != nullptr; ++feature)
        features.emplace_back(*feature);
    const std::vector<std::string> expected { CLAP_PLUGIN_FEATURE_AUDIO_EFFECT, CLAP_PLUGIN_FEATURE_STEREO,
                                              CLAP_PLUGIN_FEATURE_MONO,         CLAP_PLUGIN_FEATURE_DISTORTION,
                                              CLAP_PLUGIN_FEATURE_REVERB,       CLAP_PLUGIN_FEATURE_DELAY };
    EXPECT_EQ(features, expected);

    // An unknown id must give no plug-in, so the Instance it builds reports itself invalid.
    EXPECT_FALSE(clap_hosting::Instance(builtModule(), "com.zorlup.something-else").isValid());
}

TEST_F(ClapHost, ListsTheSixParametersOfTheVst3InItsOrder)
{
    const auto parameters = clap->parameters();
    ASSERT_EQ(parameters.size(), numOwnParameters);

    auto vst3 = host::loadVst3(sampleRate, 512);
    ASSERT_NE(vst3, nullptr);

    for (size_t index = 0; index < numOwnParameters; ++index)
    {
        const auto& info = parameters[index];
        const auto& want = ownParameters[index];
        SCOPED_TRACE(want.name);
        EXPECT_STREQ(info.name, want.name);
        EXPECT_EQ(info.id, clapIdOf(want.id));
        EXPECT_EQ(info.min_value, 0.0);
        EXPECT_EQ(info.max_value, 1.0);
        // CLAP values are the normalised 0..1 ones.
        const double normalisedDefault = static_cast<double>(want.defaultValue / 100.0f);
        EXPECT_EQ(info.default_value, normalisedDefault);
        EXPECT_NE(info.flags & CLAP_PARAM_IS_AUTOMATABLE, 0u);
        EXPECT_EQ(clap->value(info.id), normalisedDefault);
        // The expected text is the plain default with one decimal, so a default of 50 must read
        // 50.0.
        EXPECT_EQ(clap->valueText(info.id, info.default_value), juce::String(want.defaultValue, 1).toStdString());

        auto* inVst3 = vst3->getParameters()[static_cast<int>(index)];
        EXPECT_EQ(inVst3->getName(100), want.name);
        // Both ends and points between them are checked against the VST3's text for the same
        // normalised value.
        for (const double value : { 0.0, 0.123, 0.5, 0.999, 1.0 })
            EXPECT_EQ(clap->valueText(info.id, value), inVst3->getText(static_cast<float>(value), 100).toStdString())
                << value;
    }
}

TEST_F(ClapHost, OffersStereoPortsAndMonoOnRequest)
{
    const auto* ports = clap->extension<clap_plugin_audio_ports>(CLAP_EXT_AUDIO_PORTS);
    const auto* configs = clap->extension<clap_plugin_audio_ports_config>(CLAP_EXT_AUDIO_PORTS_CONFIG);
    ASSERT_NE(ports, nullptr);
    ASSERT_NE(configs, nullptr);

    // Checks the single main input port and the single main output port, each for the given
    // channel count and port type.
    const auto expectPorts = [&](std::uint32_t channels, const char* portType) {
        for (const bool isInput : { true, false })
        {
            ASSERT_EQ(ports->count(&clap->get(), isInput), 1u);
            clap_audio_port_info info {};
            ASSERT_TRUE(ports->get(&clap->get(), 0, isInput, &info));
            EXPECT_EQ(info.channel_count, channels) << (isInput ? "input" : "output");
            EXPECT_STREQ(info.port_type, portType);
            EXPECT_NE(info.flags & CLAP_AUDIO_PORT_IS_MAIN, 0u);
        }
    };
    expectPorts(2, CLAP_PORT_STEREO);

    ASSERT_EQ(configs->count(&clap->get()), 2u);
    // Config ids equal channel counts, id 2 stereo and id 1 mono, so the loop checks each config's
    // channel counts against its own id.
    const std::pair<clap_id, const char*> offered[] = { { 2, "Stereo" }, { 1, "Mono" } };
    for (std::uint32_t index = 0; index < 2; ++index)
    {
        clap_audio_ports_config config {};
        ASSERT_TRUE(configs->get(&clap->get(), index, &config));
        EXPECT_EQ(config.id, offered[index].first);
        EXPECT_STREQ(config.name, offered[index].second);
        EXPECT_EQ(config.main_input_channel_count, config.id);
        EXPECT_EQ(config.main_output_channel_count, config.id);
    }
    // An id not in the list has to be refused.
    EXPECT_FALSE(configs->select(&clap->get(), 6)) << "5.1 is not offered";

    ASSERT_TRUE(configs->select(&clap->get(), 1));
    expectPorts(1, CLAP_PORT_MONO);

    // Mono through CLAP sounds as mono through the VST3.
    const PlainValues setting { 40.0f, 60.0f, 55.0f, 80.0f, 45.0f, 55.0f };
    // Values are flushed while the plug-in is still inactive, so the very first processed block
    // already uses them.
    clap->flush(eventsFor(setting));
    ASSERT_TRUE(clap->activate(sampleRate, 256));
    // The refused select leaves mono in place for the comparison that follows.
    EXPECT_FALSE(configs->select(&clap->get(), 2)) << "no change of ports while active";

    auto vst3 = host::loadVst3(sampleRate, 256);
    ASSERT_NE(vst3, nullptr);
    setVst3(*vst3, setting);
    host::prepare(*vst3, sampleRate, 256, 1);

    const auto input = host::noise(1, 6000);
    const auto fromClap = renderClap(*clap, input, 256);
    EXPECT_TRUE(host::sameSamples(fromClap, host::render(*vst3, input, 256)));
    // An RMS above 0.01 shows real output, so two silent buffers cannot pass as matching samples.
    EXPECT_GT(fromClap.getRMSLevel(0, 0, fromClap.getNumSamples()), 0.01f);
}

//==============================================================================
TEST_F(ClapHost, StateAtDefaultsIsTheVst3ProcessorBlob)
{
    const auto saved = clap->saveState();
    EXPECT_EQ(saved.size(), 269u);
    EXPECT_EQ(textOf(saved), std::string(expected::freshStateBlob, expected::freshStateBlobSize));

    auto vst3 = host::loadVst3();
    ASSERT_NE(vst3, nullptr);
    // The CLAP state must be byte for byte the processor part of the VST3 state, with the trailer
    // taken off.
    EXPECT_EQ(saved, vst3ProcessorBlob(*vst3));
}

TEST_F(ClapHost, StateMovesToTheVst3AndBack)
{
    const PlainValues fromClap { 12.3f, 45.6f, 78.9f, 33.3f, 61.2f, 24.7f };
    clap->flush(eventsFor(fromClap));
    const auto clapState = clap->saveState();

    auto vst3 = host::loadVst3();
    ASSERT_NE(vst3, nullptr);
    // The CLAP bytes go to the VST3 unchanged, and each VST3 parameter must then read the same
    // normalised value within 1e-6.
    host::restoreComponentState(*vst3, juce::MemoryBlock(clapState.data(), clapState.size()));
    for (size_t i = 0; i < numOwnParameters; ++i)
        EXPECT_NEAR(host::findParameter(*vst3, ownParameters[i].name)->getValue(), fromClap[i] / 100.0f, 1.0e-6f)
            << ownParameters[i].name;
    // Saving again from the VST3 must return exactly the bytes the CLAP saved.
    EXPECT_EQ(vst3ProcessorBlob(*vst3), clapState);

    const PlainValues fromVst3 { 90.0f, 80.0f, 70.0f, 60.0f, 10.0f, 0.0f };
    setVst3(*vst3, fromVst3);
    const auto vst3State = vst3ProcessorBlob(*vst3);

    // A new instance makes sure the values come from loadState, not from earlier flushes.
    auto restored = createClap();
    ASSERT_NE(restored, nullptr);
    ASSERT_TRUE(restored->loadState(vst3State));
    for (size_t i = 0; i < numOwnParameters; ++i)
        EXPECT_NEAR(restored->value(clapIdOf(ownParameters[i].id)), fromVst3[i] / 100.0, 1.0e-6) << ownParameters[i].name;
    EXPECT_EQ(restored->saveState(), vst3State);
}

// The inputs that crashed, hung or poisoned a host before the guard reach the
// plug-in through CLAP's state stream as well.
TEST_F(ClapHost, HostileStatesLeaveEverythingAsItWas)
{
    // Every parameter is moved off its default first, so a load that quietly reset to defaults
    // would show up as a changed state.
    const PlainValues awayFromDefaults { 12.3f, 45.6f, 78.9f, 40.0f, 61.0f, 33.3f };
    clap->flush(eventsFor(awayFromDefaults));
    const auto before = clap->saveState();

    for (const auto& [what, bytes] : hostile_states::regressionInputs())
    {
        // loadState's result is not checked. Only the state saved afterwards has to be unchanged.
        clap->loadState(bytesOf(bytes));
        EXPECT_EQ(clap->saveState(), before) << what;
    }
    // Melt was flushed as 12.3, so it must still read 0.123.
    EXPECT_NEAR(clap->value(clapIdOf("melt")), 0.123, 1.0e-6);

    // After all those loads, the instance must still activate and make sound.
    ASSERT_TRUE(clap->activate(sampleRate, 512));
    const auto output = renderClap(*clap, host::noise(2, 4096), 512);
    EXPECT_GT(output.getRMSLevel(0, 0, output.getNumSamples()), 0.01f);
}

// Every fuzzing seed and every state that broke JUCE's VST3 client ends, read
// through CLAP, exactly where the plug-in's own restore in the VST3 ends with
// the same bytes. The VST3 is handed them with a sound trailer of its client
// appended, which the client takes off again, so that its defects in reading
// trailers stay out of the comparison.
TEST_F(ClapHost, FuzzCorpusRestoresAsTheVst3Restores)
{
    auto vst3 = host::loadVst3();
    ASSERT_NE(vst3, nullptr);
    const auto fresh = host::componentState(*vst3);
    // A fresh component state is freshStateBlobSize bytes of processor blob followed by the
    // client's trailer. The trailer is cut out once here and appended to every input given to the
    // VST3.
    const juce::MemoryBlock trailer(static_cast<const char*>(fresh.getData()) + expected::freshStateBlobSize,
                                    fresh.getSize() - expected::freshStateBlobSize);

    const auto restoreBoth = [&](const std::vector<std::uint8_t>& bytes) {
        clap->loadState(bytes);
        juce::MemoryBlock withTrailer(bytes.data(), bytes.size());
        withTrailer.append(trailer.getData(), trailer.getSize());
        host::restoreComponentState(*vst3, withTrailer);
    };

    clap->flush(eventsFor({ 12.3f, 45.6f, 78.9f, 40.0f, 61.0f, 33.3f }));
    const auto start = clap->saveState();

    const juce::File fuzzFolder(ZORLUP_FUZZ_FOLDER);
    int replayed = 0;
    for (const auto* folder : { "corpus/state", "corpus/vst3", "framework-findings" })
    {
        for (const auto& file : fuzzFolder.getChildFile(folder).findChildFiles(juce::File::findFiles, false))
        {
            if (file.getFileName() == "README.md")
                continue;
            SCOPED_TRACE(file.getFullPathName().toStdString());
            // Both sides are reset to the same start state before each file, so each file is
            // judged from that state and not from wherever the previous file left them.
            restoreBoth(start);
            // Checks that the VST3 really returned to the start state before the file is applied.
            ASSERT_EQ(vst3ProcessorBlob(*vst3), start);

            juce::MemoryBlock contents;
            ASSERT_TRUE(file.loadFileAsData(contents));
            restoreBoth(bytesOf(contents));
            // The comparison is made whatever the file did, whether it was accepted, refused or
            // partly read.
            EXPECT_EQ(clap->saveState(), vst3ProcessorBlob(*vst3));
            ++replayed;
        }
    }
    // Requires at least 30 replayed files, so an empty or wrong folder fails instead of passing
    // with nothing checked.
    EXPECT_GE(replayed, 30);
}

//==============================================================================
TEST(ClapSound, BitIdenticalToTheVst3AtEverySettingAndBlockSize)
{
    const auto input = host::noise(2, 6000);

    for (const auto& setting : defaultsMidAndPresets())
    {
        // Block sizes 1 and 333 cover very short and uneven blocks. Every combination gets new
        // instances, so nothing carries over from the previous run.
        for (const int blockSize : { 1, 64, 512, 333 })
        {
            SCOPED_TRACE(setting.what + ", blocks of " + std::to_string(blockSize));
            auto clap = createClap();
            auto vst3 = host::loadVst3(sampleRate, blockSize);
            ASSERT_NE(clap, nullptr);
            ASSERT_NE(vst3, nullptr);

            // CLAP gets its values by flush before activation, and the VST3 gets them as
            // parameters before prepare.
            clap->flush(eventsFor(setting.plainValues));
            ASSERT_TRUE(clap->activate(sampleRate, static_cast<std::uint32_t>(blockSize)));
            setVst3(*vst3, setting.plainValues);
            host::prepare(*vst3, sampleRate, blockSize);

            const auto fromClap = renderClap(*clap, input, blockSize);
            EXPECT_TRUE(host::sameSamples(fromClap, host::render(*vst3, input, blockSize)));
            EXPECT_GT(fromClap.getRMSLevel(0, 0, fromClap.getNumSamples()), 0.01f);
        }
    }
}

// An event takes effect at the sample it names: the block sounds as the
// VST3's does when the same changes arrive between blocks split there.
TEST_F(ClapHost, ParameterEventsTakeEffectAtTheirSample)
{
    constexpr int blockSize = 512;
    // Two changes at sample 0, two at 200 and one at 437, all in the first block. The second block
    // gets no events.
    const std::vector<clap_hosting::ParameterEvent> events {
        { 0, clapIdOf("grime"), 0.8 },   { 0, clapIdOf("mix"), 0.7 },   { 200, clapIdOf("abyss"), 0.6 },
        { 200, clapIdOf("outputGain"), 0.3 }, { 437, clapIdOf("melt"), 0.4 },
    };
    const auto input = host::noise(2, 2 * blockSize);

    ASSERT_TRUE(clap->activate(sampleRate, blockSize));
    juce::AudioBuffer<float> fromClap(2, 2 * blockSize);
    for (int block = 0; block < 2; ++block)
    {
        const int start = block * blockSize;
        ASSERT_EQ(clap->process({ input.getReadPointer(0, start), input.getReadPointer(1, start) },
                                { fromClap.getWritePointer(0, start), fromClap.getWritePointer(1, start) },
                                blockSize, block == 0 ? events : std::vector<clap_hosting::ParameterEvent> {}),
                  CLAP_PROCESS_CONTINUE);
    }
    // After both blocks, each parameter must hold the value its event set.
    for (const auto& event : events)
        EXPECT_NEAR(clap->value(event.id), event.value, 1.0e-6) << event.time;

    auto vst3 = host::loadVst3(sampleRate, blockSize);
    ASSERT_NE(vst3, nullptr);
    host::prepare(*vst3, sampleRate, blockSize);
    // fromVst3 starts as a copy of the input and is processed in place, one part at a time.
    auto fromVst3 = input;
    const auto processPart = [&](int start, int end) {
        // This AudioBuffer refers to samples start to end of fromVst3 without copying them, so
        // host::process writes into fromVst3.
        juce::AudioBuffer<float> part(fromVst3.getArrayOfWritePointers(), 2, start, end - start);
        host::process(*vst3, part);
    };
    // The VST3 gets each change between parts split at 200 and 437, the samples the CLAP events
    // name. The values are plain, 100 times each event's normalised value.
    host::setPlain(*vst3, "Grime", 80.0f);
    host::setPlain(*vst3, "Mix", 70.0f);
    processPart(0, 200);
    host::setPlain(*vst3, "Abyss", 60.0f);
    host::setPlain(*vst3, "Output Gain", 30.0f);
    processPart(200, 437);
    host::setPlain(*vst3, "Melt", 40.0f);
    processPart(437, blockSize);
    processPart(blockSize, 2 * blockSize);

    EXPECT_TRUE(host::sameSamples(fromClap, fromVst3));
}

//==============================================================================
TEST_F(ClapHost, EditorOpensInTheHostWindowAtItsSize)
{
    X11ParentWindow window(1000, 800);
    if (! window.isOpen())
        GTEST_SKIP() << "the editor needs a display: run under xvfb-run";

    const auto* gui = clap->extension<clap_plugin_gui>(CLAP_EXT_GUI);
    ASSERT_NE(gui, nullptr);
    const auto* plugin = &clap->get();
    EXPECT_TRUE(gui->is_api_supported(plugin, CLAP_WINDOW_API_X11, false));
    EXPECT_FALSE(gui->is_api_supported(plugin, CLAP_WINDOW_API_X11, true)) << "no floating window";

    const auto waitFor = [&](auto&& condition) {
        // Polls up to 200 times, 10 ms apart, running the plug-in's timers and callbacks each time
        // so the editor can do its main-thread work. Returns the condition's final result.
        for (int attempt = 0; attempt < 200 && ! condition(); ++attempt)
        {
            clap->fireTimers();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return condition();
    };
    const auto embeddedAt = [&](int width, int height) {
        const auto children = window.childSizes();
        // True only when exactly one child window is embedded, at the given size.
        return children.size() == 1 && children[0].width == width && children[0].height == height;
    };

    // Opens the editor twice, to check it can be created again after destroy.
    for (int opening = 0; opening < 2; ++opening)
    {
        SCOPED_TRACE("opening " + std::to_string(opening + 1));
        ASSERT_TRUE(gui->create(plugin, CLAP_WINDOW_API_X11, false));
        std::uint32_t width = 0;
        std::uint32_t height = 0;
        ASSERT_TRUE(gui->get_size(plugin, &width, &height));
        EXPECT_EQ(width, 860u);
        EXPECT_EQ(height, 660u);
        EXPECT_FALSE(gui->can_resize(plugin));

        clap_window parent {};
        parent.api = CLAP_WINDOW_API_X11;
        parent.x11 = window.id();
        ASSERT_TRUE(gui->set_parent(plugin, &parent));
        ASSERT_TRUE(gui->show(plugin));
        EXPECT_TRUE(waitFor([&] { return embeddedAt(860, 660); }));

        gui->hide(plugin);
        gui->destroy(plugin);
        // After hide and destroy, the host window must have no children left.
        EXPECT_TRUE(waitFor([&] { return window.childSizes().empty(); }));
    }
}
