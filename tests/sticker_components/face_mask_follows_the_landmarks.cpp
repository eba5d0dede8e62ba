// The face mask on the canonical face: every pixel of the preview shows the mask picture at the place
// that the mesh and the face's decoded points put there (the landmarks exactly where the canonical
// face has them in the picture), the mouth and everything off the face stay clear, for a 101-landmark
// face and then, on the next frame, a 165-landmark front-camera face; one drawing call is skipped after
// reset(); without landmarks, picture or finite points nothing is drawn.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <gtest/gtest.h>

#include "ComponentTestSupport.h"
#include "StickerGlSupport.h"
#include "sticker/component/ComponentFaceMask.h"

namespace {

using glm::vec2;
using gltest::Picture;
using gltest::Rgba;
using stickergl::kClear;

constexpr int kWidth = 400;
constexpr int kHeight = 320;
constexpr int kPictureSide = 256;
constexpr int kCell = 16;  // texels per checker cell

Rgba cellColour(int cx, int cy) {
    return Rgba{static_cast<uint8_t>(cx * 16), static_cast<uint8_t>(cy * 16), 128, 255};
}

// A checker of 16 x 16 cells, each of its own colour.
Picture checker() {
    Picture p = stickergl::solid(kPictureSide, kPictureSide, kClear);
    for (int y = 0; y < kPictureSide; ++y) {
        for (int x = 0; x < kPictureSide; ++x)
            p.pixels[static_cast<size_t>(y) * kPictureSide + x] = cellColour(x / kCell, y / kCell);
    }
    return p;
}

// The checker's colour at picture point uv, or false within margin texels of a cell border.
bool checkerAt(vec2 uv, float margin, Rgba* out) {
    const vec2 t = uv * static_cast<float>(kPictureSide);
    const vec2 inCell = t - glm::floor(t / static_cast<float>(kCell)) * static_cast<float>(kCell);
    if (inCell.x < margin || inCell.y < margin || inCell.x > kCell - margin || inCell.y > kCell - margin) return false;
    *out = cellColour(static_cast<int>(t.x) / kCell, static_cast<int>(t.y) / kCell);
    return true;
}

double cross(vec2 a, vec2 b, vec2 c) {
    return static_cast<double>(b.x - a.x) * (c.y - a.y) - static_cast<double>(b.y - a.y) * (c.x - a.x);
}

struct Expected {
    enum { CLEAR, COLOUR, SKIP } kind = CLEAR;
    Rgba colour = kClear;
};

// What each pixel of the target (row 0 at the bottom, preview y down) should show: the mesh laid on the
// face's points, the picture sampled at the interpolated texture coordinate.
std::vector<Expected> expectedPicture(const facemask::Mesh& mesh, const FaceInfo::Face& face) {
    std::vector<Expected> out(static_cast<size_t>(kWidth) * kHeight);
    constexpr double kEdge = 0.05;  // pixels: a centre this close to a triangle's edge is not judged
    for (int t = 0; t < mesh.triangleCount; ++t) {
        const uint8_t* i = mesh.indices + 3 * t;
        const vec2 p[3] = {components::pointOf(face, i[0]), components::pointOf(face, i[1]),
                           components::pointOf(face, i[2])};
        const vec2 uv[3] = {{mesh.texcoords[2 * i[0]], mesh.texcoords[2 * i[0] + 1]},
                            {mesh.texcoords[2 * i[1]], mesh.texcoords[2 * i[1] + 1]},
                            {mesh.texcoords[2 * i[2]], mesh.texcoords[2 * i[2] + 1]}};
        const double area = cross(p[0], p[1], p[2]);
        if (std::fabs(area) < 1e-9) continue;  // the empty closing triangle
        // Texels per pixel of this triangle's affine map, for the filtering margin.
        const glm::mat2 toPicture =
            glm::mat2(uv[1] - uv[0], uv[2] - uv[0]) * glm::inverse(glm::mat2(p[1] - p[0], p[2] - p[0]));
        const float texelsPerPixel = kPictureSide * std::max(glm::length(toPicture[0]), glm::length(toPicture[1]));
        const float margin = 1.0f + 1.5f * texelsPerPixel;
        const vec2 lo = glm::min(p[0], glm::min(p[1], p[2]));
        const vec2 hi = glm::max(p[0], glm::max(p[1], p[2]));
        for (int y = std::max(0, static_cast<int>(lo.y) - 1); y <= std::min(kHeight - 1, static_cast<int>(hi.y) + 1);
             ++y) {
            for (int x = std::max(0, static_cast<int>(lo.x) - 1); x <= std::min(kWidth - 1, static_cast<int>(hi.x) + 1);
                 ++x) {
                const vec2 q(x + 0.5f, y + 0.5f);
                double lambda[3];
                double nearest = 1e9;
                for (int k = 0; k < 3; ++k) {
                    const vec2 a = p[(k + 1) % 3];
                    const vec2 b = p[(k + 2) % 3];
                    lambda[k] = cross(a, b, q) / area;
                    nearest = std::min(nearest, lambda[k] * std::fabs(area) / glm::length(b - a));
                }
                Expected& e = out[static_cast<size_t>(kHeight - 1 - y) * kWidth + x];
                if (nearest < -kEdge) continue;
                if (nearest < kEdge) {
                    if (e.kind == Expected::CLEAR) e.kind = Expected::SKIP;
                    continue;
                }
                const vec2 at = static_cast<float>(lambda[0]) * uv[0] + static_cast<float>(lambda[1]) * uv[1] +
                                static_cast<float>(lambda[2]) * uv[2];
                Rgba c;
                e.kind = checkerAt(at, margin, &c) ? Expected::COLOUR : Expected::SKIP;
                e.colour = c;
            }
        }
    }
    return out;
}

::testing::AssertionResult shows(const Picture& got, const std::vector<Expected>& want, int* coloured) {
    int failures = 0;
    *coloured = 0;
    std::string report;
    for (int row = 0; row < got.height; ++row) {
        for (int x = 0; x < got.width; ++x) {
            const Expected& e = want[static_cast<size_t>(row) * got.width + x];
            if (e.kind == Expected::SKIP) continue;
            const Rgba w = e.kind == Expected::COLOUR ? e.colour : kClear;
            *coloured += e.kind == Expected::COLOUR;
            const Rgba g = got.at(x, row);
            if (!(g == w) && ++failures <= 5) {
                report += " (" + std::to_string(x) + "," + std::to_string(got.height - 1 - row) + ") got " +
                          ::testing::PrintToString(g) + " want " + ::testing::PrintToString(w) + ";";
            }
        }
    }
    if (failures) return ::testing::AssertionFailure() << failures << " pixels differ:" << report;
    return ::testing::AssertionSuccess();
}

class FaceMask : public stickergl::StickerDraw {
  protected:
    void SetUp() override {
        StickerDraw::SetUp();
        prepare(kWidth, kHeight);
        mPackage.writeFrame("mask/face_mask_1", 0, checker());
    }

    Picture drawOnce(ComponentFaceMask& mask) {
        begin();
        mask.onDrawFrame(*mManager, mInfo, nullptr);
        return end();
    }

    static bool empty(const Picture& p) {
        return std::all_of(p.pixels.begin(), p.pixels.end(), [](const Rgba& c) { return c == kClear; });
    }

    canonicalface::Placement placement(float roll) const {
        canonicalface::Placement pl;
        pl.previewWidth = kWidth;
        pl.previewHeight = kHeight;
        pl.centreX = 205;
        pl.centreY = 165;
        pl.scale = 260;
        pl.roll = roll;
        return pl;
    }

    stickergl::FramePackage mPackage;
};

TEST_F(FaceMask, ThePictureLiesOnTheMeshInBothLayouts) {
    const StickerInfo::Component r = stickergl::record(StickerInfo::CATEGORY_FACE_MASK, 1, 1, 1);
    ComponentFaceMask mask(mPackage.name(), "mask", 0, r);
    EXPECT_STREQ("mask/face_mask_1", mask.getAssetPath());
    mask.initialize();
    // Client-memory indices must not be read through a bound element buffer.
    GLuint stray = 0;
    glGenBuffers(1, &stray);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, stray);
    const uint8_t junk[4] = {200, 200, 200, 200};
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof(junk), junk, GL_STATIC_DRAW);

    struct Frame {
        const char* what;
        int version;
        int cameraMode;
        float roll;
        int points;
        int triangles;
    };
    // One component, the layout changing between frames.
    const Frame frames[] = {{"version 2, rear camera", 2, 10, 0.0f, 108, 164},
                            {"version 4, front camera, turned", 4, 11, 15.0f, 172, 283},
                            {"version 1, rear camera, turned", 1, 10, -10.0f, 108, 164}};
    for (const Frame& f : frames) {
        SCOPED_TRACE(f.what);
        const canonicalface::Placement pl = placement(f.roll);
        FaceInfo::Face face = components::decodedFace(pl, f.version, f.cameraMode);
        mask.setData(IComponent::DATA_POSITION, 1, 2, nullptr);  // not the mask's
        mask.setData(IComponent::DATA_LANDMARKS, 0, static_cast<float>(f.version), &face);
        EXPECT_EQ(f.points, mask.getPointCount());
        EXPECT_EQ(f.triangles, mask.getTriangleCount());
        float ignored[16] = {};  // the mask does not use the group matrix
        begin();
        mask.onDrawFrame(*mManager, mInfo, ignored);
        const Picture out = end();

        const facemask::Mesh& mesh = facemask::meshForVersion(static_cast<float>(f.version));
        int coloured = 0;
        EXPECT_TRUE(shows(out, expectedPicture(mesh, face), &coloured));
        EXPECT_GT(coloured, 10000);
        // Named places: the nose tip and an eye centre show the picture where the canonical face has
        // them; the middle of the closed mouth stays clear.
        for (int landmark : {98, 95, 99}) {
            const vec2 at = canonicalface::toPixels(canonicalface::point(landmark), pl, f.cameraMode);
            Rgba want;
            if (!checkerAt(canonicalface::point(landmark), 3.0f, &want)) continue;
            EXPECT_EQ(want, stickergl::StickerDraw::atPreview(out, at.x, at.y)) << "landmark " << landmark;
        }
        const vec2 mouth =
            canonicalface::toPixels((canonicalface::point(89) + canonicalface::point(93)) * 0.5f, pl, f.cameraMode);
        EXPECT_EQ(kClear, stickergl::StickerDraw::atPreview(out, mouth.x, mouth.y)) << "the mouth is open";
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, stray);
    glDeleteBuffers(1, &stray);
    mask.release();
    EXPECT_FALSE(mask.hasPoints());
}

TEST_F(FaceMask, AfterResetExactlyOneDrawingCallIsSkipped) {
    ComponentFaceMask mask(mPackage.name(), "mask", 0, stickergl::record(StickerInfo::CATEGORY_FACE_MASK, 1, 1, 1));
    mask.initialize();
    FaceInfo::Face face = components::decodedFace(placement(0), 2, 10);
    mask.setData(IComponent::DATA_LANDMARKS, 0, 2.0f, &face);
    EXPECT_FALSE(empty(drawOnce(mask)));
    mask.reset();
    EXPECT_EQ(0, mask.reset());
    EXPECT_TRUE(empty(drawOnce(mask)));
    EXPECT_FALSE(empty(drawOnce(mask)));
    EXPECT_FALSE(empty(drawOnce(mask)));
    mask.release();
}

TEST_F(FaceMask, WithoutLandmarksPictureOrFinitePointsNothingIsDrawn) {
    FaceInfo::Face face = components::decodedFace(placement(0), 2, 10);
    {
        SCOPED_TRACE("no landmarks yet, and a landmark call without a face");
        ComponentFaceMask mask(mPackage.name(), "mask", 0, stickergl::record(StickerInfo::CATEGORY_FACE_MASK, 1, 1, 1));
        mask.initialize();
        mask.setData(IComponent::DATA_LANDMARKS, 0, 2.0f, nullptr);
        EXPECT_FALSE(mask.hasPoints());
        EXPECT_TRUE(empty(drawOnce(mask)));
        mask.setData(IComponent::DATA_LANDMARKS, 0, 2.0f, &face);
        mask.setData(IComponent::DATA_LANDMARKS, 0, 4.0f, nullptr);  // keeps the points it has
        EXPECT_EQ(108, mask.getPointCount());
        EXPECT_FALSE(empty(drawOnce(mask)));
        mask.release();
    }
    {
        SCOPED_TRACE("no picture");
        ComponentFaceMask mask(mPackage.name(), "mask", 0, stickergl::record(StickerInfo::CATEGORY_FACE_MASK, 7, 1, 1));
        mask.initialize();
        mask.setData(IComponent::DATA_LANDMARKS, 0, 2.0f, &face);
        EXPECT_TRUE(empty(drawOnce(mask)));
        mask.release();
    }
    {
        SCOPED_TRACE("a point that is not finite");
        ComponentFaceMask mask(mPackage.name(), "mask", 0, stickergl::record(StickerInfo::CATEGORY_FACE_MASK, 1, 1, 1));
        mask.initialize();
        FaceInfo::Face wild = face;
        wild.points[104][1] = NAN;  // a forehead point
        mask.setData(IComponent::DATA_LANDMARKS, 0, 2.0f, &wild);
        EXPECT_TRUE(empty(drawOnce(mask)));
        wild.points[104][1] = INFINITY;
        mask.setData(IComponent::DATA_LANDMARKS, 0, 2.0f, &wild);
        EXPECT_TRUE(empty(drawOnce(mask)));
        mask.setData(IComponent::DATA_LANDMARKS, 0, 2.0f, &face);
        EXPECT_FALSE(empty(drawOnce(mask)));
        mask.release();
    }
}

}  // namespace
