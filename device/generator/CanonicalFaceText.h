// The canonical face's 2D landmarks as text, for programs that draw the face themselves (the example's camera scene).
// Thread: any.
#pragma once

#include <cstdint>
#include <vector>

namespace devicefiles {

/// The 101 common landmarks in face units (u right, v down, the face inside 0..1), one "u v" pair per line in
/// index order, six decimals.
std::vector<uint8_t> makeCanonicalFaceText();

}  // namespace devicefiles
