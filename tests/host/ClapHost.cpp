/*
 * Loads a CLAP binary with dlopen, creates one plug-in from its factory and drives it through the
 * C API. Module owns the library handle and the entry's init and deinit. Instance creates its
 * plug-in from a Module's factory and hands it a clap_host whose host_data points back at the
 * Instance, so every host callback can record timer and main-thread requests in hostRequests for
 * fireTimers to replay. Parameter events and state bytes are wrapped in CLAP's event-list and
 * stream structs, which live on the stack for one call. The Module is not stored, so it has to
 * stay loaded while the plug-in exists, and a plug-in must be activated before process.
 */
#include "host/ClapHost.h"

#include <algorithm>
#include <cstring>
#include <dlfcn.h>

namespace clap_hosting
{
namespace
{
// The parameter events of one block, as the plug-in reads them.
class InputEvents
{
public:
    // Turns each ParameterEvent into a CLAP parameter-value event for any note, port, channel and
    // key (all -1), then exposes them through list, whose callbacks find this object again through
    // ctx.
    explicit InputEvents(const std::vector<ParameterEvent>& from)
    {
        for (const auto& event : from)
        {
            clap_event_param_value value {};
            value.header.size = sizeof(clap_event_param_value);
            value.header.time = event.time;
            value.header.space_id = CLAP_CORE_EVENT_SPACE_ID;
            value.header.type = CLAP_EVENT_PARAM_VALUE;
            value.param_id = event.id;
            // Hosts may leave the cookie out; the plug-in then finds the parameter by id.
            value.cookie = nullptr;
            value.note_id = -1;
            value.port_index = -1;
            value.channel = -1;
            value.key = -1;
            value.value = event.value;
            events.push_back(value);
        }
        // CLAP requires input events sorted by time. stable_sort keeps events with equal times in
        // the order given, so times {200, 0, 200} become {0, 200, 200} and the two 200s keep their
        // order.
        std::stable_sort(events.begin(), events.end(),
                         [](const auto& a, const auto& b) { return a.header.time < b.header.time; });
        // ctx holds this object's address, so list is only valid while this object lives at this
        // address. For the same reason copying is deleted below, because a copy would still point
        // at the original.
        list.ctx = this;
        list.size = [](const clap_input_events* self) {
            return static_cast<std::uint32_t>(static_cast<const InputEvents*>(self->ctx)->events.size());
        };
        // An index past the end gives nullptr instead of reading outside the vector.
        list.get = [](const clap_input_events* self, std::uint32_t index) -> const clap_event_header_t* {
            const auto& all = static_cast<const InputEvents*>(self->ctx)->events;
            return index < all.size() ? &all[index].header : nullptr;
        };
    }

    InputEvents(const InputEvents&) = delete;
    InputEvents& operator=(const InputEvents&) = delete;

    clap_input_events list {};

private:
    // get hands out the address of each event's header. The header is the first member, so the
    // plug-in can read the whole parameter event through that pointer.
    std::vector<clap_event_param_value> events;
};

// Takes whatever the plug-in reports back; these tests read values through
// the parameters extension instead.
const clap_output_events ignoredOutput { nullptr, [](const clap_output_events*, const clap_event_header_t*) {
                                            // Returns success for every push, so the plug-in never
                                            // sees a full queue, and keeps nothing, which is why
                                            // ctx is null.
                                            return true;
                                        } };

// Cursor for the state input stream: the bytes being read, and how many have been handed out so
// far. The read callback never moves position past the end of the bytes.
struct ReadPosition
{
    const std::vector<std::uint8_t>* bytes;
    std::size_t position;
};

// Only valid for a clap_host built by the Instance constructor, which sets host_data to the
// Instance itself.
Instance& instanceOf(const clap_host* host) { return *static_cast<Instance*>(host->host_data); }
} // namespace

//==============================================================================
Module::Module(const std::string& path)
{
    // RTLD_NOW resolves every symbol at load time, so an unresolved symbol fails here with
    // dlerror's text. RTLD_LOCAL keeps the plug-in's symbols out of the global namespace.
    handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr)
    {
        loadError = dlerror();
        return;
    }

    // Each check runs only if the one before it passed. initialised becomes true only after init
    // succeeds, so the destructor calls deinit exactly when init returned true.
    entry = static_cast<const clap_plugin_entry*>(dlsym(handle, "clap_entry"));
    if (entry == nullptr)
        loadError = "no clap_entry in " + path;
    else if (! clap_version_is_compatible(entry->clap_version))
        loadError = "incompatible CLAP version in " + path;
    else if (! entry->init(path.c_str()))
        loadError = "clap_entry.init failed for " + path;
    else
        initialised = true;
}

Module::~Module()
{
    // Undoes the constructor in reverse: deinit runs before dlclose, because the entry and its
    // code live inside the library.
    if (initialised)
        entry->deinit();
    if (handle != nullptr)
        dlclose(handle);
}

const clap_plugin_factory* Module::factory() const
{
    // nullptr when any loading step failed, so callers only need to check this one pointer.
    return initialised ? static_cast<const clap_plugin_factory*>(entry->get_factory(CLAP_PLUGIN_FACTORY_ID)) : nullptr;
}

//==============================================================================
Instance::Instance(const Module& module, const char* pluginId)
{
    host.clap_version = CLAP_VERSION;
    // instanceOf reads this back in every host callback to reach this object.
    host.host_data = this;
    host.name = "Zorlup test host";
    host.vendor = "Zorlup";
    host.url = "";
    host.version = "1";
    host.get_extension = getHostExtension;
    // Restart and process requests are ignored. Only main-thread callback requests are counted,
    // and fireTimers serves them.
    host.request_restart = [](const clap_host*) {};
    host.request_process = [](const clap_host*) {};
    host.request_callback = [](const clap_host* self) { ++instanceOf(self).hostRequests.callbacks; };

    const auto* factory = module.factory();
    // With no factory, plugin stays null, and isValid reports that.
    if (factory == nullptr)
        return;

    plugin = factory->create_plugin(factory, &host, pluginId);
    // A plug-in whose init fails is destroyed at once, so plugin is non-null only for a created
    // and initialised plug-in.
    if (plugin != nullptr && ! plugin->init(plugin))
    {
        plugin->destroy(plugin);
        plugin = nullptr;
    }
}

Instance::~Instance()
{
    if (plugin == nullptr)
        return;
    // deactivate undoes only as much as activate achieved, so this also works for an instance that
    // was never activated.
    deactivate();
    plugin->destroy(plugin);
}

const void* Instance::getHostExtension(const clap_host*, const char* id)
{
    // These tables are static and shared by every Instance, and each callback finds its own
    // Instance through host_data. Timer ids count up from nextTimerId, so the first registration
    // gets 1 and the next gets 2. The requested period is ignored, because fireTimers runs the
    // timers on demand.
    static const clap_host_timer_support timerSupport {
        [](const clap_host* self, std::uint32_t, clap_id* timerId) {
            auto& requests = instanceOf(self).hostRequests;
            *timerId = requests.nextTimerId++;
            requests.timers.push_back(*timerId);
            return true;
        },
        [](const clap_host* self, clap_id timerId) {
            auto& timers = instanceOf(self).hostRequests.timers;
            const auto found = std::find(timers.begin(), timers.end(), timerId);
            // Unregistering an id that was never registered, or was already removed, returns false
            // and changes nothing.
            if (found == timers.end())
                return false;
            timers.erase(found);
            return true;
        },
    };
    static const clap_host_gui gui {
        [](const clap_host*) {},
        // The test's window is larger than the editor, so any size it asks for fits.
        [](const clap_host*, std::uint32_t, std::uint32_t) { return true; },
        [](const clap_host*) { return true; },
        [](const clap_host*) { return true; },
        [](const clap_host*, bool) {},
    };
    static const clap_host_params params {
        [](const clap_host*, clap_param_rescan_flags) {},
        [](const clap_host*, clap_id, clap_param_clear_flags) {},
        [](const clap_host*) {},
    };

    if (std::strcmp(id, CLAP_EXT_TIMER_SUPPORT) == 0)
        return &timerSupport;
    if (std::strcmp(id, CLAP_EXT_GUI) == 0)
        return &gui;
    if (std::strcmp(id, CLAP_EXT_PARAMS) == 0)
        return &params;
    // Any other id gets nullptr, which tells the plug-in that this host does not offer that
    // extension.
    return nullptr;
}

bool Instance::activate(double sampleRate, std::uint32_t maxFrames)
{
    // Allows blocks of any length from 1 up to maxFrames. start_processing is only tried if
    // activation succeeded. If it fails, active stays true, so deactivate still undoes the
    // activation.
    active = plugin->activate(plugin, sampleRate, 1, maxFrames);
    processing = active && plugin->start_processing(plugin);
    return processing;
}

void Instance::deactivate()
{
    if (processing)
        plugin->stop_processing(plugin);
    if (active)
        plugin->deactivate(plugin);
    // Both flags are cleared whatever happened, so a second call does nothing.
    processing = false;
    active = false;
}

clap_process_status Instance::process(const std::vector<const float*>& inputs,
                                      const std::vector<float*>& outputs,
                                      std::uint32_t frames,
                                      const std::vector<ParameterEvent>& events)
{
    clap_audio_buffer input {};
    // There is exactly one input port and one output port, each with as many channels as pointers
    // were given. const_cast is needed because data32 is a non-const field.
    input.data32 = const_cast<float**>(inputs.data());
    input.channel_count = static_cast<std::uint32_t>(inputs.size());
    clap_audio_buffer output {};
    output.data32 = const_cast<float**>(outputs.data());
    output.channel_count = static_cast<std::uint32_t>(outputs.size());

    // Stays alive until plugin->process returns, which covers the whole time in_events is read
    // during this call.
    const InputEvents inputEvents(events);

    clap_process block {};
    // -1 tells the plug-in that no steady sample clock is available. Zero-initialisation leaves
    // transport null.
    block.steady_time = -1;
    block.frames_count = frames;
    block.audio_inputs = &input;
    block.audio_outputs = &output;
    block.audio_inputs_count = 1;
    block.audio_outputs_count = 1;
    block.in_events = &inputEvents.list;
    block.out_events = &ignoredOutput;
    return plugin->process(plugin, &block);
}

std::vector<clap_param_info> Instance::parameters() const
{
    // Returns an empty list when the plug-in has no parameters extension. Any index whose get_info
    // fails is skipped, so the result can be shorter than count.
    std::vector<clap_param_info> infos;
    const auto* params = extension<clap_plugin_params>(CLAP_EXT_PARAMS);
    if (params == nullptr)
        return infos;

    for (std::uint32_t index = 0; index < params->count(plugin); ++index)
    {
        clap_param_info info {};
        if (params->get_info(plugin, index, &info))
            infos.push_back(info);
    }
    return infos;
}

double Instance::value(clap_id id) const
{
    // If get_value fails, the -1 set here is returned unchanged.
    double result = -1.0;
    extension<clap_plugin_params>(CLAP_EXT_PARAMS)->get_value(plugin, id, &result);
    return result;
}

std::string Instance::valueText(clap_id id, double value) const
{
    // The buffer is zero-filled and its size is passed to the plug-in. A failed conversion gives
    // the fixed text instead.
    char text[256] {};
    if (! extension<clap_plugin_params>(CLAP_EXT_PARAMS)->value_to_text(plugin, id, value, text, sizeof(text)))
        return "(no text)";
    return text;
}

void Instance::flush(const std::vector<ParameterEvent>& events)
{
    // As in process, the event list only has to outlive this single flush call.
    const InputEvents inputEvents(events);
    extension<clap_plugin_params>(CLAP_EXT_PARAMS)->flush(plugin, &inputEvents.list, &ignoredOutput);
}

std::vector<std::uint8_t> Instance::saveState() const
{
    std::vector<std::uint8_t> bytes;
    clap_ostream stream {};
    stream.ctx = &bytes;
    // Appends each chunk to bytes and reports all of it as written. If the save fails, bytes is
    // cleared, so the caller gets an empty vector instead of a partial one.
    stream.write = [](const clap_ostream* self, const void* buffer, std::uint64_t size) -> std::int64_t {
        auto& out = *static_cast<std::vector<std::uint8_t>*>(self->ctx);
        const auto* from = static_cast<const std::uint8_t*>(buffer);
        out.insert(out.end(), from, from + size);
        return static_cast<std::int64_t>(size);
    };
    if (! extension<clap_plugin_state>(CLAP_EXT_STATE)->save(plugin, &stream))
        bytes.clear();
    return bytes;
}

bool Instance::loadState(const std::vector<std::uint8_t>& bytes)
{
    ReadPosition reader { &bytes, 0 };
    clap_istream stream {};
    stream.ctx = &reader;
    stream.read = [](const clap_istream* self, void* buffer, std::uint64_t size) -> std::int64_t {
        auto& from = *static_cast<ReadPosition*>(self->ctx);
        // Hands out at most what is left. For example, with 10 bytes and position 8, a request for
        // 4 returns 2; the next request returns 0, which marks the end of the stream.
        const auto count = std::min<std::uint64_t>(size, from.bytes->size() - from.position);
        if (count > 0)
            std::memcpy(buffer, from.bytes->data() + from.position, count);
        from.position += count;
        return static_cast<std::int64_t>(count);
    };
    return extension<clap_plugin_state>(CLAP_EXT_STATE)->load(plugin, &stream);
}

void Instance::fireTimers()
{
    const auto* timers = extension<clap_plugin_timer_support>(CLAP_EXT_TIMER_SUPPORT);
    if (timers != nullptr)
        for (auto id : std::vector<clap_id>(hostRequests.timers))
            timers->on_timer(plugin, id);

    // Each counted request_callback gets one on_main_thread call, and the count ends at zero.
    for (; hostRequests.callbacks > 0; --hostRequests.callbacks)
        plugin->on_main_thread(plugin);
}
} // namespace clap_hosting
