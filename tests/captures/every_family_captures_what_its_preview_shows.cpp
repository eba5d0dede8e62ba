// Every filter family, selected and fed as an application does (a face for beauty, a dish for food, a
// depth map, placements for the overlays, face records for stickers, makeup and models, two cameras for
// picture in picture), is captured in each kind: the snapshot, the snap capture and the picture are not
// black where the preview is not, and show the camera's picture the right way up.
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <vexhost/TestHooks.h>

#include "FamilyInputs.h"
#include "ProcessorOutputs.h"

namespace {

using modelcapture::Frame;
using outputs::EffectOutputs;

constexpr int kW = 640, kH = 360;  // the bench's 16:9 at half its size
constexpr int kCells = 8;          // the grid the pictures are compared on, kCells x kCells

/// Mean colour of each grid cell.
struct Grid {
    std::array<rig::Rgb, kCells * kCells> cells;
    static Grid of(const Frame& f) {
        Grid g{};
        for (int cy = 0; cy < kCells; ++cy) {
            for (int cx = 0; cx < kCells; ++cx) {
                long sum[3] = {0, 0, 0};
                long n = 0;
                for (int y = cy * f.height / kCells; y < (cy + 1) * f.height / kCells; y += 2) {
                    for (int x = cx * f.width / kCells; x < (cx + 1) * f.width / kCells; x += 2, ++n) {
                        const rig::Rgb c = rig::pixelAt(f.rgba, f.width, x, y);
                        sum[0] += c.r;
                        sum[1] += c.g;
                        sum[2] += c.b;
                    }
                }
                g.cells[cy * kCells + cx] = {static_cast<int>(sum[0] / n), static_cast<int>(sum[1] / n),
                                             static_cast<int>(sum[2] / n)};
            }
        }
        return g;
    }
};

int brightness(const rig::Rgb& c) {
    return std::max({c.r, c.g, c.b});
}

/// The cells where the preview shows something (brighter than 40) and the capture is dark (below
/// half of that cell's brightness in the preview), as "x,y" names.
std::string darkCells(const Frame& preview, const Frame& capture) {
    const Grid p = Grid::of(preview), c = Grid::of(capture);
    std::string dark;
    for (int i = 0; i < kCells * kCells; ++i) {
        const int shown = brightness(p.cells[i]);
        if (shown > 40 && brightness(c.cells[i]) * 2 < shown) {
            dark += " " + std::to_string(i % kCells) + "," + std::to_string(i / kCells);
        }
    }
    return dark;
}

/// The share of cells whose mean colour in the capture lies within 40 levels of the preview's: an
/// upside-down or mirrored capture of the gradient picture misses most of them.
int resemblingPercent(const Frame& preview, const Frame& capture) {
    const Grid p = Grid::of(preview), c = Grid::of(capture);
    int alike = 0;
    for (int i = 0; i < kCells * kCells; ++i) alike += modelcapture::difference(p.cells[i], c.cells[i]) <= 40;
    return alike * 100 / (kCells * kCells);
}

// Same size, nothing dark where the preview shows something, and mostly the same colours.
void expectLike(const Frame& preview, const Frame& capture) {
    ASSERT_EQ(preview.width, capture.width);
    ASSERT_EQ(preview.height, capture.height);
    EXPECT_EQ("", darkCells(preview, capture)) << "cells dark in the capture but not in the preview";
    EXPECT_GE(resemblingPercent(preview, capture), 75) << "the capture does not show what the preview shows";
}

void keep(const Frame& f, const std::string& name) {
    modelcapture::saveForViewing(f, "captures_" + name + ".png");
}

std::string samples() {
    return vexhost::deviceRoot() + "/system/cameradata/veximaging/";
}

struct Family {
    const char* name;
    std::function<void(EffectOutputs&)> select;
    std::function<void(outputs::Outputs&)> everyFrame;  // what the application sends with each frame
};

std::vector<Family> families() {
    using namespace familyinputs;
    const std::vector<uint8_t> faces = threeFaces(kW, kH);
    const std::vector<uint8_t> face3D = oneFace3D(kW, kH);
    const std::vector<uint8_t> depth = depthMap(kW / 4, kH / 4);
    const auto sending = [](int type, std::vector<uint8_t> bytes) {
        return [type, bytes](outputs::Outputs& o) { o.sendBytes(type, bytes); };
    };
    const auto package = [](const char* specification, std::string parameter = std::string()) {
        return [specification, parameter](EffectOutputs& o) {
            o.selectPackage(samples() + specification);
            if (!parameter.empty()) o.setParameter(parameter);
        };
    };
    const auto filter = [](int id, std::string parameter = std::string()) {
        return [id, parameter](EffectOutputs& o) {
            o.selectFilter(id);
            if (!parameter.empty()) o.setParameter(parameter);
        };
    };
    return {
        {"classical", filter(401), nullptr},
        {"colour", filter(427), nullptr},
        {"tone", filter(501), nullptr},
        {"lut",
         [](EffectOutputs& o) {
             EXPECT_EQ(0, o.processor().setEffect("com.vexlo.android.provider.filterprovider,classic.vfl"));
         },
         nullptr},
        {"beauty", filter(446, beautyFace(kW, kH)), nullptr},
        {"distortion", filter(447), nullptr},
        {"food", filter(450, kFoodDish), nullptr},
        {"depth_blur", filter(451, kDepthBlur), sending(kDepthRecord, depth)},
        {"stamp", package(kSampleStamp, stampAt(kW, kH)), nullptr},
        {"watermark",
         [](EffectOutputs& o) {
             o.selectFilter(5002);
             std::vector<uint8_t> mark = watermark(watermarkWidth(kW), watermarkHeight(kH));
             o.sendPixels(kWatermarkPreview, mark, watermarkWidth(kW), watermarkHeight(kH));
             o.setParameter(watermarkAt(kW, kH));
         },
         nullptr},
        {"sticker", package(kSampleSticker), sending(kFaceRecord, faces)},
        {"makeup", package(kSampleMakeup, kMakeupParameter), sending(kFaceRecord, faces)},
        {"model", package(kSampleGlasses), sending(kFaceRecord, face3D)},
        {"avatar", package(kSampleCharacter), sending(kFaceRecord, face3D)},
    };
}

TEST(EveryFamilyCapturesWhatItsPreviewShows, EachFamilyInEachCaptureKind) {
    const std::vector<uint8_t> camera = familyinputs::nv21Of(kW, kH);
    EffectOutputs o(kW, kH, camera);
    const Frame plain = o.settle([](const Frame&) { return true; }, 2);
    ASSERT_FALSE(plain.rgba.empty());
    keep(plain, "plain");
    for (const Family& family : families()) {
        SCOPED_TRACE(family.name);
        family.select(o);
        o.everyFrame = family.everyFrame;
        // A few frames for the effect's set-up and its package's loading.
        const Frame preview = o.settle([](const Frame&) { return true; }, 8);
        ASSERT_FALSE(preview.rgba.empty()) << "no preview frame";
        keep(preview, std::string(family.name) + "_preview");
        for (int kind : {outputs::kSnapshot, outputs::kSnapCapture, outputs::kPicture}) {
            SCOPED_TRACE(outputs::captureName(kind));
            const Frame capture = o.capture(kind);
            ASSERT_FALSE(capture.rgba.empty()) << "no capture arrived";
            keep(capture, std::string(family.name) + "_capture" + std::to_string(kind));
            expectLike(preview, capture);
        }
    }
}

// Picture in picture is drawn by the manager from two cameras: camera 0 the gradient picture, camera 1 a
// plain dark blue in the inset.
TEST(EveryFamilyCapturesWhatItsPreviewShows, PictureInPictureFromTwoCameras) {
    const rig::Rgb blue{20, 60, 190};
    const std::vector<uint8_t> camera0 = familyinputs::nv21Of(kW, kH);
    const std::vector<uint8_t> camera1 = mgr::solidNv21(kW, kH, blue);
    std::unique_ptr<VexImaging> handle(VexImaging::create(200, nullptr));
    ASSERT_NE(handle, nullptr);
    handle->setOption("coordinates", familyinputs::insetAt(kW, kH).c_str());
    mgr::Rig r(familyinputs::kTwoCameras, kW, kH, kW, kH, handle.get(), camera0, camera1);
    vexhost::ScreenFrame shown;
    int frames = 0;
    // The inset fades in over its first 20 frames.
    ASSERT_TRUE(r.showUntil([&](const vexhost::ScreenFrame& f) {
        shown = f;
        return ++frames > 25;
    }));
    const Frame preview{shown.width, shown.height, shown.rgba};
    keep(preview, "pip_preview");
    // The inset shows camera 1 where the layout puts it.
    const int insetX = 1040 * kW / 1280, insetY = 160 * kH / 720;
    const rig::Rgb inset = mgr::at(preview.rgba, kW, insetX, insetY);
    EXPECT_TRUE(mgr::near(mgr::shown(blue), inset, 12)) << "the inset: " << modelcapture::describe(inset);
    struct Kind {
        const char* name;
        OpenGLManager::CaptureMode mode;
    };
    for (const Kind& kind : {Kind{"snapshot", OpenGLManager::CAPTURE_MODE_SNAPSHOT},
                             Kind{"screenshot", OpenGLManager::CAPTURE_MODE_SCREENSHOT},
                             Kind{"picture", OpenGLManager::CAPTURE_MODE_PICTURE}}) {
        SCOPED_TRACE(kind.name);
        const size_t before = r.listener.pictures().size();
        if (kind.mode == OpenGLManager::CAPTURE_MODE_PICTURE) {
            ASSERT_EQ(0,
                      r.manager->applyToPicture(mgr::nv21Picture(kW, kH, camera0), mgr::nv21Picture(kW, kH, camera1)));
        }
        r.manager->onTakePicture(kind.mode);
        ASSERT_TRUE(r.showUntil([&](const vexhost::ScreenFrame&) { return r.listener.pictures().size() > before; }));
        const mgr::Picture p = r.listener.pictures()[before];
        const Frame capture{p.width, p.height, p.bytes};
        keep(capture, std::string("pip_") + kind.name);
        expectLike(preview, capture);
    }
}

}  // namespace
