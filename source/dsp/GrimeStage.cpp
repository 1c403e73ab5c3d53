#include "GrimeStage.h"

#include "SampleRounding.h"
#include "StereoLanes.h"

#include <cmath>

namespace Grime
{
namespace
{
using namespace StereoLanes;

// The two forms of the rounding give the same results; each loop below takes
// the one that suits its shape.
struct RoundedInVectorLoops
{
    static double round(double value) { return roundHalfAwayFromZeroWithoutBranches(value); }
};

struct RoundedOneAtATime
{
    template <typename Value>
    static Value round(Value value)
    {
        return roundHalfAwayFromZero(value);
    }
};

// Saturates and quantises the samples that renew the hold, one channel's
// sample or both channels' as a pair, with everything that only depends on
// the block's settings worked out once.
template <typename Rounding>
class SaturateThenQuantise
{
public:
    SaturateThenQuantise(float driveToUse, const Levels& levelsToUse) : drive(driveToUse), levels(levelsToUse) {}

    template <typename Samples>
    Samples operator()(Samples input) const
    {
        Samples x = input;
        if (drive > 0.0f)
            x = ((drive + 1.0f) * x) / (magnitudeOf(x) * drive + 1.0f);

        const auto whole = Rounding::round(toDoublePrecision(x) * levels.count);
        return toSinglePrecision(levels.exactStep != 0.0 ? whole * levels.exactStep : whole / levels.count);
    }

private:
    float drive;
    Levels levels;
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
void renewEverySample(float* left, float* right, int numSamples, double period,
                      SaturateThenQuantise<RoundedInVectorLoops> renew,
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

// Left and right renew together as the two lanes of a pair; a mono block
// renews its one channel alone. Working on a local copy of the held samples
// keeps them out of the loop's memory traffic: the compiler cannot tell the
// hold state apart from the samples it writes.
template <typename Channels, typename Samples>
Samples holdBetweenRenewals(const Channels& channels, Samples held, int numSamples, double period,
                            const SaturateThenQuantise<RoundedOneAtATime>& renew, double& counterToCarry)
{
    double counter = counterToCarry;

    for (int i = 0; i < numSamples; ++i)
    {
        const double next = counter + 1.0;

        if (next >= period)
            held = renew(channels.read(i));

        channels.write(i, held);
        counter = next >= period ? next - period : next;
    }

    counterToCarry = counter;
    return held;
}
} // namespace

Levels levelsFor(double bitDepth)
{
    Levels levels;
    levels.count = std::pow(2.0, bitDepth);
    // The reciprocal of a power of two is exact, and multiplying by it gives
    // the same result as dividing by the power; the level counts of
    // fractional bit depths must be divided by, which 0 marks.
    int exponent = 0;
    levels.exactStep = std::frexp(levels.count, &exponent) == 0.5 ? 1.0 / levels.count : 0.0;
    return levels;
}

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

void process(juce::AudioBuffer<float>& buffer, const Settings& settings, const Levels& levels, HoldState hold)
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

    float* left = buffer.getWritePointer(0);
    float* right = numChannels >= 2 ? buffer.getWritePointer(1) : nullptr;

    if (period == 1.0)
    {
        renewEverySample(left, right, numSamples, period, { settings.drive, levels }, hold);
    }
    else if (right != nullptr)
    {
        const auto held = holdBetweenRenewals(LinePair { left, right }, FloatPair { hold.heldLeft, hold.heldRight },
                                              numSamples, period, { settings.drive, levels }, hold.counter);
        hold.heldLeft = held[0];
        hold.heldRight = held[1];
    }
    else
    {
        hold.heldLeft = holdBetweenRenewals(SingleLine { left }, hold.heldLeft, numSamples, period,
                                            { settings.drive, levels }, hold.counter);
    }
}
} // namespace Grime
