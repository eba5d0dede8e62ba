// Deterministic noise for the procedural textures: lattice hashes, smooth value noise and its fractal
// sum. Coordinates are in lattice cells; results lie in [0, 1]. Thread: any (no state).
#pragma once
#include <cmath>
#include <cstdint>

namespace devicefiles {

/// A well-mixed 32-bit hash of a lattice point and a seed.
inline uint32_t hash2(int32_t x, int32_t y, uint32_t seed) {
    uint32_t h = static_cast<uint32_t>(x) * 0x8da6b343u ^ static_cast<uint32_t>(y) * 0xd8163841u ^ seed * 0xcb1ab31fu;
    h ^= h >> 16;
    h *= 0x7feb352du;
    h ^= h >> 15;
    h *= 0x846ca68bu;
    h ^= h >> 16;
    return h;
}

/// The hash as a value in [0, 1).
inline float hashUnit(int32_t x, int32_t y, uint32_t seed) {
    return (hash2(x, y, seed) >> 8) * (1.0f / 16777216.0f);
}

/// Value noise: the lattice values interpolated with a smooth (C1) curve.
inline float valueNoise(float x, float y, uint32_t seed) {
    const float fx = std::floor(x);
    const float fy = std::floor(y);
    const int32_t ix = static_cast<int32_t>(fx);
    const int32_t iy = static_cast<int32_t>(fy);
    const float tx = x - fx;
    const float ty = y - fy;
    const float sx = tx * tx * (3.0f - 2.0f * tx);
    const float sy = ty * ty * (3.0f - 2.0f * ty);
    const float a = hashUnit(ix, iy, seed);
    const float b = hashUnit(ix + 1, iy, seed);
    const float c = hashUnit(ix, iy + 1, seed);
    const float d = hashUnit(ix + 1, iy + 1, seed);
    return (a + (b - a) * sx) + ((c + (d - c) * sx) - (a + (b - a) * sx)) * sy;
}

/// Sum of octaves of value noise, each twice as fine and `gain` times as strong; normalised to [0, 1].
inline float fractalNoise(float x, float y, int octaves, float gain, uint32_t seed) {
    float sum = 0.0f;
    float weight = 1.0f;
    float total = 0.0f;
    for (int i = 0; i < octaves; ++i) {
        sum += weight * valueNoise(x, y, seed + static_cast<uint32_t>(i) * 101u);
        total += weight;
        weight *= gain;
        x *= 2.0f;
        y *= 2.0f;
    }
    return sum / total;
}

/// A small deterministic random sequence (xorshift) for placing strokes.
class Random {
  public:
    explicit Random(uint32_t seed) : mState(seed ? seed : 1u) {}
    /// The next value in [0, 1).
    float next() {
        mState ^= mState << 13;
        mState ^= mState >> 17;
        mState ^= mState << 5;
        return (mState >> 8) * (1.0f / 16777216.0f);
    }
    /// The next value in [low, high).
    float between(float low, float high) { return low + (high - low) * next(); }

  private:
    uint32_t mState;
};

}  // namespace devicefiles
