// NV21 test pictures whose four quadrants hold one YUV sample each, so that flips, mirrors and rotations
// all show.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace testsupport {

/// The (Y, U, V) samples of the quadrants: top-left, top-right, bottom-left, bottom-right.
struct Quadrants {
    int yuv[4][3];
};

/// A w x h NV21 picture (full luma plane, then interleaved V and U with the chroma size rounded up) of the
/// quadrants, split at w / 2 and h / 2; each chroma sample takes the quadrant of its top-left luma sample.
inline std::vector<uint8_t> makeNv21(int w, int h, const Quadrants& q) {
    std::vector<uint8_t> p(static_cast<size_t>(w) * h + static_cast<size_t>((w + 1) / 2) * ((h + 1) / 2) * 2);
    auto quadrant = [&](int x, int y) { return (y < h / 2 ? 0 : 2) + (x < w / 2 ? 0 : 1); };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) p[static_cast<size_t>(y) * w + x] = static_cast<uint8_t>(q.yuv[quadrant(x, y)][0]);
    uint8_t* vu = p.data() + static_cast<size_t>(w) * h;
    for (int y = 0; y < (h + 1) / 2; ++y)
        for (int x = 0; x < (w + 1) / 2; ++x) {
            const int k = quadrant(x * 2, y * 2);
            vu[(static_cast<size_t>(y) * ((w + 1) / 2) + x) * 2] = static_cast<uint8_t>(q.yuv[k][2]);
            vu[(static_cast<size_t>(y) * ((w + 1) / 2) + x) * 2 + 1] = static_cast<uint8_t>(q.yuv[k][1]);
        }
    return p;
}

}  // namespace testsupport
