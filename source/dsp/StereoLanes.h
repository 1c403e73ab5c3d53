#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

// Left and right side by side in the two lanes of one register. Where a stage
// gives both channels the same indices and coefficients, one operation on a
// pair does the work of two scalar ones; every lane rounds exactly as the
// scalar operation would, so the samples come out the same bit for bit. The
// pairs are the compiler's generic vector types: SSE or NEON registers where
// the target has them, plain scalar code where it has not.
namespace StereoLanes
{
using FloatPair = float __attribute__((vector_size(2 * sizeof(float))));
using DoublePair = double __attribute__((vector_size(2 * sizeof(double))));
using Int32Pair = std::int32_t __attribute__((vector_size(2 * sizeof(std::int32_t))));
using Int64Pair = std::int64_t __attribute__((vector_size(2 * sizeof(std::int64_t))));

// Exact: every float is a double.
inline DoublePair toDoublePrecision(FloatPair value) { return __builtin_convertvector(value, DoublePair); }
// Rounds each lane to the nearest float, as a static_cast does.
inline FloatPair toSinglePrecision(DoublePair value) { return __builtin_convertvector(value, FloatPair); }

// The scalar forms let one template serve a single channel as well.
inline double toDoublePrecision(float value) { return value; }
inline float toSinglePrecision(double value) { return static_cast<float>(value); }

// std::abs and std::copysign lane by lane: they only touch the sign bit.
inline float magnitudeOf(float value) { return std::abs(value); }

inline FloatPair magnitudeOf(FloatPair value)
{
    return reinterpret_cast<FloatPair>(reinterpret_cast<Int32Pair>(value) & std::numeric_limits<std::int32_t>::max());
}

inline DoublePair magnitudeOf(DoublePair value)
{
    return reinterpret_cast<DoublePair>(reinterpret_cast<Int64Pair>(value) & std::numeric_limits<std::int64_t>::max());
}

inline DoublePair withSignOf(DoublePair magnitude, DoublePair sign)
{
    const auto signBits = reinterpret_cast<Int64Pair>(sign) & std::numeric_limits<std::int64_t>::min();
    return reinterpret_cast<DoublePair>(reinterpret_cast<Int64Pair>(magnitude) | signBits);
}

// The left and right lines of one delay, always accessed at the same index.
struct LinePair
{
    float* left;
    float* right;

    FloatPair read(int index) const { return FloatPair { left[index], right[index] }; }

    void write(int index, FloatPair value) const
    {
        left[index] = value[0];
        right[index] = value[1];
    }
};

// A single channel's line with the same interface as LinePair.
struct SingleLine
{
    float* samples;

    float read(int index) const { return samples[index]; }
    void write(int index, float value) const { samples[index] = value; }
};

// Circular lines step their index with a compare instead of a division.
inline int nextIndex(int index, int lineLength) { return index + 1 < lineLength ? index + 1 : 0; }
} // namespace StereoLanes
