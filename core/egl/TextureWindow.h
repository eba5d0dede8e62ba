// The part of a camera texture that holds the picture, read off the texture's transform matrix (a
// consumer's transform folds in the frame's crop), and texture coordinates mapped into that part. The
// transform's flips are left out: the geometry tables orient the picture. No GL. Any thread.
#pragma once

struct TextureWindow {
    /// The window in texture coordinates (row 0 of the buffer at t = 0); s0 <= s1, t0 <= t1.
    float s0 = 0.0f;
    float t0 = 0.0f;
    float s1 = 1.0f;
    float t1 = 1.0f;

    /// The rectangle a column-major 4x4 transform maps 0..1 onto. A transform that maps it onto no
    /// area, or one with a value that is not finite, gives the whole texture. The identity and a
    /// frame's transform without a crop give the whole texture too.
    static TextureWindow of(const float transform[16]);

    bool isWhole() const;

    /// pairs (s, t) over the picture (0..1) -> the same places of the texture.
    void map(const float* in, float* out, int pairs) const;

    /// The transform with this window taken out: the transform of a texture that the picture fills.
    void removeFrom(float transform[16]) const;
};
