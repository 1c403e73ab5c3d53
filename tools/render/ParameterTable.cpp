/*
 * Lists the parameter IDs from the plug-in's own table and finds, inside a loaded instance, the
 * hosted parameter whose host number was derived from a given ID.
 */
#include "ParameterTable.h"

#include "parameters/ParameterTable.h"

namespace render
{
namespace
{
juce::String hostParameterNumber(const juce::String& id)
{
    // The ID's hash is cut to its low 31 bits and written as decimal text, the form in which
    // getParameterID() is compared below.
    return juce::String(static_cast<juce::uint32>(id.hashCode()) & 0x7fffffffu);
}
} // namespace

const juce::StringArray& parameterIds()
{
    // Built once on the first call and reused by every later call.
    static const juce::StringArray ids = [] {
        juce::StringArray list;
        for (const auto& definition : Parameters::table)
            list.add(definition.id);
        return list;
    }();
    return ids;
}

juce::String listParameterIds() { return parameterIds().joinIntoString(", "); }

juce::AudioProcessorParameter* findHostedParameter(juce::AudioPluginInstance& instance, const juce::String& id)
{
    const auto number = hostParameterNumber(id);
    for (auto* parameter : instance.getParameters())
        if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*>(parameter))
            if (hosted->getParameterID() == number)
                return parameter;
    // Null when no hosted parameter carries that number.
    return nullptr;
}
} // namespace render
