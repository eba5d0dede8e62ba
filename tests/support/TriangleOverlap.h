// Plane geometry of mesh tests: the winding of a triangle and whether two triangles' interiors meet.
#pragma once
#include <algorithm>
#include <array>

#include <glm/glm.hpp>

namespace planar {

using Corners = std::array<glm::vec2, 3>;

/// Twice the signed area of (a, b, c): positive when they turn counter-clockwise (y up).
inline double cross(glm::vec2 a, glm::vec2 b, glm::vec2 c) {
    return static_cast<double>(b.x - a.x) * (c.y - a.y) - static_cast<double>(b.y - a.y) * (c.x - a.x);
}

/// True when the interiors of the two triangles meet: no edge line of either separates them by more
/// than tolerance (in the points' units), so triangles that only share an edge or a corner do not.
inline bool overlap(const Corners& a, const Corners& b, double tolerance) {
    for (const Corners* t : {&a, &b}) {
        for (int e = 0; e < 3; ++e) {
            const glm::vec2 p = (*t)[e];
            const glm::vec2 q = (*t)[(e + 1) % 3];
            const glm::dvec2 n = glm::normalize(glm::dvec2(-(q.y - p.y), q.x - p.x));
            double minA = 1e30, maxA = -1e30, minB = 1e30, maxB = -1e30;
            for (int k = 0; k < 3; ++k) {
                const double pa = n.x * a[k].x + n.y * a[k].y;
                const double pb = n.x * b[k].x + n.y * b[k].y;
                minA = std::min(minA, pa);
                maxA = std::max(maxA, pa);
                minB = std::min(minB, pb);
                maxB = std::max(maxB, pb);
            }
            if (maxA <= minB + tolerance || maxB <= minA + tolerance) return false;
        }
    }
    return true;
}

}  // namespace planar
