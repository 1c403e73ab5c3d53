#pragma once

#include <array>
#include <cstring>

// Four consecutive samples of one line in the four lanes of one register.
// Where the next few samples of a stretch do not depend on one another, one
// operation on a quad does the work of four scalar ones; every lane rounds
// exactly as the scalar operation would, so the samples come out the same bit
// for bit. Like the stereo pairs, quads are the compiler's generic vector
// types.
namespace SampleQuads
{
constexpr int quadLength = 4;

using FloatQuad = float __attribute__((vector_size(quadLength * sizeof(float))));

// Lines and audio buffers give no alignment, so quads are copied in and out.
inline FloatQuad loadQuad(const float* samples)
{
    FloatQuad quad;
    std::memcpy(&quad, samples, sizeof(quad));
    return quad;
}

inline void storeQuad(float* samples, FloatQuad quad) { std::memcpy(samples, &quad, sizeof(quad)); }

// One sample or the quad that starts there, so that one template serves the
// samples of a stretch four at a time and those left over one at a time.
template <typename Value>
Value loadSamples(const float* samples);

template <>
inline float loadSamples<float>(const float* samples)
{
    return *samples;
}

template <>
inline FloatQuad loadSamples<FloatQuad>(const float* samples)
{
    return loadQuad(samples);
}

inline void storeSamples(float* samples, float value) { *samples = value; }
inline void storeSamples(float* samples, FloatQuad value) { storeQuad(samples, value); }

// Lane j of quad i of the result is lane i of quad j of the argument: four
// lines' quads become each sample's value on all four lines, and back.
inline std::array<FloatQuad, quadLength> transposed(const std::array<FloatQuad, quadLength>& quads)
{
    const FloatQuad firstHalves01 = __builtin_shufflevector(quads[0], quads[1], 0, 4, 1, 5);
    const FloatQuad secondHalves01 = __builtin_shufflevector(quads[0], quads[1], 2, 6, 3, 7);
    const FloatQuad firstHalves23 = __builtin_shufflevector(quads[2], quads[3], 0, 4, 1, 5);
    const FloatQuad secondHalves23 = __builtin_shufflevector(quads[2], quads[3], 2, 6, 3, 7);
    return { __builtin_shufflevector(firstHalves01, firstHalves23, 0, 1, 4, 5),
             __builtin_shufflevector(firstHalves01, firstHalves23, 2, 3, 6, 7),
             __builtin_shufflevector(secondHalves01, secondHalves23, 0, 1, 4, 5),
             __builtin_shufflevector(secondHalves01, secondHalves23, 2, 3, 6, 7) };
}
} // namespace SampleQuads
