// The sample glasses on the canonical face turned by 25 degrees, drawn by the live processor with the
// face clipping mask: where an arm's far part (behind the clip plane) projects inside the face, the
// camera shows, and behind the far lens the lens stays as it is around the arm's line; where an arm
// projects beside the face, the arm shows; the lenses and rims show over the eyes. The same holds in a
// snap capture. Without face clipping the parts behind the plane vanish beside the face too. Arm and
// frame points come from the canonical face's 3D landmarks as the glasses are laid out on it, and the
// face region from the mean face mesh, both where the record's face matrix puts them.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "CanonicalFace.h"
#include "ModelCaptureRig.h"

namespace {

using glm::mat4;
using glm::vec2;
using glm::vec3;
using modelcapture::Frame;

constexpr float kPi = 3.14159265f;
constexpr float kYawDegrees = 25.0f;  // the yaw of faceinfo_turned.bin

std::string packageFolder() {
    return vexhost::deviceRoot() + "/system/cameradata/veximaging/Sticker/com.vexlo.sample.glasses";
}

std::vector<uint8_t> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

/// The "v" positions of an OBJ file, of the shape named (all shapes when empty).
std::vector<vec3> objVertices(const std::string& path, const std::string& shape = std::string()) {
    std::ifstream in(path);
    std::vector<vec3> out;
    std::string line;
    bool inside = shape.empty();
    while (std::getline(in, line)) {
        if (line.rfind("o ", 0) == 0) inside = shape.empty() || line.substr(2) == shape;
        if (!inside || line.rfind("v ", 0) != 0) continue;
        std::istringstream values(line.substr(2));
        vec3 v;
        values >> v.x >> v.y >> v.z;
        out.push_back(v);
    }
    return out;
}

// How the glasses sit on the canonical face, in face units: lens centres over the eye landmarks 95
// and 96, the lens plane 0.08 in front of the eyes, hinges just outside the temples, arms running
// straight back from the hinges to z = -0.55 and hooking down and back behind the ear.
struct Layout {
    vec2 eye[2];
    vec2 radius;
    float lensZ;
    float hingeX;
    float hingeY;
};

Layout layout() {
    Layout l;
    const vec3 left = canonicalface::point3D(95);
    const vec3 right = canonicalface::point3D(96);
    l.eye[0] = vec2(left);
    l.eye[1] = vec2(right);
    const float half = 0.5f * (right.x - left.x);
    l.radius = vec2(0.66f * half, 0.5f * half);
    l.lensZ = std::max(left.z, right.z) + 0.08f;
    const float temples = 0.5f * (canonicalface::point3D(18).x - canonicalface::point3D(0).x);
    l.hingeX = std::max(1.04f * temples, half + l.radius.x + 0.035f);
    l.hingeY = 0.5f * (left.y + right.y) + 0.25f * l.radius.y;
    return l;
}

/// Points on the centre lines of both arms from their hinges to the end of the ear hook.
std::vector<vec3> armPoints(const Layout& l) {
    std::vector<vec3> out;
    for (float side : {-1.0f, 1.0f}) {
        const float start = l.lensZ - 0.04f;
        for (int k = 0; k <= 40; ++k) out.push_back({side * l.hingeX, l.hingeY, start + (-0.55f - start) * k / 40.0f});
        for (int k = 1; k <= 4; ++k) {
            const float a = 0.5f * kPi * k / 4.0f;
            out.push_back({side * l.hingeX, l.hingeY - 0.09f * (1.0f - std::cos(a)), -0.55f - 0.13f * std::sin(a)});
        }
    }
    return out;
}

/// Convex hull, counter-clockwise in a y-up frame (monotone chain).
std::vector<vec2> hull(std::vector<vec2> p) {
    std::sort(p.begin(), p.end(), [](vec2 a, vec2 b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    const auto cross = [](vec2 o, vec2 a, vec2 b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); };
    std::vector<vec2> h(2 * p.size());
    size_t k = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        while (k >= 2 && cross(h[k - 2], h[k - 1], p[i]) <= 0.0f) --k;
        h[k++] = p[i];
    }
    for (size_t i = p.size() - 1, t = k + 1; i > 0; --i) {
        while (k >= t && cross(h[k - 2], h[k - 1], p[i - 1]) <= 0.0f) --k;
        h[k++] = p[i - 1];
    }
    h.resize(k - 1);
    return h;
}

/// Signed distance from q to the edge of a convex counter-clockwise polygon: positive inside.
float insideBy(const std::vector<vec2>& polygon, vec2 q) {
    float inside = 1e30f;
    for (size_t i = 0; i < polygon.size(); ++i) {
        const vec2 a = polygon[i], e = glm::normalize(polygon[(i + 1) % polygon.size()] - a);
        inside = std::min(inside, e.x * (q.y - a.y) - e.y * (q.x - a.x));
    }
    if (inside >= 0.0f) return inside;
    float outside = 1e30f;  // the distance to the nearest edge segment
    for (size_t i = 0; i < polygon.size(); ++i) {
        const vec2 a = polygon[i], ab = polygon[(i + 1) % polygon.size()] - a;
        const float t = glm::clamp(glm::dot(q - a, ab) / glm::dot(ab, ab), 0.0f, 1.0f);
        outside = std::min(outside, glm::length(q - (a + t * ab)));
    }
    return -outside;
}

constexpr float kMaskMargin = 15.0f;  // pixels: beyond the mask's blurred edge, inside and outside
constexpr float kFrontMargin = 8.0f;  // pixels beyond a drawn line (rim or arm) that its width may cover
constexpr float kBehind = 0.5f;       // clip values below this are well behind the clip plane (1)
constexpr int kShowsDifference = 40;  // a drawn part differs from the camera by at least this much

/// The clip value of a model point with the sample's clip_factor (0, 0, 10, 2). The back camera's
/// detector frame is not mirrored, so its pose angles 1 and 2 are negated: the clip matrix is that of the
/// quaternion of (pitch, yaw, 0) = (0, -25, 0) degrees, and it turns +x away from the camera as the face
/// matrix does: z' = z cos(25) - x sin(25).
float clipValue(vec3 p) {
    const float yaw = glm::radians(kYawDegrees);
    return 10.0f * (p.z * std::cos(yaw) - p.x * std::sin(yaw)) + 2.0f;
}

class GlassesOnTheTurnedHead : public ::testing::Test {
  protected:
    void SetUp() override {
        mRecord = readFile(packageFolder() + "/records/faceinfo_turned.bin");
        ASSERT_FALSE(mRecord.empty()) << "the sample's turned face record is missing";
        mFace = devicefiles::exampleFaceMatrix(devicefiles::examplePlacement(), kYawDegrees);
        // The face region: the mean face mesh of the clipping mask where the face matrix puts it (y up
        // for the hull, turned back to y down when measuring).
        std::vector<vec2> projected;
        for (const vec3& v : objVertices(vexhost::deviceRoot() + "/system/cameradata/face_mean.obj")) {
            const vec2 p = modelcapture::outputPixel(mFace, v, modelcapture::kWidth, modelcapture::kHeight);
            projected.push_back({p.x, -p.y});
        }
        ASSERT_GT(projected.size(), 100u);
        mFaceHull = hull(projected);
        // The lens outlines (the rims' centre lines), which cover what lies behind them.
        const Layout l = layout();
        for (int side = 0; side < 2; ++side) {
            std::vector<vec2> outline;
            for (int k = 0; k < 40; ++k) {
                const float a = 2.0f * kPi * k / 40.0f;
                const float ry = std::sin(a) > 0.0f ? 0.9f * l.radius.y : l.radius.y;
                const vec3 q(l.eye[side].x + l.radius.x * std::cos(a), l.eye[side].y + ry * std::sin(a), l.lensZ);
                const vec2 p = modelcapture::outputPixel(mFace, q, modelcapture::kWidth, modelcapture::kHeight);
                outline.push_back({p.x, -p.y});
            }
            mLensHulls[side] = hull(outline);
        }
    }
    /// How far pixel lies inside the nearer lens outline (negative outside both).
    float insideLens(vec2 pixel) const {
        return std::max(insideBy(mLensHulls[0], vec2(pixel.x, -pixel.y)),
                        insideBy(mLensHulls[1], vec2(pixel.x, -pixel.y)));
    }
    float insideFace(vec2 pixel, int width, int height) const {
        const float sx = static_cast<float>(modelcapture::kWidth) / width;
        const float sy = static_cast<float>(modelcapture::kHeight) / height;
        return insideBy(mFaceHull, vec2(pixel.x * sx, -pixel.y * sy)) / std::max(sx, sy);
    }

    // The far parts of the arms inside the face show the camera (or the bare lens in front of them);
    // beside the face the arms show (with clipping off, only their parts in front of the clip plane);
    // the lens centres and the rims above and below them show the frame. tolerance: per channel.
    void expectGlasses(const Frame& f, int tolerance, bool clipping = true) {
        ASSERT_EQ(modelcapture::kWidth, f.width);
        ASSERT_EQ(modelcapture::kHeight, f.height);
        EXPECT_EQ(rig::kUpright, modelcapture::corners(f));
        const Layout l = layout();
        // Arm points that may be drawn: in front of the clip plane, or (with the mask) not well inside
        // the face. A point where the camera should show keeps clear of them, since an arm seen end-on
        // covers several of its own points.
        std::vector<vec2> drawn;
        for (const vec3& a : armPoints(l)) {
            const vec2 p = modelcapture::outputPixel(mFace, a, f.width, f.height);
            if (clipValue(a) >= kBehind || (clipping && insideFace(p, f.width, f.height) < kMaskMargin)) {
                drawn.push_back(p);
            }
        }
        const auto clearOfDrawnParts = [&](vec2 p) {
            for (vec2 q : drawn) {
                if (glm::length(p - q) < kFrontMargin) return false;
            }
            return true;
        };
        int hidden = 0, beside = 0, goneBeside = 0, throughLens = 0;
        for (const vec3& a : armPoints(l)) {
            const vec2 p = modelcapture::outputPixel(mFace, a, f.width, f.height);
            if (!modelcapture::clearOfQuadrantBorders(p, f.width, f.height, 4.0f)) continue;
            const float inside = insideFace(p, f.width, f.height);
            const rig::Rgb seen = f.at(p);
            const rig::Rgb camera = modelcapture::cameraAt(p, f.width, f.height);
            SCOPED_TRACE("arm point (" + std::to_string(a.x) + ", " + std::to_string(a.z) + ") at " +
                         std::to_string(p.x) + "," + std::to_string(p.y) + ": " + modelcapture::describe(seen));
            const bool behind = clipValue(a) < kBehind && clearOfDrawnParts(p);
            const float lens = insideLens(p);
            if (lens > -kFrontMargin) {
                // Behind a tinted lens a hidden arm leaves the lens as it is a few pixels above and
                // below the arm's line; the rim covers the rest.
                const vec2 off(0.0f, kFrontMargin);
                if (!behind || inside <= kMaskMargin || lens < 1.5f * kFrontMargin || insideLens(p - off) < 2.0f ||
                    insideLens(p + off) < 2.0f) {
                    continue;
                }
                ++throughLens;
                const rig::Rgb above = f.at(p - off), below = f.at(p + off);
                const rig::Rgb around{(above.r + below.r) / 2, (above.g + below.g) / 2, (above.b + below.b) / 2};
                EXPECT_TRUE(rig::near(around, seen, 2 * tolerance))
                    << "the arm shows through the lens; around it " << modelcapture::describe(around);
            } else if (behind && inside > kMaskMargin) {
                ++hidden;
                EXPECT_TRUE(rig::near(camera, seen, tolerance)) << "the arm shows through the face";
            } else if (inside < -kMaskMargin && !clipping && behind) {
                ++goneBeside;
                EXPECT_TRUE(rig::near(camera, seen, tolerance)) << "the arm shows behind the plane without a mask";
            } else if (inside < -kMaskMargin && (clipping || clipValue(a) > 2.0f - kBehind)) {
                ++beside;
                EXPECT_GT(modelcapture::difference(camera, seen), kShowsDifference)
                    << "the arm is missing beside the face";
            }
        }
        // The turned head puts one arm's back across the face and the other's beside it (without
        // clipping, only the far arm's hinge end stays beside the face).
        EXPECT_GE(hidden, 4);
        EXPECT_GE(throughLens, 3);
        EXPECT_GE(beside, clipping ? 4 : 2);
        if (!clipping) {
            EXPECT_GE(goneBeside, 4);
        }
        for (int s = 0; s < 2; ++s) {
            const float lowRim = l.radius.y, highRim = 0.9f * l.radius.y;
            for (vec2 d : {vec2(0.0f), vec2(0.0f, highRim), vec2(0.0f, -lowRim)}) {
                const vec2 p = modelcapture::outputPixel(mFace, vec3(l.eye[s] + d, l.lensZ), f.width, f.height);
                const rig::Rgb seen = f.at(p);
                EXPECT_GT(modelcapture::difference(modelcapture::cameraAt(p, f.width, f.height), seen),
                          kShowsDifference / 2)
                    << "lens " << s << " offset " << d.y << " at " << p.x << "," << p.y << ": "
                    << modelcapture::describe(seen);
            }
        }
    }

    /// The left lens's centre shows the lens over the camera.
    bool lensShows(const Frame& f) const {
        const vec2 p = modelcapture::outputPixel(mFace, vec3(layout().eye[0], layout().lensZ), f.width, f.height);
        return modelcapture::difference(modelcapture::cameraAt(p, f.width, f.height), f.at(p)) > kShowsDifference / 2;
    }

    std::vector<uint8_t> mRecord;
    mat4 mFace{1.0f};
    std::vector<vec2> mFaceHull;
    std::vector<vec2> mLensHulls[2];
};

// The layout above is the one the sample's model file has: every arm point lies inside the arm, within
// half a segment (about 0.04 face units) and the cross-section's half diagonal of a vertex of its
// "arms" shape, and between the arm's first and last vertices.
TEST_F(GlassesOnTheTurnedHead, ArmPointsLieOnTheSamplesArms) {
    const std::vector<vec3> arms = objVertices(packageFolder() + "/assets/glasses/3D_model_0/model.obj", "arms");
    ASSERT_GT(arms.size(), 100u);
    for (const vec3& a : armPoints(layout())) {
        float nearest = 1e30f;
        vec3 low(1e30f), high(-1e30f);
        for (const vec3& v : arms) {
            nearest = std::min(nearest, glm::length(v - a));
            if (v.x * a.x <= 0.0f) continue;  // the other arm
            low = glm::min(low, v);
            high = glm::max(high, v);
        }
        SCOPED_TRACE(std::to_string(a.x) + "," + std::to_string(a.y) + "," + std::to_string(a.z));
        EXPECT_LT(nearest, 0.05f);
        EXPECT_TRUE(glm::all(glm::lessThanEqual(low, a)) && glm::all(glm::lessThanEqual(a, high)));
    }
}

TEST_F(GlassesOnTheTurnedHead, FarArmHidesBehindTheFaceInPreviewAndSnapCapture) {
    modelcapture::StickerRig r(packageFolder() + ",glasses,sticker", mRecord);
    const Frame preview = r.settle([&](const Frame& f) { return lensShows(f); });
    ASSERT_FALSE(preview.rgba.empty()) << "the glasses never showed in the preview";
    modelcapture::saveForViewing(preview, "model_capture_glasses_preview.png");
    {
        SCOPED_TRACE("preview");
        expectGlasses(preview, 10);
    }

    const Frame capture = r.snapCapture();
    ASSERT_FALSE(capture.rgba.empty()) << "no snap capture arrived";
    modelcapture::saveForViewing(capture, "model_capture_glasses_snap.png");
    SCOPED_TRACE("snap capture");
    expectGlasses(capture, 18);
}

// The same package without face_clipping: no mask, so whatever lies behind the clip plane is gone
// everywhere, beside the face as well; the front is drawn as before.
TEST_F(GlassesOnTheTurnedHead, WithoutFaceClippingTheFarPartsVanishEverywhere) {
    std::string pattern = (std::filesystem::temp_directory_path() / "vexlo-glasses-XXXXXX").string();
    ASSERT_NE(nullptr, mkdtemp(pattern.data()));
    const std::filesystem::path copy = std::filesystem::path(pattern) / "com.vexlo.sample.glasses";
    std::filesystem::copy(packageFolder(), copy, std::filesystem::copy_options::recursive);
    const std::filesystem::path description = copy / "assets" / "glasses" / "sticker.json";
    std::ifstream in(description);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    const std::string key = ", \"face_clipping\": 1";
    const size_t at = text.find(key);
    ASSERT_NE(std::string::npos, at) << text;
    text.erase(at, key.size());
    std::ofstream(description, std::ios::trunc) << text;
    {
        modelcapture::StickerRig r(copy.string() + ",glasses,sticker", mRecord);
        const Frame preview = r.settle([&](const Frame& f) { return lensShows(f); });
        ASSERT_FALSE(preview.rgba.empty()) << "the glasses never showed in the preview";
        modelcapture::saveForViewing(preview, "model_capture_glasses_unclipped_preview.png");
        expectGlasses(preview, 10, false);
    }
    std::error_code ec;
    std::filesystem::remove_all(pattern, ec);
}

}  // namespace
