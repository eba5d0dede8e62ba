/*
 * Prints the landmarks in index order as text, appending only the n characters snprintf counted,
 * so no terminating zero enters the bytes.
 */
#include "CanonicalFaceText.h"

#include <cstdio>

#include "CanonicalFace.h"

namespace devicefiles {

std::vector<uint8_t> makeCanonicalFaceText() {
    std::vector<uint8_t> text;
    for (int i = 0; i < canonicalface::kLandmarks101; ++i) {
        const glm::vec2 p = canonicalface::point(i);
        char line[64];
        const int n = std::snprintf(line, sizeof line, "%.6f %.6f\n", p.x, p.y);
        text.insert(text.end(), line, line + n);
    }
    return text;
}

}  // namespace devicefiles
