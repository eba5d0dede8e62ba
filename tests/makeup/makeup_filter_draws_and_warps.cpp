// The makeup filter through a program manager on a real GL context: its options, the makeup of a
// package on the canonical face's features in the live preview and in a picture, the contour warp
// against its formula on a gradient camera, the colour table after a second GL set-up, and release on
// the replacing thread with no GL object left.
#include <cmath>
#include <string>
#include <thread>

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include "ComponentTestSupport.h"
#include "GlObjectCount.h"
#include "MakeupTestSupport.h"
#include "factory/VexFilterFactory.h"
#include "sticker/component/ComponentFaceMakeup.h"
#include "sticker/filter/StickerMakeupEffects.h"

namespace {

using gltest::Picture;
using gltest::Rgba;

// Runs StickerMakeupEffects inside an EglProgramManager and checks pixels of the frames it draws.
// A test calls prepare for manager and camera, attach for the filter and select for the package,
// then sends options and face records and draws with frame(). The order matters: records sent
// before the filter is set up are lost, and a package is loaded by a later frame, not by select
// itself. Makeup tests look for flat layer colours over this grey, while warp tests use a gradient
// whose colours are coordinates.
constexpr Rgba kGrey{128, 128, 128, 255};
constexpr const char* kFolder = "mk";

// An arbeauty.json with one face makeup component shown in every face's default scene.
std::string description(const std::string& extra = "") {
    // extra is placed right after the name's value, so it must be empty or start with a comma and
    // end without one, as in ", \"effect\": {...}".
    return std::string("{\"name\": \"") + kFolder + "\"" + extra +
           ", \"componentList\": [{\"category\": \"face_makeup\", \"index\": 0}],"
           " \"sequenceList\": [{\"order\": 0, \"scene\": [{\"type\": \"default\", \"component\":"
           " [{\"category\": \"face_makeup\", \"index\": 0}]}]}]}";
}

class MakeupFilter : public gltest::GlTest {
  protected:
    void SetUp() override {
        GlTest::SetUp();
        // Only the level 1 pictures of face index 0 are written, which is why the tests ask for
        // MO=1 and BR=1; another level would find no file.
        mPackage.writeLayers(kFolder, 0, 1);
    }
    void TearDown() override {
        // mManager stays null in a test that never calls prepare. Otherwise the filter goes first,
        // then the manager, and the base class ends its part last, while nothing here needs GL any
        // more.
        if (mManager != nullptr) {
            detach();
            mManager->release();
            mManager = nullptr;
        }
        GlTest::TearDown();
    }
    // Sets mSize, which placement() reads, so it has to run before any face is placed.
    void prepare(int size, const Picture& camera,
                 EglProgramManager::DrawType drawType = EglProgramManager::DRAW_TYPE_PREVIEW,
                 int cameraMode = EglProgramManager::CAMERA_MODE_SINGLE) {
        mSize = size;
        mManager = EglProgramManager::create(0);
        ASSERT_EQ(0, mManager->setPreviewGeometry(size, size, drawType));
        ASSERT_EQ(0, mManager->setCameraGeometry(camera.width, camera.height, 0, 0));
        ASSERT_EQ(0, mManager->initialize(cameraMode, false));
        makeCamera(camera);
    }
    // The frame drawn here leaves the filter set up, so face records sent after this call are
    // kept.
    void attach() {
        mFilter = new StickerMakeupEffects(kFilterMakeup);
        mManager->setFilter(mFilter);
        frame();
    }
    // The manager does not delete the filter, so it is detached first and then deleted here. The
    // last frame lets the manager delete, on the GL thread, the objects the filter handed over.
    // mFilter may already be null, as deleting null does nothing.
    void detach() {
        mManager->setFilter(nullptr);
        delete mFilter;
        mFilter = nullptr;
        frame();
    }
    Picture frame() { return drawFrame(*mManager); }
    // The file is written before the option names it. The value holds package, folder and file
    // name without its extension, separated by commas: "<package>,mk,arbeauty".
    void select(const std::string& json) {
        mPackage.writeText(std::string(kFolder) + "/arbeauty.json", json);
        EXPECT_EQ(1,
                  mFilter->setOption("arbeauty", (std::string(mPackage.name()) + "," + kFolder + ",arbeauty").c_str()));
    }
    canonicalface::Placement placement(float x, float y, float scale) const {
        canonicalface::Placement p;
        p.previewWidth = p.previewHeight = static_cast<float>(mSize);
        p.centreX = x;
        p.centreY = y;
        p.scale = scale;
        return p;
    }
    // The version given here must match the one passed to components::decodedFace, or the probes
    // would be worked out from another record layout.
    std::vector<uint8_t> record(const canonicalface::Placement& p, int version = 4) const {
        canonicalface::FaceEntry entry;
        entry.placement = p;
        return canonicalface::FaceRecordBuilder().version(version).addFace(entry).build();
    }
    // Returns what setOption returns, which is 0 for face records even when they are used; it is
    // no sign of failure.
    int sendFace(const std::vector<uint8_t>& bytes) {
        return mFilter->setOption("faceinfo", bytes.data(), static_cast<int>(bytes.size()), 0);
    }

    int mSize = 0;
    makeup::MakeupPackage mPackage;
    android::sp<EglProgramManager> mManager;
    // Owned by the fixture and deleted in detach(), or by a test that then sets it to null.
    StickerMakeupEffects* mFilter = nullptr;
};

TEST_F(MakeupFilter, OptionsAndTheirResults) {
    std::unique_ptr<VexFilter> made(VexFilterFactory::create(kFilterMakeup, nullptr));
    ASSERT_NE(nullptr, dynamic_cast<StickerMakeupEffects*>(made.get()));
    EXPECT_EQ(kFilterMakeup, made->getFilterType());

    StickerMakeupEffects filter(kFilterMakeup);
    struct Contour {
        const char* value;
        float level;
    };
    // The level is (CON - 1) / 7: CON=8 gives 1, CON=1 gives 0, and a missing CON counts as 0 and
    // gives -1/7. The last two cases lack arbeauty=1 and must leave the level alone.
    for (const Contour& c :
         {Contour{"arbeauty=1,CON=8", 1.0f}, Contour{"arbeauty=1,CON=1", 0.0f}, Contour{"arbeauty=1", -1.0f / 7.0f},
          Contour{"CON=8,arbeauty=1,x=2", 1.0f}, Contour{"arbeauty=2,CON=5", 1.0f}, Contour{"CON=5", 1.0f}}) {
        SCOPED_TRACE(c.value);
        // Puts the level at 1 first, so the cases that change nothing have a known value to keep;
        // if CON=5 were taken over, it would show as 4/7.
        if (c.level == 1.0f) filter.setOption("parameter", "arbeauty=1,CON=8");
        EXPECT_EQ(1, filter.setOption("parameter", c.value));
        EXPECT_FLOAT_EQ(c.level, filter.getContourLevel());
    }
    // With arbeauty=0 the whole string is kept as the makeup parameters, unlike arbeauty=1, which
    // sets the contour level.
    EXPECT_EQ(1, filter.setOption("parameter", "arbeauty=0,OVERLAY=8,MO=2"));
    EXPECT_EQ("arbeauty=0,OVERLAY=8,MO=2", std::string(filter.getMakeupParameters().c_str()));
    EXPECT_EQ(1, filter.setOption("arbeauty", "pkg,folder"));
    EXPECT_EQ(0, filter.setOption("sticker", "pkg,folder"));
    // The cast picks the string overload, as a bare nullptr could mean more than one.
    EXPECT_EQ(0, filter.setOption("arbeauty", static_cast<const char*>(nullptr)));
    EXPECT_EQ(0, filter.setOption("mute", 1));
    const uint8_t bytes[28] = {};
    EXPECT_EQ(0, filter.setOption("faceinfo", bytes, sizeof(bytes), 0));
    EXPECT_EQ(0, filter.setOption("gestureinfo", bytes, sizeof(bytes), 0));
}

TEST_F(MakeupFilter, MakeupSitsOnTheFaceMirroredInTheFrontCamerasPreview) {
    prepare(400, stickergl::solid(4, 4, kGrey), EglProgramManager::DRAW_TYPE_PREVIEW,
            EglProgramManager::CAMERA_MODE_SINGLE_FRONT);
    attach();
    select(description());
    const canonicalface::Placement at = placement(150.0f, 220.0f, 220.0f);
    EXPECT_EQ(0, sendFace(record(at)));
    // MO=1 turns on the lip pictures and BR=1 the eyebrows. CH is not named, so it must read 0 and
    // leave the cheek grey.
    mFilter->setOption("parameter", "arbeauty=0,OVERLAY=8,MO=1,BR=1");
    frame();  // the package loads and the makeup joins
    const Picture p = frame();
    // Decodes the same placement separately, so the probe points do not come from the filter under
    // test.
    const FaceInfo::Face face = components::decodedFace(at, 4, 11);
    const makeup::Probes probes = makeup::probesOf(face);
    // The front camera's projection puts preview x = 0 at the right edge.
    const auto shown = [&](glm::vec2 q) { return p.at(static_cast<int>(400 - q.x), static_cast<int>(400 - 1 - q.y)); };
    // Both axes run against the picture here: a probe at (150, 220) is read at column 400 - 150 =
    // 250 and row 400 - 1 - 220 = 179.
    EXPECT_EQ(makeup::kLipUpColour, shown(probes.upperLip));
    EXPECT_EQ(makeup::kLipDownColour, shown(probes.lowerLip));
    EXPECT_EQ(makeup::kEyebrowColour, shown(probes.leftBrow));
    EXPECT_EQ(makeup::kEyebrowColour, shown(probes.rightBrow));
    EXPECT_EQ(kGrey, shown(probes.leftCheek));  // CH is off
    EXPECT_EQ(kGrey, shown(probes.noseTip));
    EXPECT_EQ(kGrey, p.at(2, 2));
    auto* makeupComponent = [&]() -> ComponentFaceMakeup* {
        // found is overwritten for every component visited, which works because the package's
        // scene holds exactly one.
        ComponentFaceMakeup* found = nullptr;
        mFilter->getSequenceGroup(0).forEachComponent(
            [&found](IComponent& c) { found = dynamic_cast<ComponentFaceMakeup*>(&c); });
        return found;
    }();
    ASSERT_NE(nullptr, makeupComponent);
    // Shows that the values from the option string reach the component itself and not just the
    // screen.
    EXPECT_EQ(1, makeupComponent->getParameter(ComponentFaceMakeup::PARAM_MO));
    EXPECT_EQ(0, makeupComponent->getParameter(ComponentFaceMakeup::PARAM_CH));
}

TEST_F(MakeupFilter, TheRearCamerasPreviewShowsTheMakeupUnmirrored) {
    prepare(400, stickergl::solid(4, 4, kGrey));
    attach();
    select(description());
    const canonicalface::Placement at = placement(150.0f, 220.0f, 220.0f);
    EXPECT_EQ(0, sendFace(record(at)));
    mFilter->setOption("parameter", "arbeauty=0,OVERLAY=8,MO=1,BR=1");
    // The first frame loads the package; the makeup is looked for in the one after it.
    frame();
    const Picture p = frame();
    const makeup::Probes probes = makeup::probesOf(components::decodedFace(at, 4, 10));
    // x = 0 at the left edge, as the rear camera's preview shows its picture.
    const auto shown = [&](glm::vec2 q) { return p.at(static_cast<int>(q.x), static_cast<int>(400 - 1 - q.y)); };
    // Only y is turned here: a probe at (150, 220) is read at column 150, row 179.
    EXPECT_EQ(makeup::kLipUpColour, shown(probes.upperLip));
    EXPECT_EQ(makeup::kLipDownColour, shown(probes.lowerLip));
    EXPECT_EQ(makeup::kEyebrowColour, shown(probes.leftBrow));
    EXPECT_EQ(makeup::kEyebrowColour, shown(probes.rightBrow));
    EXPECT_EQ(kGrey, shown(probes.noseTip));
}

TEST_F(MakeupFilter, APictureShowsTheMakeupUnmirrored) {
    prepare(400, stickergl::solid(4, 4, kGrey), EglProgramManager::DRAW_TYPE_PICTURE);
    attach();
    select(description());
    const canonicalface::Placement at = placement(150.0f, 220.0f, 220.0f);
    sendFace(record(at));
    mFilter->setOption("parameter", "arbeauty=0,OVERLAY=8,MO=1");
    frame();
    const Picture p = frame();
    // A picture needs no turning on either axis, so the probe's preview coordinates are used
    // directly as column and row.
    const makeup::Probes probes = makeup::probesOf(components::decodedFace(at, 4, 10));
    // x = 0 at the left edge, y = 0 in the picture's first row.
    EXPECT_EQ(makeup::kLipUpColour, p.at(static_cast<int>(probes.upperLip.x), static_cast<int>(probes.upperLip.y)));
    EXPECT_EQ(makeup::kLipDownColour, p.at(static_cast<int>(probes.lowerLip.x), static_cast<int>(probes.lowerLip.y)));
}

TEST_F(MakeupFilter, FaceRecordsBeforeTheSetUpAreDropped) {
    prepare(400, stickergl::solid(4, 4, kGrey));
    // attach() is not used, because the record has to reach the filter before setFilter does.
    mFilter = new StickerMakeupEffects(kFilterMakeup);
    const canonicalface::Placement at = placement(200.0f, 200.0f, 220.0f);
    EXPECT_EQ(0, sendFace(record(at)));
    mManager->setFilter(mFilter);
    select(description());
    mFilter->setOption("parameter", "arbeauty=0,OVERLAY=8,MO=1");
    frame();
    const makeup::Probes probes = makeup::probesOf(components::decodedFace(at, 4, 10));
    const auto shown = [&](const Picture& p) {
        return p.at(static_cast<int>(probes.upperLip.x), static_cast<int>(400 - 1 - probes.upperLip.y));
    };
    // Package and lip option are in place by now, so the grey can only mean that the early record
    // was not kept.
    EXPECT_EQ(kGrey, shown(frame()));
    // The very same bytes now give makeup, which leaves the moment of sending as the only
    // difference.
    sendFace(record(at));
    frame();
    EXPECT_EQ(makeup::kLipUpColour, shown(frame()));
}

// The camera's gradient: red counts columns, green rows.
Picture gradient(int size) {
    // size may be at most 256, so that each column and row number fits a byte. Pixel (10, 20) is
    // then red 10, green 20, and a moved pixel's colour names the place it was read from.
    Picture p{size, size, std::vector<Rgba>(static_cast<size_t>(size) * size)};
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x)
            p.pixels[static_cast<size_t>(y) * size + x] = Rgba{uint8_t(x), uint8_t(y), 0, 255};
    }
    return p;
}

// The contour warp of one face block at uv (the working image's coordinates, v down), for level.
glm::dvec2 contourWarp(glm::dvec2 uv, const float* block, int transforms, double level, double ratio) {
    if (level == 0.0) return uv;
    // A block starts with the sine and cosine that turn an offset into the face's axes, then the
    // pair that turns it back. Eight floats follow for each transform: centre, a factor for each
    // squared axis, strength, exponent and direction.
    const double s = block[0], c = block[1], ns = block[2], nc = block[3];
    for (int j = 0; j < transforms; ++j) {
        const float* t = block + 4 + 8 * j;
        const glm::dvec2 centre(t[0], t[1]);
        // ratio scales the vertical offset before the rotation, so that both axes are in the same
        // unit when the picture is not square.
        const double ex = (uv.x - centre.x) * c - (uv.y - centre.y) * ratio * s;
        const double ey = (uv.x - centre.x) * s + (uv.y - centre.y) * ratio * c;
        // A squared distance in the area's own measure: 0 at the centre and 1 on the edge of the
        // ellipse, beyond which the point stays where it is.
        const double dist = ex * ex * t[2] + ey * ey * t[3];
        if (dist >= 1.0 || t[4] == 0.0f) continue;
        // The effect is strongest at the centre and fades to none at the edge. With strength 0.2
        // and level 1, f is 0.8 at dist 0, 0.9 at dist 0.5 and 1 at dist 1. A negative strength
        // makes f larger than 1.
        const double f = 1.0 - (1.0 - dist) * t[4] * level;
        // Squaring first keeps the base of pow from being negative. For f = 0.8 an exponent of 0.5
        // gives g = 0.8, and an exponent of 1 gives 0.64.
        const double g = std::pow(f * f, t[5]);
        glm::dvec2 d = uv - centre;
        if (t[6] == 0.0f && t[7] == 0.0f) {
            // uv is the place to read from, so g below 1 reads nearer the centre and the area
            // looks enlarged; g above 1 shrinks it.
            d *= g;
        } else {
            const glm::dvec2 dir(t[6] * s + t[7] * c, t[6] * c - t[7] * s);
            // One-sided: only points whose offset runs against the direction are moved, and the
            // other half of the ellipse is left as it is.
            if (glm::dot(d, dir) < 0.0) {
                glm::dvec2 r(d.x * c - d.y * s, d.x * s + d.y * c);
                // For t[6] = 1 and t[7] = 0, dir is (s, c) and r.y equals dot(d, dir), so only the
                // part along the direction is scaled. In the same way t[7] belongs to r.x.
                if (t[6] != 0.0f) r.y *= g;
                if (t[7] != 0.0f) r.x *= g;
                d = glm::dvec2(r.x * nc - r.y * ns, r.x * ns + r.y * nc);
            }
        }
        // The next transform starts from the moved point, so the order of the list affects the
        // result where areas overlap.
        uv = d + centre;
    }
    return uv;
}

TEST_F(MakeupFilter, TheContourWarpMovesPixelsAsItsFormulaSays) {
    constexpr int kSize = 256;
    prepare(kSize, gradient(kSize));
    attach();
    // A pull at the nose tip and a one-sided push under the left eye.
    const std::string transforms =
        ", \"transformList\": [{\"position\": 98, \"range\": 8, \"intensity\": 5},"
        " {\"position\": 3, \"range\": 5, \"intensity\": -4, \"x_direction\": 1}]";
    select(std::string("{\"name\": \"") + kFolder + "\"" + transforms + "}");  // no makeup over the gradient
    const canonicalface::Placement at = placement(128.0f, 128.0f, 180.0f);
    const std::vector<uint8_t> bytes = record(at);
    frame();  // the package with its transforms is loaded before the record is read
    sendFace(bytes);

    // The warp data the filter holds, from face data of the same preview and package.
    android::sp<StickerInfo> package = new StickerInfo(kFilterMakeup);
    package->initialize(mPackage.name(), (std::string(kFolder) + "/arbeauty.json").c_str());
    const StickerInfo::TransformList list = package->getPackage()->transforms;
    // contourWarp is told below to read two transforms, so the package must have given exactly
    // two.
    ASSERT_EQ(2u, list.size());
    android::sp<FaceInfo> faces = new FaceInfo();
    // Preview size and camera mode have to match what prepare() set up, or this block would differ
    // from the one the filter draws with.
    faces->setPreviewSize(kSize, kSize);
    faces->setCameraMode(10);
    int count = 0;
    float data[FaceInfo::FACE_DATA_SIZE] = {};
    faces->setFaceInfo(count, data, list, bytes.data(), static_cast<uint32_t>(bytes.size()));
    ASSERT_EQ(1, count);

    // The levels are 0, 1 and 3/7, changed on the same filter and face record without sending the
    // face again.
    for (const char* con : {"arbeauty=1,CON=1", "arbeauty=1,CON=8", "arbeauty=1,CON=4"}) {
        SCOPED_TRACE(con);
        mFilter->setOption("parameter", con);
        const double level = mFilter->getContourLevel();
        const Picture p = frame();
        int moved = 0;
        for (int y = 0; y < kSize; y += 3) {
            for (int x = 0; x < kSize; x += 3) {
                // Output row y shows the working image at v = 1 - (y + 0.5) / size, the camera's row y.
                const glm::dvec2 uv((x + 0.5) / kSize, 1.0 - (y + 0.5) / kSize);
                // The preview is square, hence the ratio of 1.
                const glm::dvec2 w = contourWarp(uv, data, 2, level, 1.0);
                // Turns the coordinate back into a column number: without a warp x = 10 gives uv.x
                // = 10.5 / 256 and red = 10. Green does the same after turning v over.
                const double red = w.x * kSize - 0.5;
                const double green = (1.0 - w.y) * kSize - 0.5;
                const Rgba got = p.at(x, y);
                // Counts shifts in the formula's result. Without this a warp that moves nothing,
                // in the formula as on the screen, would pass the comparisons below.
                if (std::fabs(red - x) > 2.0 || std::fabs(green - y) > 2.0) ++moved;
                // A point read from beyond the edge shows the edge pixel, so the expected value is
                // clamped to 0..255.
                ASSERT_NEAR(std::clamp(red, 0.0, kSize - 1.0), got.r, 1.6) << x << "," << y;
                ASSERT_NEAR(std::clamp(green, 0.0, kSize - 1.0), got.g, 1.6) << x << "," << y;
            }
        }
        if (level == 0.0) {
            EXPECT_EQ(0, moved);
        } else {
            EXPECT_GT(moved, 20);
        }
    }
}

TEST_F(MakeupFilter, EmptyWarpAreasLeaveThePictureUntouched) {
    constexpr int kSize = 128;
    prepare(kSize, gradient(kSize));
    attach();
    // A zero range and a zero ratio: areas without size, which must put nothing non-finite on screen.
    select(std::string("{\"name\": \"") + kFolder +
           "\", \"transformList\": [{\"position\": 98, \"range\": 0, \"intensity\": 5},"
           " {\"position\": 98, \"range\": 9, \"ratio\": 0, \"intensity\": 5, \"y_direction\": 1}]}");
    canonicalface::Placement at = placement(64.0f, 64.0f, 90.0f);
    frame();
    sendFace(record(at));
    // Full contour level, so a warp from either empty area would have its greatest effect.
    mFilter->setOption("parameter", "arbeauty=1,CON=8");
    const Picture p = frame();
    for (int y = 0; y < kSize; y += 2) {
        for (int x = 0; x < kSize; x += 2) {
            // In the gradient an unmoved pixel has its own column as red and its own row as green.
            ASSERT_NEAR(x, p.at(x, y).r, 1) << x << "," << y;
            ASSERT_NEAR(y, p.at(x, y).g, 1) << x << "," << y;
        }
    }
}

TEST_F(MakeupFilter, ASecondSetUpUploadsTheColourTableAgain) {
    prepare(64, stickergl::solid(4, 4, kGrey));
    attach();
    // The master curve halves every level.
    select(description(", \"effect\": {\"curve_a\": [0, 0, 255, 128]}"));
    const Picture first = frame();
    // The curve runs from (0, 0) to (255, 128), so the camera's 128 becomes 128 * 128 / 255, about
    // 64.
    EXPECT_NEAR(64, first.at(10, 10).r, 2);
    // Calls the set-up directly on a filter that is already running, with the package unchanged;
    // the colour table has to be there again without a new select().
    ASSERT_EQ(0, mFilter->loadPartialShader(*mManager));
    const Picture second = frame();
    EXPECT_EQ(first.at(10, 10), second.at(10, 10));
    EXPECT_EQ(64, mFilter->getWorkingWidth());
}

TEST_F(MakeupFilter, ReleaseOnTheReplacingThreadLeavesNoGlObject) {
    prepare(200, stickergl::solid(4, 4, kGrey));
    // Draws once without the filter, so that objects the manager makes for itself are already in
    // the count.
    frame();
    const stickerfilter::GlObjects before = stickerfilter::countGlObjects();
    attach();
    select(description());
    sendFace(record(placement(100.0f, 100.0f, 120.0f)));
    frame();
    frame();
    // Makes sure the filter really created its textures; otherwise the equal counts at the end
    // would prove nothing.
    EXPECT_LT(before.textures + ComponentFaceMakeup::kTextureCount, stickerfilter::countGlObjects().textures);
    // This thread has no GL context of its own, so the filter's objects cannot be deleted on it
    // and are left to the manager.
    std::thread replacing([this] { mManager->setFilter(nullptr); });
    // The filter is deleted next, so the other thread must have finished with it.
    replacing.join();
    delete mFilter;
    // Keeps TearDown's detach() from deleting the filter a second time.
    mFilter = nullptr;
    // Back on the GL thread, this frame deletes what was handed over; the counts are equal only
    // after it.
    frame();
    EXPECT_EQ(before, stickerfilter::countGlObjects());
}

}  // namespace
