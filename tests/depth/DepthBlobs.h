// Builds depth blobs: a big-endian 16-bit width and height, then the map's bytes row after row.
#pragma once
#include <cstdint>
#include <vector>

namespace depthtest {

inline std::vector<unsigned char> blob(int width, int height, const std::vector<uint8_t>& map) {
    std::vector<unsigned char> out = {static_cast<unsigned char>(width >> 8), static_cast<unsigned char>(width & 0xff),
                                      static_cast<unsigned char>(height >> 8),
                                      static_cast<unsigned char>(height & 0xff)};
    out.insert(out.end(), map.begin(), map.end());
    return out;
}

inline std::vector<unsigned char> filled(int width, int height, uint8_t value) {
    return blob(width, height, std::vector<uint8_t>(static_cast<size_t>(width) * height, value));
}

}  // namespace depthtest
