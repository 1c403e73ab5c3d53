#include "GrimeStage.h"

#include "SampleRounding.h"

#include <cmath>

namespace Grime
{
namespace
{
// Saturates and quantises the samples that renew the hold, with everything
// that only depends on the block's settings worked out once.
class SaturateThenQuantise
{
public:
    SaturateThenQuantise(float driveToUse, double bitDepth)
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

// With no channel to work on, time still passes for the hold.
void advanceCounterOnly(int numSamples, double period, double& counter)
{
    for (int i = 0; i < numSamples; ++i)
    {
        counter += 1.0;
        if (counter >= period)
            counter -= period;
    }
}

// With a period of one every sample renews, whatever the counter holds, and
// the counter settles at once: (c + 1) - 1 is exact, and the same step applied
// to its result gives that result back, so one step stands for the block.
// The renewal is passed by value, a private copy the loop can keep to itself.
void renewEverySample(float* left, float* right, int numSamples, double period, SaturateThenQuantise renew,
                      HoldState hold)
{
    const auto renewChannel = [numSamples, renew](float* samples) {
        for (int i = 0; i < numSamples; ++i)
            samples[i] = renew(samples[i]);
        return samples[numSamples - 1];
    };

    hold.heldLeft = renewChannel(left);
    if (right != nullptr)
        hold.heldRight = renewChannel(right);

    hold.counter = (hold.counter + 1.0) - period;
}

void holdBetweenRenewals(float* left, float* right, int numSamples, double period, SaturateThenQuantise renew,
                         HoldState hold)
{
    // Working on locals keeps the hold state out of the loop's memory traffic:
    // the compiler cannot tell the state apart from the samples it writes.
    float heldLeft = hold.heldLeft;
    float heldRight = hold.heldRight;
    double counter = hold.counter;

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

    hold.heldLeft = heldLeft;
    hold.heldRight = heldRight;
    hold.counter = counter;
}
} // namespace

Settings settingsFor(float grimeValue)
{
    const float f = grimeValue / 100.0f;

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

    Settings settings;
    settings.drive = f < 0.01f ? 0.0f : 50.0f * f;
    settings.holdPeriod = period;
    settings.bitDepth = juce::jmax(bits, 2.0);
    return settings;
}

void process(juce::AudioBuffer<float>& buffer, const Settings& settings, HoldState hold)
{
    const int numSamples = buffer.getNumSamples();
    const int numChannels = buffer.getNumChannels();
    const double period = settings.holdPeriod;

    if (numSamples <= 0)
        return;

    if (numChannels <= 0)
    {
        advanceCounterOnly(numSamples, period, hold.counter);
        return;
    }

    const SaturateThenQuantise renew(settings.drive, settings.bitDepth);
    float* left = buffer.getWritePointer(0);
    float* right = numChannels >= 2 ? buffer.getWritePointer(1) : nullptr;

    if (period == 1.0)
        renewEverySample(left, right, numSamples, period, renew, hold);
    else
        holdBetweenRenewals(left, right, numSamples, period, renew, hold);
}
} // namespace Grime
