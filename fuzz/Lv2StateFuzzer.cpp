// Feeds arbitrary bytes to the built LV2 plug-in as the state text a host
// hands back through the state interface's restore. The framework's LV2 client
// decodes that text itself before our restore sees the bytes, so this drives
// its decoding as well as our guard. A state the plug-in then stores must
// restore and store again unchanged.
//
// The plug-in is driven through its LV2 entry points directly, as a bare LV2
// host would, without a hosting library in between.

#include "FuzzTarget.h"

#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/options/options.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <dlfcn.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>


namespace
{
// The URID map every LV2 host provides: URIs numbered from 1 in order of first use.
std::vector<std::string>& mappedUris()
{
    static std::vector<std::string> uris;
    return uris;
}

LV2_URID mapUri(LV2_URID_Map_Handle, const char* uri)
{
    auto& uris = mappedUris();
    for (std::size_t i = 0; i < uris.size(); ++i)
        if (uris[i] == uri)
            return static_cast<LV2_URID>(i + 1);
    uris.emplace_back(uri);
    return static_cast<LV2_URID>(uris.size());
}

LV2_URID_Map uridMap { nullptr, mapUri };

struct Plugin
{
    const LV2_Descriptor* descriptor = nullptr;
    LV2_Handle handle = nullptr;
    const LV2_State_Interface* state = nullptr;
    LV2_URID stateKey = 0;
};

Plugin load()
{
    const std::string library = std::string(ZORLUP_LV2_BUNDLE) + "/libZorlup FX.so";
    void* module = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    require(module != nullptr, "the LV2 bundle's library could not be loaded");
    auto* entry = reinterpret_cast<LV2_Descriptor_Function>(dlsym(module, "lv2_descriptor"));
    require(entry != nullptr, "the LV2 library has no lv2_descriptor");

    Plugin plugin;
    plugin.descriptor = entry(0);
    require(plugin.descriptor != nullptr, "the LV2 library describes no plug-in");

    static const std::int32_t maxBlockLength = 512;
    static const LV2_Options_Option options[] = {
        { LV2_OPTIONS_INSTANCE, 0, mapUri(nullptr, LV2_BUF_SIZE__maxBlockLength), sizeof(maxBlockLength),
          mapUri(nullptr, LV2_ATOM__Int), &maxBlockLength },
        { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr },
    };
    static const LV2_Feature mapFeature { LV2_URID__map, &uridMap };
    static const LV2_Feature optionsFeature { LV2_OPTIONS__options, const_cast<LV2_Options_Option*>(options) };
    static const LV2_Feature boundedFeature { LV2_BUF_SIZE__boundedBlockLength, nullptr };
    static const LV2_Feature* const features[] = { &mapFeature, &optionsFeature, &boundedFeature, nullptr };

    plugin.handle = plugin.descriptor->instantiate(plugin.descriptor, 48000.0, ZORLUP_LV2_BUNDLE, features);
    require(plugin.handle != nullptr, "the LV2 plug-in could not be instantiated");
    plugin.state = static_cast<const LV2_State_Interface*>(plugin.descriptor->extension_data(LV2_STATE__interface));
    require(plugin.state != nullptr, "the LV2 plug-in has no state interface");
    plugin.stateKey = mapUri(nullptr, (std::string(plugin.descriptor->URI) + ":StateString").c_str());
    return plugin;
}

Plugin& plugin()
{
    static Plugin loaded = load();
    return loaded;
}

// What the host hands back on restore: the text under the plug-in's state key.
struct StoredText
{
    LV2_URID key;
    std::string text;
};

const void* retrieveText(LV2_State_Handle handle, std::uint32_t key, std::size_t* size, std::uint32_t* type,
                         std::uint32_t* flags)
{
    const auto* stored = static_cast<const StoredText*>(handle);
    if (key != stored->key)
        return nullptr;
    *size = stored->text.size();
    *type = mapUri(nullptr, LV2_ATOM__String);
    *flags = LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE;
    return stored->text.data();
}

LV2_State_Status storeText(LV2_State_Handle handle, std::uint32_t key, const void* value, std::size_t size,
                           std::uint32_t type, std::uint32_t)
{
    auto* stored = static_cast<StoredText*>(handle);
    require(key == stored->key && type == mapUri(nullptr, LV2_ATOM__String), "the plug-in stored something unexpected");
    stored->text.assign(static_cast<const char*>(value), size);
    return LV2_STATE_SUCCESS;
}

void restore(const std::string& text)
{
    StoredText stored { plugin().stateKey, text };
    plugin().state->restore(plugin().handle, retrieveText, &stored, 0, nullptr);
}

std::string save()
{
    StoredText stored { plugin().stateKey, {} };
    require(plugin().state->save(plugin().handle, storeText, &stored, 0, nullptr) == LV2_STATE_SUCCESS,
            "the plug-in could not save its state");
    require(! stored.text.empty(), "the plug-in saved an empty state");
    return stored.text;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    plugin();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    restore(std::string(reinterpret_cast<const char*>(data), size));

    const auto saved = save();
    restore(saved);
    require(save() == saved, "the saved state does not restore to the same state");
    return 0;
}
