/*
 * Declares the effect processor. The parameter tree, the melt and abyss stages, the grime settings
 * and hold state, the preset list and the atomic output level are public, while the per-block
 * snapshot, the gain and level helpers and the dry buffer are private. Grime has no object of its
 * own, and its state lives here as plain members.
 */
#pragma once

#include "dsp/AbyssProcessor.h"
#include "dsp/GrimeStage.h"
#include "dsp/MeltProcessor.h"
#include "dsp/RememberedResult.h"
#include "dsp/SignalChainSteps.h"
#include "parameters/ParameterTable.h"
#include "presets/PresetManager.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

class ZorlupFXAudioProcessor : public juce::AudioProcessor
{
public:
    ZorlupFXAudioProcessor();

    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

    const juce::String getName() const override;
    void prepareToPlay(double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;
    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) override;
    using juce::AudioProcessor::processBlock;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram(int index) override;
    const juce::String getProgramName(int index) override;
    void changeProgramName(int index, const juce::String& newName) override;
    void getStateInformation(juce::MemoryBlock& destData) override;
    void setStateInformation(const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported(const BusesLayout& layouts) const override;

    juce::AudioProcessorValueTreeState parameters;
    MeltProcessor meltProcessor;
    // Rewritten every block by setGrimeAmount.
    float grimeDrive = 0.0f;
    double grimeHoldPeriod = 1.0;
    double grimeBitDepth = 16.0;
    // Carried from block to block through HoldState and cleared only by resetGrime.
    double grimeHoldCounter = 0.0;
    float grimeHeldLeft = 0.0f;
    float grimeHeldRight = 0.0f;
    AbyssProcessor abyssProcessor;
    PresetManager presetManager;
    int currentProgram = 0;
    // Written on the audio thread at the end of each block; being atomic, it can be read from
    // another thread without a lock.
    std::atomic<float> outputRms { 0.0f };

private:
    void setGrimeAmount(float grimeValue);
    void resetGrime();
    void processGrime(juce::AudioBuffer<float>& buffer);

    Parameters::RawValues rawValues;
    // Each turns a raw gain parameter value into a gain through gainFromParameter.
    RememberedResult<float, float, SignalChainSteps::gainFromParameter> inputGain, outputGain;
    // Supplies the quantiser levels for a bit depth through Grime::levelsFor.
    RememberedResult<Grime::Levels, double, Grime::levelsFor> grimeLevels;
    // Sized in prepareToPlay so the dry copy never allocates on the audio thread.
    juce::AudioBuffer<float> dryBuffer;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ZorlupFXAudioProcessor)
};
