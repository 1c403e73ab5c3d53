#include "dsp/SampleRounding.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace
{
// Bit for bit, so that a lost sign of zero or a different NaN shows.
bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof(double)) == 0; }

// The values where rounding goes wrong when it goes wrong: halves and their
// neighbours, signed zeros, the edges of the int fast path and of the range
// where doubles stop having fractions, and what is not a number at all.
std::vector<double> edgeValues()
{
    constexpr double infinity = std::numeric_limits<double>::infinity();
    std::vector<double> centres { 0.0,    0.5,          1.0,          1.5,       2.5,       3.5,       65535.5,
                                  0x1p30, 0x1p30 - 0.5, 0x1p30 + 0.5, 0x1p31,    0x1p52,    0x1p52 - 0.5, 0x1p53,
                                  0x1p-1074, 0x1p-1022, 1.0e300,      infinity };
    std::vector<double> values;
    for (const double centre : centres)
    {
        for (const double value : { centre, std::nextafter(centre, 0.0), std::nextafter(centre, infinity) })
        {
            values.push_back(value);
            values.push_back(-value);
        }
    }
    values.push_back(std::numeric_limits<double>::quiet_NaN());
    return values;
}

// Products of a quantiser: a sample times a level count, the values these
// functions meet on the audio path.
std::vector<double> quantiserProducts()
{
    std::mt19937 random(7);
    std::uniform_real_distribution<float> sample(-4.0f, 4.0f);
    std::uniform_real_distribution<double> bits(2.0, 16.0);
    std::vector<double> values;
    for (int i = 0; i < 200000; ++i)
        values.push_back(static_cast<double>(sample(random)) * std::pow(2.0, bits(random)));
    return values;
}

struct RoundingForm
{
    const char* name;
    double (*round)(double);
};

// A pair takes its fast path only when both lanes fit it, so each value is
// rounded beside a partner that keeps the pair on one path or the other.
double inPairBesideSmallValue(double value) { return roundHalfAwayFromZero(StereoLanes::DoublePair { 0.25, value })[1]; }
double inPairBesideHugeValue(double value) { return roundHalfAwayFromZero(StereoLanes::DoublePair { value, 1.0e300 })[0]; }

const RoundingForm roundingForms[] = {
    { "one at a time", roundHalfAwayFromZero },
    { "without branches", roundHalfAwayFromZeroWithoutBranches },
    { "in a pair beside a small value", inPairBesideSmallValue },
    { "in a pair beside a huge value", inPairBesideHugeValue },
};
} // namespace

TEST(SampleRounding, EveryFormMatchesStdRoundBitForBitAtTheEdges)
{
    for (const auto& form : roundingForms)
        for (const double value : edgeValues())
            EXPECT_TRUE(sameBits(form.round(value), std::round(value)))
                << form.name << ": " << value << " gave " << form.round(value) << ", not " << std::round(value);
}

TEST(SampleRounding, EveryFormMatchesStdRoundOnQuantiserProducts)
{
    for (const auto& form : roundingForms)
    {
        int mismatches = 0;
        for (const double value : quantiserProducts())
            mismatches += sameBits(form.round(value), std::round(value)) ? 0 : 1;
        EXPECT_EQ(mismatches, 0) << form.name;
    }
}

TEST(SampleRounding, HalvesGoAwayFromZeroAndSmallNegativesKeepTheirSign)
{
    for (const auto& form : roundingForms)
    {
        EXPECT_EQ(form.round(0.5), 1.0) << form.name;
        EXPECT_EQ(form.round(-0.5), -1.0) << form.name;
        EXPECT_EQ(form.round(2.5), 3.0) << form.name;
        EXPECT_EQ(form.round(std::nextafter(0.5, 0.0)), 0.0) << form.name;
        EXPECT_TRUE(std::signbit(form.round(-0.25))) << form.name;
    }
}
