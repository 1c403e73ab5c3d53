#pragma once

#include <clap/clap.h>

#include <cstdint>
#include <string>
#include <vector>

// A small CLAP host of our own, written against the CLAP headers alone: it
// loads a built .clap with dlopen and drives its plug-in through the C API,
// the way a DAW does, with no framework in between.
namespace clap_hosting
{
// The module: opened, its entry initialised, and both undone in that order's reverse.
class Module
{
public:
    explicit Module(const std::string& path);
    ~Module();

    Module(const Module&) = delete;
    Module& operator=(const Module&) = delete;

    // Empty when the module is ready; otherwise why it is not.
    const std::string& error() const { return loadError; }
    const clap_plugin_factory* factory() const;

private:
    void* handle = nullptr;
    const clap_plugin_entry* entry = nullptr;
    bool initialised = false;
    std::string loadError;
};

struct ParameterEvent
{
    std::uint32_t time;
    clap_id id;
    double value;
};

// What the plug-in asked of its host, on the main thread.
struct HostRequests
{
    std::vector<clap_id> timers;
    clap_id nextTimerId = 1;
    int callbacks = 0;
};

// One created and initialised plug-in instance.
class Instance
{
public:
    Instance(const Module& module, const char* pluginId);
    ~Instance();

    Instance(const Instance&) = delete;
    Instance& operator=(const Instance&) = delete;

    bool isValid() const { return plugin != nullptr; }
    const clap_plugin& get() const { return *plugin; }

    template <typename Extension>
    const Extension* extension(const char* id) const
    {
        return static_cast<const Extension*>(plugin->get_extension(plugin, id));
    }

    // Activates and starts processing, as a host does before its first block.
    bool activate(double sampleRate, std::uint32_t maxFrames);
    void deactivate();
    bool isActive() const { return active; }

    // One block: inputs are read, outputs written, one pointer per channel;
    // the events are handed over in time order.
    clap_process_status process(const std::vector<const float*>& inputs,
                                const std::vector<float*>& outputs,
                                std::uint32_t frames,
                                const std::vector<ParameterEvent>& events = {});

    std::vector<clap_param_info> parameters() const;
    double value(clap_id id) const;
    std::string valueText(clap_id id, double value) const;
    // Hands parameter changes over outside processing, as hosts do while inactive.
    void flush(const std::vector<ParameterEvent>& events);

    std::vector<std::uint8_t> saveState() const;
    bool loadState(const std::vector<std::uint8_t>& bytes);

    // Runs every timer the plug-in registered once, as the host's event loop would.
    void fireTimers();
    const HostRequests& requests() const { return hostRequests; }

private:
    static const void* getHostExtension(const clap_host* host, const char* id);

    HostRequests hostRequests;
    clap_host host {};
    const clap_plugin* plugin = nullptr;
    bool active = false;
    bool processing = false;
};
} // namespace clap_hosting
