/*
 * Runs the effect. Each block reads one snapshot of the raw parameter values, hands the buffer,
 * input gain and dry buffer to takeInput, and then sends the buffer through melt, grime and abyss
 * in that order. blendScaleAndMeasure then mixes against the dry copy with the output gain, and
 * its result is stored in outputRms. prepareToPlay sizes the stages and the dry buffer before any
 * block runs. Presets and saved state both act only on the parameter tree.
 */
#include "PluginProcessor.h"

#include "PluginEditor.h"
#include "state/StatePersistence.h"

ZorlupFXAudioProcessor::ZorlupFXAudioProcessor()
    : juce::AudioProcessor(BusesProperties()
                               .withInput("Input", juce::AudioChannelSet::stereo(), true)
                               .withOutput("Output", juce::AudioChannelSet::stereo(), true)),
      parameters(*this, nullptr, juce::Identifier("Parameters"), createParameterLayout()),
      rawValues(parameters)
{
}

juce::AudioProcessorValueTreeState::ParameterLayout ZorlupFXAudioProcessor::createParameterLayout()
{
    return Parameters::createLayout();
}

const juce::String ZorlupFXAudioProcessor::getName() const { return JucePlugin_Name; }
// Hosts may keep calling processBlock for this long after input stops, while the abyss stage's
// feedback lines still hold signal.
double ZorlupFXAudioProcessor::getTailLengthSeconds() const { return 2.0; }
bool ZorlupFXAudioProcessor::acceptsMidi() const { return false; }
bool ZorlupFXAudioProcessor::producesMidi() const { return false; }
bool ZorlupFXAudioProcessor::isMidiEffect() const { return false; }
bool ZorlupFXAudioProcessor::hasEditor() const { return true; }

juce::AudioProcessorEditor* ZorlupFXAudioProcessor::createEditor()
{
    return new ZorlupFXAudioProcessorEditor(*this);
}

bool ZorlupFXAudioProcessor::isBusesLayoutSupported(const BusesLayout& layouts) const
{
    const auto output = layouts.getMainOutputChannelSet();
    if (output != juce::AudioChannelSet::mono() && output != juce::AudioChannelSet::stereo())
        return false;

    // The input must match the output, so stereo in with mono out is rejected, as is any set other
    // than mono or stereo.
    return layouts.getMainInputChannelSet() == output;
}

//==============================================================================
void ZorlupFXAudioProcessor::prepareToPlay(double sampleRate, int samplesPerBlock)
{
    meltProcessor.prepare(sampleRate);
    // A new prepare restarts the grime hold from a zero counter and zero held samples.
    resetGrime();
    abyssProcessor.prepare(sampleRate, samplesPerBlock);
    // The dry copy gets two channels at the host's block size; jmax keeps a negative size from
    // reaching setSize.
    dryBuffer.setSize(2, juce::jmax(samplesPerBlock, 0), false, false, false);
}

void ZorlupFXAudioProcessor::releaseResources() {}

void ZorlupFXAudioProcessor::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    using namespace SignalChainSteps;
    juce::ScopedNoDenormals noDenormals;

    // One load per block, so every stage in this block works from the same values even if a
    // parameter moves meanwhile.
    const auto values = rawValues.load();

    takeInput(buffer, inputGain(values.inputGain), dryBuffer);

    meltProcessor.setAmount(values.melt);
    meltProcessor.process(buffer);

    // The grime settings are recomputed from the raw value on every block; processGrime reads them
    // straight after.
    setGrimeAmount(values.grime);
    processGrime(buffer);

    abyssProcessor.setAmount(values.abyss);
    abyssProcessor.process(buffer);

    outputRms.store(blendScaleAndMeasure(buffer, dryBuffer, values.mix, outputGain(values.outputGain)));
}

//==============================================================================
void ZorlupFXAudioProcessor::resetGrime()
{
    grimeHoldCounter = 0.0;
    grimeHeldLeft = 0.0f;
    grimeHeldRight = 0.0f;
}

void ZorlupFXAudioProcessor::setGrimeAmount(float grimeValue)
{
    const auto settings = Grime::settingsFor(grimeValue);
    grimeDrive = settings.drive;
    grimeHoldPeriod = settings.holdPeriod;
    grimeBitDepth = settings.bitDepth;
}

void ZorlupFXAudioProcessor::processGrime(juce::AudioBuffer<float>& buffer)
{
    // HoldState holds references to these members, so the counter and held samples Grime::process
    // updates carry into the next block. The levels come from grimeLevels for the current bit
    // depth.
    Grime::process(buffer, { grimeDrive, grimeHoldPeriod, grimeBitDepth }, grimeLevels(grimeBitDepth),
                   { grimeHoldCounter, grimeHeldLeft, grimeHeldRight });
}

//==============================================================================
int ZorlupFXAudioProcessor::getNumPrograms() { return static_cast<int>(presetManager.presets.size()); }

int ZorlupFXAudioProcessor::getCurrentProgram() { return currentProgram; }

void ZorlupFXAudioProcessor::setCurrentProgram(int index)
{
    // The index is clamped before use, and the preset is written into the parameter tree, not into
    // rawValues.
    currentProgram = presetManager.clampIndex(index);
    presetManager.apply(currentProgram, parameters);
}

const juce::String ZorlupFXAudioProcessor::getProgramName(int index)
{
    // Clamped as in setCurrentProgram, so an out-of-range host index cannot subscript past the
    // preset list.
    return presetManager.presets[static_cast<size_t>(presetManager.clampIndex(index))].name;
}

void ZorlupFXAudioProcessor::changeProgramName(int, const juce::String&) {}

//==============================================================================
void ZorlupFXAudioProcessor::getStateInformation(juce::MemoryBlock& destData)
{
    // Only the parameter tree is saved; currentProgram is not part of the state.
    StatePersistence::save(parameters, destData);
}

void ZorlupFXAudioProcessor::setStateInformation(const void* data, int sizeInBytes)
{
    StatePersistence::restore(parameters, data, sizeInBytes);
}

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new ZorlupFXAudioProcessor();
}
