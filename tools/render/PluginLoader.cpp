#include "PluginLoader.h"

namespace render
{
namespace
{
constexpr const char* bundleName = "Zorlup FX.vst3";

juce::String quoted(const juce::File& file) { return "'" + file.getFullPathName() + "'"; }

// Where the renderer looks, first found wins: the bundle that came with this
// program (../lib/vst3 beside its bin folder, as the package, `cmake --install`
// and the unpacked archive lay them out), the bundle of the build it belongs to,
// then the usual VST3 folders. The program's own folder comes from the kernel
// (/proc/self/exe), not from argv[0] or the environment, so nobody can point it
// at another bundle by how they start it.
juce::Array<juce::File> defaultBundleLocations()
{
    const auto programFolder = juce::File::getSpecialLocation(juce::File::hostApplicationPath).getParentDirectory();
    return {
        programFolder.getChildFile("../lib/vst3").getChildFile(bundleName),
        programFolder.getChildFile(ZORLUP_BUILT_VST3_BUNDLE_FROM_PROGRAM),
        juce::File::getSpecialLocation(juce::File::userHomeDirectory).getChildFile(".vst3").getChildFile(bundleName),
        juce::File("/usr/local/lib/vst3").getChildFile(bundleName),
        juce::File("/usr/lib/vst3").getChildFile(bundleName),
    };
}

LoadedPlugin loadVst3Bundle(const juce::File& bundle, double sampleRate, int blockSize)
{
    if (! bundle.exists())
        return { nullptr, "cannot load plug-in " + quoted(bundle) + ": no such file or folder" };

    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile(found, bundle.getFullPathName());
    if (found.isEmpty())
        return { nullptr, "cannot load plug-in " + quoted(bundle) + ": not a loadable VST3 bundle" };

    juce::String error;
    auto instance = format.createInstanceFromDescription(*found.getFirst(), sampleRate, blockSize, error);
    if (instance == nullptr)
        return { nullptr, "cannot load plug-in " + quoted(bundle) + ": "
                              + (error.isNotEmpty() ? error : juce::String("instantiation failed")) };
    return { std::move(instance), {} };
}
} // namespace

LoadedPlugin loadPlugin(const std::optional<juce::File>& bundle, double sampleRate, int blockSize)
{
    if (bundle.has_value())
        return loadVst3Bundle(*bundle, sampleRate, blockSize);

    juce::StringArray searched;
    for (const auto& location : defaultBundleLocations())
    {
        if (location.exists())
            return loadVst3Bundle(location, sampleRate, blockSize);
        searched.add(location.getFullPathName());
    }
    return { nullptr, "no Zorlup FX VST3 bundle found (looked in " + searched.joinIntoString(", ")
                          + "); build it or pass --plugin PATH" };
}
} // namespace render
