/*
 * Implements the hosting helpers the tests share: bundle paths with an environment override,
 * loading through JUCE's VST3 and LV2 formats, parameter lookup by display name, VST3 component
 * state in and out, preparation, in-place block rendering and output checks. Loading failures are
 * reported with ADD_FAILURE and come back as nullptr, so the caller's own ASSERT_NE is what stops
 * a test. The LV2 scan runs with HOME pointed at an empty temporary folder, and the format object
 * created during that scan is the one that instantiates. A test must call prepare before process,
 * render or expectFiniteOutput.
 */
#include "PluginHostFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

namespace host
{
namespace
{
// Scans fileOrIdentifier with the given format and instantiates the first description found; every
// failure becomes a non-fatal test failure plus nullptr.
std::unique_ptr<juce::AudioPluginInstance> instantiate(juce::AudioPluginFormat& format,
                                                       const juce::String& fileOrIdentifier,
                                                       double sampleRate,
                                                       int blockSize)
{
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile(found, fileOrIdentifier);
    if (found.isEmpty())
    {
        ADD_FAILURE() << "no plug-in found in " << fileOrIdentifier;
        return nullptr;
    }

    juce::String error;
    // Only the first description is used, so a file holding several plug-in types yields whichever
    // the format lists first.
    auto instance = format.createInstanceFromDescription(*found.getFirst(), sampleRate, blockSize, error);
    if (instance == nullptr)
        ADD_FAILURE() << "could not instantiate: " << error;
    return instance;
}

// Points HOME at an empty folder while it lives.
class ScopedEmptyHome
{
public:
    // The old value is copied before setenv because the pointer getenv returns need not survive a
    // later setenv.
    ScopedEmptyHome() : previous(copyOf(std::getenv("HOME")))
    {
        emptyHome.createDirectory();
        setenv("HOME", emptyHome.getFullPathName().toRawUTF8(), 1);
    }

    ~ScopedEmptyHome()
    {
        // HOME is restored, or removed again if it was unset before, and only then is the
        // temporary folder deleted.
        if (previous.has_value())
            setenv("HOME", previous->c_str(), 1);
        else
            unsetenv("HOME");
        emptyHome.deleteRecursively();
    }

    ScopedEmptyHome(const ScopedEmptyHome&) = delete;
    ScopedEmptyHome& operator=(const ScopedEmptyHome&) = delete;

private:
    static std::optional<std::string> copyOf(const char* text)
    {
        return text != nullptr ? std::optional<std::string>(text) : std::nullopt;
    }

    std::optional<std::string> previous;
    // Declared after previous, so this is initialised second; getNonexistentChildFile picks a name
    // not yet in use, so an existing folder is never taken over and later deleted.
    juce::File emptyHome { juce::File::getSpecialLocation(juce::File::tempDirectory)
                               .getNonexistentChildFile("zorlup-lv2-home", "", false) };
};

// JUCE's LV2 hosting knows plug-ins by URI, gathered from every bundle on its
// search path, and it always reads the install folders first, ~/.lv2 among
// them; the first bundle with a URI wins. Scanning with HOME pointed at an
// empty folder keeps a copy installed there from standing in for this build's.
juce::String findBuiltLv2(juce::LV2PluginFormat& format)
{
    // Searches the folder that holds the bundle and returns plug-in URIs, which can include ones
    // from other bundles.
    const auto uris = format.searchPathsForPlugins(
        juce::FileSearchPath(lv2Bundle().getParentDirectory().getFullPathName()), false, false);
    for (const auto& uri : uris)
    {
        juce::OwnedArray<juce::PluginDescription> found;
        format.findAllTypesForFile(found, uri);
        // The first URI whose description is named "Zorlup FX" is chosen; the others are ignored.
        if (! found.isEmpty() && found.getFirst()->name == "Zorlup FX")
            return uri;
    }
    // An empty URI means nothing matched; loadLv2 reports that as a failure.
    return {};
}

// The bundles of this build, unless ZORLUP_VST3_BUNDLE or ZORLUP_LV2_BUNDLE
// names another copy: the package test loads the bundles from the built package
// and from an install made with the archive's installer.
juce::File bundleNamedInEnvironmentOr(const char* variable, const char* builtBundle)
{
    // An empty variable counts as unset, so the bundle path set at build time is used.
    const char* chosen = std::getenv(variable);
    return juce::File(chosen != nullptr && *chosen != '\0' ? chosen : builtBundle);
}
} // namespace

juce::File vst3Bundle() { return bundleNamedInEnvironmentOr("ZORLUP_VST3_BUNDLE", ZORLUP_VST3_BUNDLE); }
juce::File lv2Bundle() { return bundleNamedInEnvironmentOr("ZORLUP_LV2_BUNDLE", ZORLUP_LV2_BUNDLE); }

juce::PluginDescription describeVst3()
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile(found, vst3Bundle().getFullPathName());
    // When nothing is found this returns a default-constructed description, so callers must check
    // its fields.
    return found.isEmpty() ? juce::PluginDescription() : *found.getFirst();
}

std::unique_ptr<juce::AudioPluginInstance> loadVst3(double sampleRate, int blockSize)
{
    juce::VST3PluginFormat format;
    return instantiate(format, vst3Bundle().getFullPathName(), sampleRate, blockSize);
}

std::unique_ptr<juce::AudioPluginInstance> loadLv2(double sampleRate, int blockSize)
{
    // The format is created inside the scope so that its construction and the scan both see the
    // empty HOME, and it is kept past the scope because the instantiation goes through it.
    std::unique_ptr<juce::LV2PluginFormat> format;
    juce::String uri;
    {
        const ScopedEmptyHome emptyHome;
        format = std::make_unique<juce::LV2PluginFormat>();
        uri = findBuiltLv2(*format);
    }
    if (uri.isEmpty())
    {
        ADD_FAILURE() << "no Zorlup FX plug-in found in " << lv2Bundle().getFullPathName();
        return nullptr;
    }
    return instantiate(*format, uri, sampleRate, blockSize);
}

// Names are read truncated to 100 characters and compared exactly; the first match wins.
juce::AudioProcessorParameter* findParameter(juce::AudioPluginInstance& instance, const juce::String& name)
{
    for (auto* parameter : instance.getParameters())
        if (parameter->getName(100) == name)
            return parameter;
    return nullptr;
}

void setPlain(juce::AudioPluginInstance& instance, const juce::String& name, float plainValue)
{
    auto* parameter = findParameter(instance, name);
    ASSERT_NE(parameter, nullptr) << "no parameter named " << name;
    // Plain values are divided by 100, so 50 becomes 0.5; this treats every named parameter as
    // ranging linearly over 0..100. A failed ASSERT_NE only leaves this helper, not the test.
    parameter->setValueNotifyingHost(plainValue / 100.0f);
}

// JUCE's hosting stores a VST3 plug-in's state as XML that carries, in base64,
// what the component itself wrote: that part is what every VST3 host keeps.
juce::MemoryBlock componentState(juce::AudioPluginInstance& instance)
{
    juce::MemoryBlock hostState;
    instance.getStateInformation(hostState);
    // The host's state is XML, and its IComponent child holds the component's own bytes as base64.
    const auto xml = juce::AudioProcessor::getXmlFromBinary(hostState.getData(), static_cast<int>(hostState.getSize()));
    auto* component = xml != nullptr ? xml->getChildByName("IComponent") : nullptr;

    juce::MemoryBlock bytes;
    // An empty block comes back if there is no XML, no IComponent child or no valid base64.
    if (component == nullptr || ! bytes.fromBase64Encoding(component->getAllSubText()))
        ADD_FAILURE() << "no component state in the host's state";
    return bytes;
}

void restoreComponentState(juce::AudioPluginInstance& instance, const juce::MemoryBlock& bytes)
{
    // Rebuilds the same XML shape with only an IComponent child, so only the component's own state
    // is handed back.
    juce::XmlElement hostState("VST3PluginState");
    hostState.createNewChildElement("IComponent")->addTextElement(bytes.toBase64Encoding());
    juce::MemoryBlock blob;
    juce::AudioProcessor::copyXmlToBinary(hostState, blob);
    instance.setStateInformation(blob.getData(), static_cast<int>(blob.getSize()));
}

void prepare(juce::AudioPluginInstance& instance, double sampleRate, int blockSize, int numChannels)
{
    // Any channel count other than 1, for example 6, gives stereo.
    const auto set = numChannels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add(set);
    layout.outputBuses.add(set);
    // Resources are released before the layout changes; if the plug-in rejects the layout, the
    // fatal assertion returns before prepareToPlay.
    instance.releaseResources();
    ASSERT_TRUE(instance.setBusesLayout(layout));
    instance.setRateAndBufferSizeDetails(sampleRate, blockSize);
    instance.prepareToPlay(sampleRate, blockSize);
}

void process(juce::AudioPluginInstance& instance, juce::AudioBuffer<float>& buffer)
{
    juce::MidiBuffer midi;
    instance.processBlock(buffer, midi);
}

juce::AudioBuffer<float> noise(int numChannels, int numSamples)
{
    // The fixed seed makes every call give the same samples, each within plus or minus 0.8.
    juce::Random random(77);
    juce::AudioBuffer<float> buffer(numChannels, numSamples);
    for (int channel = 0; channel < numChannels; ++channel)
        for (int i = 0; i < numSamples; ++i)
            buffer.setSample(channel, i, 0.8f * (random.nextFloat() * 2.0f - 1.0f));
    return buffer;
}

juce::AudioBuffer<float> render(juce::AudioPluginInstance& instance, const juce::AudioBuffer<float>& input, int blockSize)
{
    // The output starts as a copy of the input; each block wraps the output's own memory at an
    // offset, so processing happens in place. For 48000 samples in blocks of 256 that is 187 full
    // blocks and a last one of 128.
    auto output = input;
    for (int start = 0; start < output.getNumSamples(); start += blockSize)
    {
        const int length = std::min(blockSize, output.getNumSamples() - start);
        juce::AudioBuffer<float> block(output.getArrayOfWritePointers(), output.getNumChannels(), start, length);
        process(instance, block);
    }
    return output;
}

::testing::AssertionResult sameSamples(const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
        return ::testing::AssertionFailure() << "shapes differ";
    for (int channel = 0; channel < a.getNumChannels(); ++channel)
        for (int i = 0; i < a.getNumSamples(); ++i)
            if (std::memcmp(a.getReadPointer(channel, i), b.getReadPointer(channel, i), sizeof(float)) != 0)
                return ::testing::AssertionFailure() << "first difference at channel " << channel << " sample " << i
                                                     << ": " << a.getSample(channel, i) << " vs "
                                                     << b.getSample(channel, i);
    return ::testing::AssertionSuccess();
}

void expectFiniteOutput(juce::AudioPluginInstance& instance, int blockSize)
{
    juce::AudioBuffer<float> buffer(2, blockSize);
    // A 0.5 sine whose right channel runs one sample ahead of the left.
    for (int i = 0; i < blockSize; ++i)
        for (int channel = 0; channel < 2; ++channel)
            buffer.setSample(channel, i, 0.5f * std::sin(0.05f * static_cast<float>(i + channel)));
    process(instance, buffer);
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < blockSize; ++i)
            ASSERT_TRUE(std::isfinite(buffer.getSample(channel, i))) << "channel " << channel << ", sample " << i;
}
} // namespace host
