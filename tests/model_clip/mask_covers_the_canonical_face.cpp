// Drawn from the canonical face's record, the mask covers the face's landmark outline: red 1 well
// inside, 0 well outside, falling softly through one half at the outline after the blur; clip factor
// 0.5 halves it about the face's origin; a capture's flipped projection masks the flipped face.
#include <cmath>

#include "ClipFixture.h"
#include "platform/math/GLMath.h"

namespace {

using gltest::Picture;
using modelclip::halfCrossing;
using modelclip::landmark;
using modelclip::MaskTest;
using modelclip::redAt;

// The blurred edge runs about 50 pixels either side of the outline in this preview; "well" inside or
// outside is further than this.
constexpr float kMargin = 64.0f;
// Where the red falls through one half may lie this far from the outline (the blur rounds corners).
constexpr float kEdgeTolerance = 6.0f;

// The x of the jaw outline's left (or right) side at preview height y.
float outlineXAt(float y, bool right) {
    const std::vector<glm::vec2> jaw = modelclip::jawOutline();
    const int from = right ? 9 : 0, to = right ? 18 : 9;
    for (int i = from; i < to; ++i) {
        const glm::vec2 a = jaw[i], b = jaw[i + 1];
        if ((a.y - y) * (b.y - y) <= 0.0f && a.y != b.y) return a.x + (b.x - a.x) * (y - a.y) / (b.y - a.y);
    }
    return NAN;
}

class CanonicalMask : public MaskTest {
  protected:
    void TearDown() override {
        if (mClip != nullptr) mClip->release(*mManager);
        mClip = nullptr;
        MaskTest::TearDown();
    }
    Picture draw(float clipFactor = 1.0f) {
        return drawMask(*mClip, mRecord.faceMatrix, mRecord.projection, clipFactor);
    }

    android::sp<ClipHelper> mClip = new ClipHelper();
    modelclip::CanonicalRecord mRecord;
};

TEST_F(CanonicalMask, RedOneWellInsideTheOutlineAndZeroWellOutside) {
    const Picture mask = draw();
    modelclip::save(mask, "canonical_face");
    const std::vector<glm::vec2> jaw = modelclip::jawOutline();
    const float templeLine = std::max(jaw.front().y, jaw.back().y);
    // The forehead closes the outline above the temples; it ends below two and a half brow heights
    // above the brows.
    const float browTop = std::min(landmark(21).y, landmark(32).y);
    const float browHeight = landmark(95).y - browTop;
    const float foreheadLimit = browTop - 2.5f * browHeight;
    int inside = 0, outside = 0;
    for (float y = 4.0f; y < modelclip::kHeight; y += 8.0f) {
        for (float x = 4.0f; x < modelclip::kWidth; x += 8.0f) {
            const glm::vec2 p(x, y);
            const float d = modelclip::distanceToEdge(jaw, p);
            const float red = redAt(mask, x, y);
            if (modelclip::inside(jaw, p) && d > kMargin) {
                EXPECT_GE(red, 0.98f) << "inside at " << x << ", " << y;
                ++inside;
            } else if ((!modelclip::inside(jaw, p) && d > kMargin && y > templeLine) || y < foreheadLimit - kMargin) {
                EXPECT_LE(red, 0.02f) << "outside at " << x << ", " << y;
                ++outside;
            }
        }
    }
    EXPECT_GT(inside, 30);
    EXPECT_GT(outside, 1500);
    // The forehead between and above the brows is face.
    for (int i : {97, 24, 29}) EXPECT_GE(redAt(mask, landmark(i).x, landmark(i).y), 0.97f) << "landmark " << i;
}

TEST_F(CanonicalMask, TheRedFallsSoftlyThroughOneHalfAtTheOutline) {
    const Picture mask = draw();
    const float centreX = landmark(99).x;
    // The cheeks and the jaw: rows through the outline's landmarks, scanned from the face's middle out.
    for (int i : {2, 3, 4, 5, 6, 12, 13, 14, 15, 16}) {
        SCOPED_TRACE(i);
        const glm::vec2 edge = landmark(i);
        const bool right = i > 9;
        const float expected = outlineXAt(edge.y, right);
        const float crossing = halfCrossing(mask, edge.y, centreX, right ? modelclip::kWidth - 1.0f : 0.0f);
        EXPECT_NEAR(expected, crossing, kEdgeTolerance);
        // Soft: neither 0 nor 1 a quarter of the blur inside and outside the outline.
        const float out = right ? 16.0f : -16.0f;
        EXPECT_GT(redAt(mask, expected - out, edge.y), 0.6f);
        EXPECT_LT(redAt(mask, expected - out, edge.y), 0.97f);
        EXPECT_GT(redAt(mask, expected + out, edge.y), 0.03f);
        EXPECT_LT(redAt(mask, expected + out, edge.y), 0.4f);
    }
    // The chin, down the column through it.
    const glm::vec2 chin = landmark(9);
    float y = landmark(99).y;
    while (y < modelclip::kHeight - 1 && redAt(mask, chin.x, y) >= 0.5f) ++y;
    EXPECT_NEAR(chin.y, y, kEdgeTolerance);
}

TEST_F(CanonicalMask, ClipFactorHalfHalvesTheMaskAboutTheFaceOrigin) {
    const Picture full = draw(1.0f);
    const Picture half = draw(0.5f);
    modelclip::save(half, "clip_factor_half");
    // The face model space's origin: the midline at the height of face unit 0.5.
    const float midline = canonicalface::point(0).x - canonicalface::point3D(0).x;
    const glm::vec2 origin = canonicalface::toPixels({midline, 0.5f}, devicefiles::examplePlacement());
    EXPECT_GE(redAt(half, origin.x, origin.y), 0.9f);
    for (bool right : {false, true}) {
        SCOPED_TRACE(right);
        const float edge = outlineXAt(origin.y, right);
        const float end = right ? modelclip::kWidth - 1.0f : 0.0f;
        EXPECT_NEAR(edge, halfCrossing(full, origin.y, origin.x, end), kEdgeTolerance);
        // The half-size face is narrow next to the blur, which pulls its edge in by a few pixels more.
        EXPECT_NEAR(origin.x + (edge - origin.x) * 0.5f, halfCrossing(half, origin.y, origin.x, end),
                    2.0f * kEdgeTolerance);
    }
    // Well outside the half face, where the whole face is still red 1.
    const float cheek = origin.x + (outlineXAt(origin.y, false) - origin.x) * 0.75f;
    EXPECT_GE(redAt(full, cheek + 40.0f, origin.y), 0.98f);
    EXPECT_LE(redAt(half, cheek - 40.0f, origin.y), 0.1f);
}

// A capture draws through a projection flipped upside down (its rows are read top first): the mask is
// the preview's mask upside down, not culled away.
TEST_F(CanonicalMask, AFlippedProjectionMasksTheFlippedFace) {
    const Picture upright = draw();
    GLMath::scaleM(mRecord.projection, 1.0f, -1.0f, 1.0f);
    const Picture flipped = draw();
    modelclip::save(flipped, "flipped_projection");
    int covered = 0;
    float worst = 0.0f;
    for (int y = 0; y < modelclip::kHeight; ++y) {
        for (int x = 0; x < modelclip::kWidth; ++x) {
            const float a = upright.at(x, y).r / 255.0f;
            const float b = flipped.at(x, modelclip::kHeight - 1 - y).r / 255.0f;
            worst = std::max(worst, std::fabs(a - b));
            covered += b > 0.5f;
        }
    }
    EXPECT_GT(covered, 30000);
    EXPECT_LT(worst, 0.1f);
}

}  // namespace
