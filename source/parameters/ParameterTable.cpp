/*
 * Builds the framework's parameters from the table, writes a whole set of plain values back with
 * host notification, and caches the parameters' atomics for reads. Each function walks the table
 * by position, so Values and its inTableOrder must list the fields in table order.
 */
#include "ParameterTable.h"

namespace Parameters
{
// A skew of 1 maps plain to normalised linearly, in steps of 0.1.
juce::NormalisableRange<float> plainRange() { return { minimumValue, maximumValue, step, 1.0f }; }

juce::AudioProcessorValueTreeState::ParameterLayout createLayout()
{
    std::vector<std::unique_ptr<juce::RangedAudioParameter>> list;

    for (const auto& definition : table)
        list.push_back(std::make_unique<juce::AudioParameterFloat>(
            juce::ParameterID { definition.id, ParameterIDs::versionHint },
            definition.name,
            plainRange(),
            definition.defaultValue));

    return { list.begin(), list.end() };
}

void setAllNotifyingHost(juce::AudioProcessorValueTreeState& state, const Values& values)
{
    const auto plainValues = values.inTableOrder();

    // setValueNotifyingHost takes a normalised value. On the linear 0..100 range, a mix of 75
    // becomes 0.75.
    for (std::size_t i = 0; i < count; ++i)
        state.getParameter(table[i].id)->setValueNotifyingHost(plainValues[i] / 100.0f);
}

RawValues::RawValues(juce::AudioProcessorValueTreeState& state)
{
    for (std::size_t i = 0; i < count; ++i)
        atomics[i] = state.getRawParameterValue(table[i].id);
}

Values RawValues::load() const
{
    Values values;
    // Each index is fixed to the table's position: 0 is melt and 5 is outputGain.
    values.melt = atomics[0]->load();
    values.grime = atomics[1]->load();
    values.abyss = atomics[2]->load();
    values.mix = atomics[3]->load();
    values.inputGain = atomics[4]->load();
    values.outputGain = atomics[5]->load();
    return values;
}
} // namespace Parameters
