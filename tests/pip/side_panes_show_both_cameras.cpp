// The two mask-free layouts drawn for real with two camera textures bound: each camera lands in its pane
// as the rectangle's geometry says, upright or mirrored, for preview and capture draws; the split view
// keeps a black band between its panes; hiding the inset leaves one pane over the whole target; nothing
// of GL stays after release.
#include <atomic>
#include <cmath>
#include <set>
#include <string>
#include <thread>
#include <utility>

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>
#include <gtest/gtest.h>

#include "EffectTestSupport.h"
#include "filter/pip/PipLayouts.h"
#include "filter/FilterIds.h"
#include "filter/pip/SidePanes.h"
#include "platform/Status.h"

namespace {

using effecttest::Picture;
using effecttest::Rgba;

constexpr int kWidth = 160;
constexpr int kHeight = 120;
constexpr Rgba kBlack{0, 0, 0, 255};
constexpr Rgba kBlue{0, 0, 255, 255};
constexpr Rgba kGreen{0, 255, 0, 255};

// Camera unit 1: a picture unlike the scene of unit 0, with a different colour in every corner region.
Picture secondCamera() {
    Picture p = effecttest::solid(kWidth, kHeight, Rgba{0, 0, 0, 255});
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            p.pixels[static_cast<size_t>(y) * kWidth + x] =
                Rgba{static_cast<uint8_t>(255 - x * 255 / 159), static_cast<uint8_t>(40 + (x / 20) * 25),
                     static_cast<uint8_t>(y * 255 / 119), 255};
        }
    }
    return p;
}

// Where one camera shows: a rectangle of window pixels (origin top left; right and bottom are the
// edges, not the last pixel) and the camera coordinates at its left, right, top and bottom edges.
struct Pane {
    int camera;  // 0 or 1
    float left, right, top, bottom;
    float uLeft, uRight, vTop, vBottom;
};

class SidePanes : public effecttest::EffectDraw {
  protected:
    // Loads id with the scene on unit 0 and secondCamera() on unit 1 (or, for another size, the two
    // colours), both of the preview's size; camera 1 is not mirrored unless the test says so.
    VexFilter* loadTwoCameras(int id, int width = kWidth, int height = kHeight, Rgba first = kBlue,
                              Rgba second = kGreen) {
        const bool small = width == kWidth && height == kHeight;
        mPictures[0] = small ? effecttest::scene() : effecttest::solid(width, height, first);
        mPictures[1] = small ? secondCamera() : effecttest::solid(width, height, second);
        VexFilter* filter = load(id, mPictures[0], EglProgramManager::CAMERA_MODE_DUAL);
        gltest::GlTest::Camera* other = makeCamera(mPictures[1]);
        EXPECT_EQ(0, mManager->setCameraGeometry(width, height, width, height));
        mManager->setCameraGeometryType(EglProgramManager::GEOMETRY_TYPE_NORMAL, 1);
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_EXTERNAL_OES, other->external);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_EXTERNAL_OES, mCamera->external);
        return filter;
    }

    void setDrawType(EglProgramManager::DrawType type) {
        EXPECT_EQ(0, mManager->setPreviewGeometry(mManager->getPreviewWidth(), mManager->getPreviewHeight(), type));
    }

    // Every pixel at least a pixel away from a pane edge: the camera texel the pane's geometry puts there
    // (the first pane listed that holds the pixel wins), black elsewhere when outsideBlack.
    ::testing::AssertionResult showsPanes(const Picture& out, std::initializer_list<Pane> panes, bool outsideBlack) {
        int failures = 0;
        int checked = 0;
        int considered = 0;
        std::string report;
        for (int y = 0; y < out.height; ++y) {
            for (int x = 0; x < out.width; ++x) {
                const float cx = x + 0.5f;
                const float cy = y + 0.5f;
                const Pane* hit = nullptr;
                bool nearEdge = false;
                for (const Pane& p : panes) {
                    const bool inside = cx > p.left && cx < p.right && cy > p.top && cy < p.bottom;
                    const bool edge = std::fabs(cx - p.left) < 1 || std::fabs(cx - p.right) < 1 ||
                                      std::fabs(cy - p.top) < 1 || std::fabs(cy - p.bottom) < 1;
                    if (edge && cx > p.left - 1 && cx < p.right + 1 && cy > p.top - 1 && cy < p.bottom + 1) {
                        nearEdge = true;
                    }
                    if (inside && hit == nullptr) hit = &p;
                }
                if (nearEdge || (hit == nullptr && !outsideBlack)) continue;
                ++considered;
                effecttest::Reference reference;
                Rgba expected = kBlack;
                if (hit != nullptr) {
                    const float s = (cx - hit->left) / (hit->right - hit->left);
                    const float r = (cy - hit->top) / (hit->bottom - hit->top);
                    const glm::vec2 uv(hit->uLeft + (hit->uRight - hit->uLeft) * s,
                                       hit->vTop + (hit->vBottom - hit->vTop) * r);
                    expected = effecttest::bytesOf(reference.nearest(mPictures[hit->camera], uv));
                }
                if (reference.ambiguous()) continue;
                ++checked;
                const Rgba got = out.at(x, out.height - 1 - y);
                if (std::abs(got.r - expected.r) > 2 || std::abs(got.g - expected.g) > 2 ||
                    std::abs(got.b - expected.b) > 2) {
                    if (++failures <= 5) {
                        report += " (" + std::to_string(x) + "," + std::to_string(y) + ") got " +
                                  ::testing::PrintToString(got) + " expected " + ::testing::PrintToString(expected);
                    }
                }
            }
        }
        if (checked == 0 || checked < considered / 2) {
            return ::testing::AssertionFailure() << "only " << checked << " of " << considered << " pixels checked";
        }
        if (failures > 0) return ::testing::AssertionFailure() << failures << " pixels differ:" << report;
        return ::testing::AssertionSuccess();
    }

    Picture mPictures[2];
};

// Window pixel (x, y), y from the top.
Rgba atTop(const Picture& p, int x, int y) {
    return p.at(x, p.height - 1 - y);
}

TEST_F(SidePanes, multi_track_default_rectangle_on_a_tall_preview) {
    // 1080 x 1920 without "coordinates": (0, 480)-(540, 1440); the full pane spans the width from
    // y = 0.5 to -0.5, the inset ends at x = 2 x 539 / 1080 - 1.
    auto* filter = static_cast<EffectMultiTrack*>(loadTwoCameras(kFilterMultiTrack, 1080, 1920));
    ASSERT_NE(nullptr, filter);
    EXPECT_EQ(kFilterMultiTrack, filter->getFilterType());
    draw();
    const float R = 2.0f * 539 / 1080 - 1;
    const float full[12] = {-1, -0.5f, 0, 1, -0.5f, 0, -1, 0.5f, 0, 1, 0.5f, 0};
    const float inset[12] = {R, -0.5f, 0, -1, -0.5f, 0, R, 0.5f, 0, -1, 0.5f, 0};
    for (int i = 0; i < 12; ++i) {
        EXPECT_NEAR(full[i], filter->fullPane()[i], 1e-6) << "full pane value " << i;
        EXPECT_NEAR(inset[i], filter->insetPane()[i], 1e-6) << "inset pane value " << i;
    }
}

TEST_F(SidePanes, multi_track_shows_each_camera_in_its_pane) {
    VexFilter* filter = loadTwoCameras(kFilterMultiTrack);
    ASSERT_NE(nullptr, filter);
    EXPECT_EQ(1, filter->setOption("coordinates", "x1=0,y1=20,x2=80,y2=60,surfaceWidth=160,surfaceHeight=120"));
    // Full pane: camera 0 over the whole width, rows 20-60; the inset: camera 1 up to column 79.
    EXPECT_TRUE(showsPanes(draw(), {{1, 0, 79, 20, 60, 0, 1, 0, 1}, {0, 0, 160, 20, 60, 0, 1, 0, 1}}, false));
    // A capture draw turns the panes upside down in the target: rows 60-100, camera rows bottom up.
    setDrawType(EglProgramManager::DRAW_TYPE_SNAPSHOT);
    EXPECT_TRUE(showsPanes(draw(), {{1, 0, 79, 60, 100, 0, 1, 1, 0}, {0, 0, 160, 60, 100, 0, 1, 1, 0}}, false));
    // Rear on top: camera 1 in the full pane, camera 0 in the inset, both mirrored.
    setDrawType(EglProgramManager::DRAW_TYPE_PREVIEW);
    EXPECT_EQ(1, filter->setOption("layerorder", 1));
    EXPECT_TRUE(showsPanes(draw(), {{0, 0, 79, 20, 60, 1, 0, 0, 1}, {1, 0, 160, 20, 60, 1, 0, 0, 1}}, false));
    // A front camera turned by 180 degrees (geometry types 2 and 3) mirrors the inset back.
    mManager->setCameraGeometryType(EglProgramManager::GEOMETRY_TYPE_ROTATE_180, 1);
    EXPECT_TRUE(showsPanes(draw(), {{0, 0, 79, 20, 60, 0, 1, 0, 1}, {1, 0, 160, 20, 60, 1, 0, 0, 1}}, false));
}

TEST_F(SidePanes, multi_track_off_centre_rectangle_runs_the_full_pane_to_the_bottom) {
    VexFilter* filter = loadTwoCameras(kFilterMultiTrack);
    ASSERT_NE(nullptr, filter);
    filter->setOption("coordinates", "x1=20,y1=30,x2=100,y2=70");
    // x2 is not half the width: the full pane runs from x1 to the right edge and from y1 to the bottom.
    EXPECT_TRUE(showsPanes(draw(), {{1, 20, 99, 30, 70, 0, 1, 0, 1}, {0, 20, 160, 30, 120, 0, 1, 0, 1}}, false));
}

TEST_F(SidePanes, split_view_keeps_a_black_band_at_x2_on_a_wide_window) {
    // x2 = 540 on 1080 wide: the left pane ends at column 539, the right one starts at 542.
    VexFilter* filter = loadTwoCameras(kFilterSplitView, 1080, 240);
    ASSERT_NE(nullptr, filter);
    EXPECT_EQ(kFilterSplitView, filter->getFilterType());
    const Picture out = draw();
    const int row = 120;  // default rectangle: rows 60-180
    EXPECT_EQ(kGreen, atTop(out, 0, row));
    EXPECT_EQ(kGreen, atTop(out, 538, row));
    for (int x = 539; x <= 541; ++x) EXPECT_EQ(kBlack, atTop(out, x, row)) << "column " << x;
    EXPECT_EQ(kBlue, atTop(out, 542, row));
    EXPECT_EQ(kBlue, atTop(out, 1079, row));
    EXPECT_EQ(kBlack, atTop(out, 300, 59));
    EXPECT_EQ(kGreen, atTop(out, 300, 60));
    EXPECT_EQ(kBlue, atTop(out, 800, 179));
    EXPECT_EQ(kBlack, atTop(out, 800, 180));
}

TEST_F(SidePanes, split_view_shows_each_camera_in_its_pane) {
    VexFilter* filter = loadTwoCameras(kFilterSplitView);
    ASSERT_NE(nullptr, filter);
    // Default rectangle (0, 30)-(80, 90): camera 1 (mirrored by its shader, so upright) left, camera 0 right.
    EXPECT_TRUE(showsPanes(draw(), {{1, 0, 79, 30, 90, 0, 1, 0, 1}, {0, 82, 160, 30, 90, 0, 1, 0, 1}}, true));
    setDrawType(EglProgramManager::DRAW_TYPE_PICTURE);
    EXPECT_EQ(1, filter->setOption("coordinates", "x1=0,y1=10,x2=80,y2=50"));
    EXPECT_TRUE(showsPanes(draw(), {{1, 0, 79, 70, 110, 0, 1, 1, 0}, {0, 82, 160, 70, 110, 0, 1, 1, 0}}, true));
    setDrawType(EglProgramManager::DRAW_TYPE_PREVIEW);
    EXPECT_EQ(1, filter->setOption("layerorder", 1));
    EXPECT_TRUE(showsPanes(draw(), {{0, 0, 79, 10, 50, 1, 0, 0, 1}, {1, 82, 160, 10, 50, 1, 0, 0, 1}}, true));
    mManager->setCameraGeometryType(EglProgramManager::GEOMETRY_TYPE_MIRROR, 1);
    EXPECT_TRUE(showsPanes(draw(), {{0, 0, 79, 10, 50, 0, 1, 0, 1}, {1, 82, 160, 10, 50, 1, 0, 0, 1}}, true));
}

TEST_F(SidePanes, split_view_right_pane_keeps_the_window_aspect_off_centre) {
    VexFilter* filter = loadTwoCameras(kFilterSplitView);
    ASSERT_NE(nullptr, filter);
    filter->setOption("coordinates", "x1=0,y1=10,x2=60,y2=50,surfaceWidth=160,surfaceHeight=120");
    // Right pane from column 62: 98 columns wide, so floor(10 + 0.75 x 98) = 83 is its bottom row edge.
    EXPECT_TRUE(showsPanes(draw(), {{1, 0, 59, 10, 50, 0, 1, 0, 1}, {0, 62, 160, 10, 83, 0, 1, 0, 1}}, true));
}

TEST_F(SidePanes, hidden_inset_leaves_one_pane_over_the_whole_target) {
    for (int id : {kFilterMultiTrack, kFilterSplitView}) {
        VexFilter* filter = loadTwoCameras(id);
        ASSERT_NE(nullptr, filter) << id;
        filter->setOption("coordinates", "x1=0,y1=20,x2=80,y2=60");
        EXPECT_EQ(1, filter->setOption("visibleforrecording", 0));
        EXPECT_TRUE(showsPanes(draw(), {{0, 0, 160, 0, 120, 0, 1, 0, 1}}, true)) << id;
        EXPECT_EQ(1, filter->setOption("visibleforrecording", 1));
        const Pane right =
            id == kFilterSplitView ? Pane{0, 82, 160, 20, 60, 0, 1, 0, 1} : Pane{0, 0, 160, 20, 60, 0, 1, 0, 1};
        EXPECT_TRUE(showsPanes(draw(), {{1, 0, 79, 20, 60, 0, 1, 0, 1}, right}, id == kFilterSplitView))
            << id << " shows both panes again";
    }
}

// Coordinates at the ends of the int range: the pane edges are computed without overflow (the sanitized
// run traps any), and a sane rectangle afterwards draws its panes as before.
TEST_F(SidePanes, rectangles_at_the_ends_of_the_int_range_leave_the_next_one_drawn_right) {
    const char* const extremes[] = {"x1=-2147483647,y1=-2147483648,x2=2147483647,y2=2147483647",
                                    "x1=2147483647,y1=2147483647,x2=-2147483648,y2=-2147483648,"
                                    "surfaceWidth=2147483647,surfaceHeight=1"};
    for (int id : {kFilterMultiTrack, kFilterSplitView}) {
        VexFilter* filter = loadTwoCameras(id);
        ASSERT_NE(nullptr, filter) << id;
        for (const char* extreme : extremes) {
            filter->setOption("coordinates", extreme);
            draw();
        }
        filter->setOption("coordinates", "x1=0,y1=20,x2=80,y2=60,surfaceWidth=160,surfaceHeight=120");
        const Pane right =
            id == kFilterSplitView ? Pane{0, 82, 160, 20, 60, 0, 1, 0, 1} : Pane{0, 0, 160, 20, 60, 0, 1, 0, 1};
        EXPECT_TRUE(showsPanes(draw(), {{1, 0, 79, 20, 60, 0, 1, 0, 1}, right}, id == kFilterSplitView)) << id;
    }
}

TEST_F(SidePanes, rectangle_from_another_thread_lands_whole_between_frames) {
    VexFilter* filter = loadTwoCameras(kFilterSplitView);
    ASSERT_NE(nullptr, filter);
    const char* const rectangles[] = {"x1=0,y1=20,x2=80,y2=60", "x1=0,y1=60,x2=80,y2=100"};
    ASSERT_EQ(1, filter->setOption("coordinates", rectangles[0]));
    std::atomic<bool> done{false};
    std::thread options([&] {
        for (int i = 0; !done.load(); ++i) filter->setOption("coordinates", rectangles[i % 2]);
    });
    int upper = 0;
    int lower = 0;
    for (int frame = 0; frame < 100; ++frame) {
        const Picture out = draw();
        // Column 120 lies in the right pane; row 40 only in the first rectangle, row 80 only in the second.
        const bool inUpper = !(atTop(out, 120, 40) == kBlack);
        const bool inLower = !(atTop(out, 120, 80) == kBlack);
        EXPECT_NE(inUpper, inLower) << "frame " << frame << " shows a rectangle half applied";
        upper += inUpper;
        lower += inLower;
    }
    done = true;
    options.join();
    EXPECT_GT(upper + lower, 0);
}

TEST_F(SidePanes, unusable_window_size_gives_empty_panes_not_nan) {
    auto* track = static_cast<EffectMultiTrack*>(loadTwoCameras(kFilterMultiTrack));
    ASSERT_NE(nullptr, track);
    track->setOption("coordinates", "x1=0,y1=20,x2=80,y2=60,surfaceWidth=-160,surfaceHeight=120");
    draw();
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(0.0f, track->fullPane()[i]) << i;
        EXPECT_EQ(0.0f, track->insetPane()[i]) << i;
    }
    auto* split = static_cast<EffectSplitView*>(loadTwoCameras(kFilterSplitView));
    ASSERT_NE(nullptr, split);
    split->setOption("coordinates", "x1=0,y1=20,x2=80,y2=60,surfaceWidth=160,surfaceHeight=-1");
    const Picture out = draw();
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(0.0f, split->leftPane()[i]) << i;
        EXPECT_EQ(0.0f, split->rightPane()[i]) << i;
    }
    EXPECT_EQ(kBlack, atTop(out, 80, 60));
}

TEST_F(SidePanes, preview_without_size_is_refused) {
    for (int id : {kFilterMultiTrack, kFilterSplitView}) {
        std::unique_ptr<VexFilter> filter(VexFilter::create(id, nullptr));
        ASSERT_NE(nullptr, filter);
        android::sp<EglProgramManager> manager = EglProgramManager::create(0);
        EXPECT_EQ(kErrorInvalidPreviewSize, filter->loadPartialShader(*manager)) << id;
    }
}

// The programs and shaders GL knows of, among the first few hundred names.
std::set<GLuint> livePrograms() {
    std::set<GLuint> names;
    for (GLuint name = 1; name < 512; ++name) {
        if (glIsProgram(name) || glIsShader(name)) names.insert(name);
    }
    return names;
}

TEST_F(SidePanes, release_leaves_no_program_or_shader) {
    for (int id : {kFilterMultiTrack, kFilterSplitView}) {
        const std::set<GLuint> before = livePrograms();
        loadTwoCameras(id);
        draw();
        const std::set<GLuint> drawing = livePrograms();
        // Two or three programs of the filter, each with two shaders, besides the manager's own.
        EXPECT_GE(drawing.size(), before.size() + (id == kFilterSplitView ? 9 : 6)) << id;
        // releaseGL hands the programs to the manager, which frees them at its next draw.
        mManager->setFilter(nullptr);
        drawFrame(*mManager);
        mManager->release();
        size_t kept = 0;
        for (GLuint name : livePrograms()) kept += drawing.count(name) != 0 && before.count(name) == 0;
        // At most the manager's own default shader, which it keeps for the next filter.
        EXPECT_LE(kept, 1u) << id;
        unload();
    }
}

}  // namespace
