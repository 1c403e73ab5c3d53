#include "PluginProcessor.h"

#include "PluginEditor.h"
#include "parameters/ParameterIDs.h"
#include "state/StateGuard.h"

#include <cmath>

namespace
{
struct ParameterDefinition
{
    const char* id;
    const char* name;
    float defaultValue;
};

// Host order of the parameters.
constexpr ParameterDefinition parameterDefinitions[] = {
    { ParameterIDs::melt, "Melt", 0.0f },
    { ParameterIDs::grime, "Grime", 0.0f },
    { ParameterIDs::abyss, "Abyss", 0.0f },
    { ParameterIDs::mix, "Mix", 100.0f },
    { ParameterIDs::inputGain, "Input Gain", 50.0f },
    { ParameterIDs::outputGain, "Output Gain", 50.0f },
};

// 0..100 with 50 at unity and the ends at -12 dB and +12 dB.
float gainFromParameter(float value)
{
    const float dB = ((value - 50.0f) / 50.0f) * 12.0f;
    return std::pow(10.0f, dB / 20.0f);
}

// A single NaN or infinity from the host would otherwise settle in the delay
// lines and filter states and silence the instance until it is re-prepared.
void replaceNonFiniteSamples(juce::AudioBuffer<float>& buffer)
{
    const int numSamples = buffer.getNumSamples();

    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
    {
        float* samples = buffer.getWritePointer(channel);
        // Storing every sample, changed or not, lets the loop run on whole
        // vectors instead of branching sample by sample.
        for (int i = 0; i < numSamples; ++i)
            samples[i] = std::isfinite(samples[i]) ? samples[i] : 0.0f;
    }
}

void blendDryAndWet(juce::AudioBuffer<float>& buffer, const juce::AudioBuffer<float>& dry, float mix)
{
    const float w = mix / 100.0f;
    const float dryWeight = 1.0f - w;

    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
    {
        float* wet = buffer.getWritePointer(channel);
        const float* dryIn = dry.getReadPointer(channel);
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            const float dryPart = dryIn[i] * dryWeight;
            const float wetPart = wet[i] * w;
            wet[i] = dryPart + wetPart;
        }
    }
}

float rootMeanSquare(const juce::AudioBuffer<float>& buffer)
{
    const int numChannels = buffer.getNumChannels();
    const int numSamples = buffer.getNumSamples();
    if (numChannels <= 0 || numSamples <= 0)
        return 0.0f;

    float sum = 0.0f;
    for (int channel = 0; channel < numChannels; ++channel)
    {
        const float* samples = buffer.getReadPointer(channel);
        for (int i = 0; i < numSamples; ++i)
            sum += samples[i] * samples[i];
    }

    return std::sqrt(sum / static_cast<float>(numChannels * numSamples));
}

// Quantiser rounding: nearest whole number, halves away from zero, exactly as
// std::round, which is an out-of-line library call on the per-sample path.
// Adding and removing 2^52 rounds a smaller magnitude to the nearest whole
// number with ties to even, and a tie that went down is then moved up. From
// 2^52 on every double is whole already, so nothing is added; infinities and
// NaN come through unchanged as well. Being free of branches (the comparison
// only picks a constant), it lets the compiler round several samples at once.
double roundHalfAwayFromZero(double value)
{
    const double magnitude = std::abs(value);
    const double shift = std::isless(magnitude, 0x1p52) ? 0x1p52 : 0.0;
    const double nearestEven = (magnitude + shift) - shift;
    const double awayFromZero = nearestEven + (nearestEven - magnitude == -0.5 ? 1.0 : 0.0);
    // copysign keeps the sign of results that round to zero, as std::round does.
    return std::copysign(awayFromZero, value);
}
} // namespace

ZorlupFXAudioProcessor::ZorlupFXAudioProcessor()
    : juce::AudioProcessor(BusesProperties()
                               .withInput("Input", juce::AudioChannelSet::stereo(), true)
                               .withOutput("Output", juce::AudioChannelSet::stereo(), true)),
      parameters(*this, nullptr, juce::Identifier("Parameters"), createParameterLayout()),
      rawParameters(findRawParameters())
{
}

juce::AudioProcessorValueTreeState::ParameterLayout ZorlupFXAudioProcessor::createParameterLayout()
{
    std::vector<std::unique_ptr<juce::RangedAudioParameter>> list;

    for (const auto& definition : parameterDefinitions)
        list.push_back(std::make_unique<juce::AudioParameterFloat>(
            juce::ParameterID { definition.id, ParameterIDs::versionHint },
            definition.name,
            juce::NormalisableRange<float>(0.0f, 100.0f, 0.1f, 1.0f),
            definition.defaultValue));

    return { list.begin(), list.end() };
}

ZorlupFXAudioProcessor::RawParameters ZorlupFXAudioProcessor::findRawParameters()
{
    return { parameters.getRawParameterValue(ParameterIDs::melt),
             parameters.getRawParameterValue(ParameterIDs::grime),
             parameters.getRawParameterValue(ParameterIDs::abyss),
             parameters.getRawParameterValue(ParameterIDs::mix),
             parameters.getRawParameterValue(ParameterIDs::inputGain),
             parameters.getRawParameterValue(ParameterIDs::outputGain) };
}

const juce::String ZorlupFXAudioProcessor::getName() const { return "Zorlup FX"; }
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

    return layouts.getMainInputChannelSet() == output;
}

//==============================================================================
void ZorlupFXAudioProcessor::prepareToPlay(double sampleRate, int samplesPerBlock)
{
    meltProcessor.prepare(sampleRate);
    resetGrime();
    abyssProcessor.prepare(sampleRate, samplesPerBlock);
    dryBuffer.setSize(2, juce::jmax(samplesPerBlock, 0), false, false, false);
}

void ZorlupFXAudioProcessor::releaseResources() {}

void ZorlupFXAudioProcessor::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    const float melt = rawParameters.melt->load();
    const float grime = rawParameters.grime->load();
    const float abyss = rawParameters.abyss->load();
    const float mix = rawParameters.mix->load();
    const float inputGain = gainFromParameter(rawParameters.inputGain->load());
    const float outputGain = gainFromParameter(rawParameters.outputGain->load());

    const int numSamples = buffer.getNumSamples();

    buffer.applyGain(0, numSamples, inputGain);
    replaceNonFiniteSamples(buffer);
    // Keeps the storage from prepareToPlay; only a block larger than the host
    // announced makes it grow.
    dryBuffer.makeCopyOf(buffer, true);

    meltProcessor.setAmount(melt);
    meltProcessor.process(buffer);

    setGrimeAmount(grime);
    processGrime(buffer);

    abyssProcessor.setAmount(abyss);
    abyssProcessor.process(buffer);

    if (buffer.getNumChannels() > 0 && numSamples > 0)
        blendDryAndWet(buffer, dryBuffer, mix);

    buffer.applyGain(0, numSamples, outputGain);

    outputRms.store(rootMeanSquare(buffer));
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
    const float f = grimeValue / 100.0f;

    grimeDrive = f < 0.01f ? 0.0f : 50.0f * f;

    double bits = 16.0;
    double period = 1.0;

    if (f >= 0.7f)
    {
        const float g = (f - 0.7f) / 0.3f;
        bits = 10.0 - 6.0 * static_cast<double>(g);
        period = 5.0 + 30.0 * static_cast<double>(g);
    }
    else if (f >= 0.3f)
    {
        const float g = (f - 0.3f) / 0.4f;
        bits = 16.0 - 6.0 * static_cast<double>(g);
        period = 1.0 + 4.0 * static_cast<double>(g);
    }

    grimeHoldPeriod = period;
    grimeBitDepth = juce::jmax(bits, 2.0);
}

// Saturation and quantisation of the samples that renew the Grime hold, with
// everything that only depends on the block's settings worked out once.
class ZorlupFXAudioProcessor::GrimeRenewal
{
public:
    GrimeRenewal(float driveToUse, double bitDepth)
        : drive(driveToUse), levels(std::pow(2.0, bitDepth)), levelStep(exactReciprocalOf(levels))
    {
    }

    float operator()(float input) const
    {
        float x = input;
        if (drive > 0.0f)
            x = ((drive + 1.0f) * x) / (std::abs(x) * drive + 1.0f);

        const double whole = roundHalfAwayFromZero(static_cast<double>(x) * levels);
        return static_cast<float>(levelStep != 0.0 ? whole * levelStep : whole / levels);
    }

private:
    // The reciprocal of a power of two is exact, and multiplying by it gives
    // the same result as dividing by the power; the level counts of
    // fractional bit depths must be divided by, which 0 marks.
    static double exactReciprocalOf(double levelCount)
    {
        int exponent = 0;
        return std::frexp(levelCount, &exponent) == 0.5 ? 1.0 / levelCount : 0.0;
    }

    float drive;
    double levels;
    double levelStep;
};

void ZorlupFXAudioProcessor::processGrime(juce::AudioBuffer<float>& buffer)
{
    const int numSamples = buffer.getNumSamples();
    const int numChannels = buffer.getNumChannels();
    const double period = grimeHoldPeriod;

    if (numSamples <= 0)
        return;

    if (numChannels <= 0)
    {
        for (int i = 0; i < numSamples; ++i)
        {
            grimeHoldCounter += 1.0;
            if (grimeHoldCounter >= period)
                grimeHoldCounter -= period;
        }
        return;
    }

    const GrimeRenewal renew(grimeDrive, grimeBitDepth);
    float* left = buffer.getWritePointer(0);
    float* right = numChannels >= 2 ? buffer.getWritePointer(1) : nullptr;

    if (period == 1.0)
        renewEverySample(left, right, numSamples, renew);
    else
        holdBetweenRenewals(left, right, numSamples, renew);
}

// With a period of one every sample renews, whatever the counter holds, and
// the counter settles at once: (c + 1) - 1 is exact, and the same step applied
// to its result gives that result back, so one step stands for the block.
// The renewal comes by value so that its fields stay in registers.
void ZorlupFXAudioProcessor::renewEverySample(float* left, float* right, int numSamples, GrimeRenewal renew)
{
    const auto renewChannel = [numSamples, renew](float* samples) {
        for (int i = 0; i < numSamples; ++i)
            samples[i] = renew(samples[i]);
        return samples[numSamples - 1];
    };

    grimeHeldLeft = renewChannel(left);
    if (right != nullptr)
        grimeHeldRight = renewChannel(right);

    grimeHoldCounter = (grimeHoldCounter + 1.0) - grimeHoldPeriod;
}

void ZorlupFXAudioProcessor::holdBetweenRenewals(float* left, float* right, int numSamples, GrimeRenewal renew)
{
    const double period = grimeHoldPeriod;
    // Locals, not members: a float member cannot stay in a register across
    // stores into the buffer.
    float heldLeft = grimeHeldLeft;
    float heldRight = grimeHeldRight;
    double counter = grimeHoldCounter;

    for (int i = 0; i < numSamples; ++i)
    {
        const double next = counter + 1.0;

        if (next >= period)
        {
            heldLeft = renew(left[i]);
            if (right != nullptr)
                heldRight = renew(right[i]);
        }

        left[i] = heldLeft;
        if (right != nullptr)
            right[i] = heldRight;

        counter = next >= period ? next - period : next;
    }

    grimeHeldLeft = heldLeft;
    grimeHeldRight = heldRight;
    grimeHoldCounter = counter;
}

//==============================================================================
int ZorlupFXAudioProcessor::getNumPrograms()
{
    return static_cast<int>(presetManager.presets.size());
}

int ZorlupFXAudioProcessor::getCurrentProgram() { return currentProgram; }

void ZorlupFXAudioProcessor::setCurrentProgram(int index)
{
    currentProgram = juce::jlimit(0, getNumPrograms() - 1, index);
    const auto& preset = presetManager.presets[static_cast<size_t>(currentProgram)];

    const std::pair<const char*, float> values[] = {
        { ParameterIDs::melt, preset.melt },
        { ParameterIDs::grime, preset.grime },
        { ParameterIDs::abyss, preset.abyss },
        { ParameterIDs::mix, preset.mix },
        { ParameterIDs::inputGain, preset.inputGain },
        { ParameterIDs::outputGain, preset.outputGain },
    };

    for (const auto& [id, plainValue] : values)
        parameters.getParameter(id)->setValueNotifyingHost(plainValue / 100.0f);
}

const juce::String ZorlupFXAudioProcessor::getProgramName(int index)
{
    const int clamped = juce::jlimit(0, getNumPrograms() - 1, index);
    return presetManager.presets[static_cast<size_t>(clamped)].name;
}

void ZorlupFXAudioProcessor::changeProgramName(int, const juce::String&) {}

//==============================================================================
void ZorlupFXAudioProcessor::getStateInformation(juce::MemoryBlock& destData)
{
    const auto state = parameters.copyState();
    const auto xml = state.createXml();
    copyXmlToBinary(*xml, destData);
}

void ZorlupFXAudioProcessor::setStateInformation(const void* data, int sizeInBytes)
{
    if (! StateGuard::isSafeToParse(data, sizeInBytes))
        return;

    const auto xml = getXmlFromBinary(data, sizeInBytes);
    if (xml == nullptr || ! xml->hasTagName(parameters.state.getType().toString()))
        return;

    auto restored = juce::ValueTree::fromXml(*xml);
    StateGuard::treatNaNValuesAsMissing(restored);
    parameters.replaceState(restored);
}

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new ZorlupFXAudioProcessor();
}
