// The stamp and watermark images drawn over a camera picture: at their rectangle, blended by their
// alpha, the preview or the capture image by draw type, and the camera alone where none is ready.
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "EffectTestSupport.h"
#include "egl/EglProgramManager.h"
#include "filter/VexFilter.h"
#include "platform/asset/AssetHelper.h"

namespace {

using effecttest::Picture;
using effecttest::Rgba;
using effecttest::solid;

// Draws a plain blue camera picture through the filters 5001, 5002 and 5003 and compares the
// result with an expected rectangle, pixel by pixel. A test loads a filter, gives it a placement
// string and its images, then draws with a chosen draw type. The surface and the picture share one
// size, so rectangle coordinates can be read directly as output pixels. Plain colours make it
// visible which image was drawn, and the last tests check GL clean-up and the front camera's
// mirrored placements.
constexpr int kWidth = 160;
constexpr int kHeight = 120;
// Camera, red and green each differ from one another by at least 200 in some channel, far beyond
// the tolerance of 2, so one can't pass for another.
constexpr Rgba kCamera{0, 0, 200, 255};
constexpr Rgba kRed{250, 0, 0, 255};
constexpr Rgba kGreen{0, 250, 0, 255};

// A rectangle in surface (= picture) pixels, top row 0.
struct Box {
    // Right and bottom are exclusive: left 40 and right 80 cover the 40 columns 40 to 79.
    int left, top, right, bottom;
};

// Builds the text form that the "parameter" option takes. The surface size is always included; a
// test that needs it absent writes its own string.
std::string placement(const Box& b, int rotate) {
    return "left=" + std::to_string(b.left) + ",top=" + std::to_string(b.top) + ",right=" + std::to_string(b.right) +
           ",bottom=" + std::to_string(b.bottom) + ",rotate=" + std::to_string(rotate) +
           ",surfaceWidth=" + std::to_string(kWidth) + ",surfaceHeight=" + std::to_string(kHeight);
}

// Alpha counts as much as the colours, so an overlay that changes only the picture's alpha is
// caught too.
bool near(Rgba a, Rgba b, int tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance &&
           std::abs(a.a - b.a) <= tolerance;
}

// Every pixel more than a pixel away from the border of footprint is inside or outside, as expected.
::testing::AssertionResult showsBox(const Picture& out, const Box& footprint, Rgba inside, Rgba outside) {
    int failures = 0;
    std::string report;
    for (int y = 0; y < out.height; ++y) {
        for (int x = 0; x < out.width; ++x) {
            // With left 40 and right 80, columns 41 to 78 can count as inside, and columns up to
            // 38 or from 81 as outside. Columns 39, 40, 79 and 80 are left to the rasterizer's
            // rounding. The box {0, 0, 0, 0} has no inside at all, and all pixels except (0,0)
            // must then show the outside colour.
            const bool in = x >= footprint.left + 1 && x < footprint.right - 1 && y >= footprint.top + 1 &&
                            y < footprint.bottom - 1;
            const bool out_ = x < footprint.left - 1 || x >= footprint.right + 1 || y < footprint.top - 1 ||
                              y >= footprint.bottom + 1;
            if (!in && !out_) continue;
            const Rgba expected = in ? inside : outside;
            // The counter goes up only for a mismatch, because && stops at a matching pixel. All
            // mismatches are counted, but only the first four are described, to keep the message
            // short.
            if (!near(out.at(x, y), expected, 2) && ++failures <= 4) {
                report += " (" + std::to_string(x) + "," + std::to_string(y) + ") got " +
                          ::testing::PrintToString(out.at(x, y)) + " expected " + ::testing::PrintToString(expected);
            }
        }
    }
    if (failures > 0) return ::testing::AssertionFailure() << failures << " pixels differ:" << report;
    return ::testing::AssertionSuccess();
}

// Packs the picture as four bytes per pixel in R, G, B, A order with no row padding, so an 8x6
// image gives 192 bytes.
std::vector<unsigned char> pixelsOf(const Picture& p) {
    std::vector<unsigned char> bytes;
    for (const Rgba& c : p.pixels) bytes.insert(bytes.end(), {c.r, c.g, c.b, c.a});
    return bytes;
}

class OverlayDraws : public effecttest::EffectDraw {
  protected:
    Picture drawAs(EglProgramManager::DrawType type) {
        // The draw type is part of the preview geometry, so it has to be set before the draw.
        // EXPECT is used because ASSERT can't return from a function that yields a Picture.
        EXPECT_EQ(0, mManager->setPreviewGeometry(kWidth, kHeight, type));
        return draw();
    }
    void give(VexFilter* filter, const char* key, const Picture& p) {
        // The bytes live only until this helper returns, while the draw comes later, so the tests
        // need the image to be taken during the setOption call.
        const std::vector<unsigned char> bytes = pixelsOf(p);
        // For image buffers 0 means accepted, the reverse of the "parameter" string option, where
        // the tests expect 1 for success.
        EXPECT_EQ(0, filter->setOption(key, bytes.data(), p.width, p.height));
    }
};

struct FootprintCase {
    const char* name;
    Box rectangle;
    int rotate;
    Box footprint;
};

TEST_F(OverlayDraws, WatermarkCoversItsRectangleAtEachRotation) {
    // The rectangle 40x30 has its centre at (60,45). A quarter turn keeps the centre and swaps the
    // sides, giving x 45 to 75 and y 25 to 65. 540 degrees equals a half turn, which maps the
    // rectangle onto itself.
    const FootprintCase cases[] = {
        {"upright", {40, 30, 80, 60}, 0, {40, 30, 80, 60}},
        {"a full turn and a half", {40, 30, 80, 60}, 540, {40, 30, 80, 60}},
        {"quarter turn", {40, 30, 80, 60}, 90, {45, 25, 75, 65}},
        {"corner", {120, 90, 160, 120}, -360, {120, 90, 160, 120}},
    };
    VexFilter* filter = load(5003, solid(kWidth, kHeight, kCamera));
    ASSERT_NE(nullptr, filter);
    give(filter, "preview", solid(8, 6, kRed));
    for (const FootprintCase& c : cases) {
        SCOPED_TRACE(c.name);
        // One filter serves all rows, so each new placement must replace the one before it.
        ASSERT_EQ(1, filter->setOption("parameter", placement(c.rectangle, c.rotate).c_str()));
        EXPECT_TRUE(showsBox(drawAs(EglProgramManager::DRAW_TYPE_PREVIEW), c.footprint, kRed, kCamera));
    }
}

TEST_F(OverlayDraws, WatermarkBlendsByItsAlphaAndKeepsTheCameraAlpha) {
    VexFilter* filter = load(5002, solid(kWidth, kHeight, kCamera));
    ASSERT_NE(nullptr, filter);
    const Box box{20, 20, 100, 100};
    ASSERT_EQ(1, filter->setOption("parameter", placement(box, 0).c_str()));
    give(filter, "preview", solid(4, 4, Rgba{250, 0, 0, 102}));
    // 102 / 255 is 0.4, so red becomes 250 * 0.4 = 100 and blue 200 * 0.6 = 120. Alpha must stay
    // 255; blending it like the colours would give about 194.
    const float a = 102.0f / 255.0f;
    const Rgba blended{static_cast<uint8_t>(std::lround(250 * a)), 0, static_cast<uint8_t>(std::lround(200 * (1 - a))),
                       255};
    EXPECT_TRUE(showsBox(drawAs(EglProgramManager::DRAW_TYPE_PREVIEW), box, blended, kCamera));
    // A fully transparent image leaves the picture as it was.
    give(filter, "preview", solid(4, 4, Rgba{250, 250, 250, 0}));
    EXPECT_TRUE(showsBox(drawAs(EglProgramManager::DRAW_TYPE_PREVIEW), box, kCamera, kCamera));
}

TEST_F(OverlayDraws, WatermarkPicksTheImageOfTheDrawType) {
    const Box box{40, 30, 80, 60};
    struct Row {
        int id;
        bool sendCapture;
        EglProgramManager::DrawType type;
        Rgba inside;
    };
    const Row rows[] = {
        // 5002 with a preview image only: preview and snapshot show it, a picture shows the camera alone.
        {5002, false, EglProgramManager::DRAW_TYPE_PREVIEW, kRed},
        {5002, false, EglProgramManager::DRAW_TYPE_SNAPSHOT, kRed},
        {5002, false, EglProgramManager::DRAW_TYPE_PICTURE, kCamera},
        {5002, true, EglProgramManager::DRAW_TYPE_PICTURE, kGreen},
        {5002, true, EglProgramManager::DRAW_TYPE_SNAPSHOT, kRed},
        // 5003 uses the preview image for captures until a capture image replaces it.
        {5003, false, EglProgramManager::DRAW_TYPE_PICTURE, kRed},
        {5003, false, EglProgramManager::DRAW_TYPE_SNAP_CAPTURE, kRed},
        {5003, true, EglProgramManager::DRAW_TYPE_PICTURE, kGreen},
        {5003, true, EglProgramManager::DRAW_TYPE_PREVIEW, kRed},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << row.id << " capture " << row.sendCapture << " type " << row.type);
        // A fresh filter for each row keeps a capture image of an earlier row from deciding a
        // later one.
        VexFilter* filter = load(row.id, solid(kWidth, kHeight, kCamera));
        ASSERT_NE(nullptr, filter);
        ASSERT_EQ(1, filter->setOption("parameter", placement(box, 0).c_str()));
        give(filter, "preview", solid(8, 6, kRed));
        // Drawing once before the capture image is given means that image reaches a filter which
        // has already drawn, and must still take effect.
        EXPECT_TRUE(showsBox(drawAs(EglProgramManager::DRAW_TYPE_PREVIEW), box, kRed, kCamera));
        if (row.sendCapture) give(filter, "capture", solid(8, 6, kGreen));
        EXPECT_TRUE(showsBox(drawAs(row.type), box, row.inside, kCamera));
    }
}

TEST_F(OverlayDraws, RefusedBuffersKeepThePreviousImage) {
    VexFilter* filter = load(5002, solid(kWidth, kHeight, kCamera));
    ASSERT_NE(nullptr, filter);
    const Box box{40, 30, 80, 60};
    ASSERT_EQ(1, filter->setOption("parameter", placement(box, 0).c_str()));
    give(filter, "preview", solid(8, 6, kRed));
    // The buffer is valid for 8x6 and green, so if one of the refused calls took it, the final
    // draw would no longer be red.
    const std::vector<unsigned char> green = pixelsOf(solid(8, 6, kGreen));
    EXPECT_EQ(1, filter->setOption("preview", green.data(), 0, 6));
    EXPECT_EQ(1, filter->setOption("preview", green.data(), 8, -1));
    EXPECT_EQ(1, filter->setOption("preview", nullptr, 8, 6));
    // Beyond what a picture can hold: refused before anything is read.
    EXPECT_EQ(1, filter->setOption("preview", green.data(), 1 << 30, 1 << 30));
    // An unknown key returns the same 0 as an accepted image, so the draw below is what shows that
    // nothing changed.
    EXPECT_EQ(0, filter->setOption("sticker", green.data(), 8, 6));
    EXPECT_TRUE(showsBox(drawAs(EglProgramManager::DRAW_TYPE_PREVIEW), box, kRed, kCamera));
}

TEST_F(OverlayDraws, UnusablePlacementsShowTheCameraAlone) {
    VexFilter* filter = load(5003, solid(kWidth, kHeight, kCamera));
    ASSERT_NE(nullptr, filter);
    give(filter, "preview", solid(8, 6, kRed));
    const char* const placements[] = {
        // No surface size, and an empty rectangle.
        "left=40,top=30,right=80,bottom=60,rotate=0",
        "left=40,top=30,right=40,bottom=60,rotate=0,surfaceWidth=160,surfaceHeight=120",
    };
    const Box nothing{0, 0, 0, 0};
    for (const char* text : placements) {
        SCOPED_TRACE(text);
        // The strings are accepted with 1 although nothing can be drawn from them: parsing and
        // drawability are separate questions.
        ASSERT_EQ(1, filter->setOption("parameter", text));
        EXPECT_TRUE(showsBox(drawAs(EglProgramManager::DRAW_TYPE_PREVIEW), nothing, kRed, kCamera));
    }
}

// A package folder on disk with the stamp's pictures, registered while it lives.
class StampPackage {
  public:
    explicit StampPackage(const std::string& name) : mFolder(effecttest::newFolder(name)) {
        AssetHelper::getInstance()->putAssetManager(mFolder.c_str(), nullptr);
    }
    void add(const std::string& file, const Picture& p) {
        const std::string path = mFolder + "/assets/" + file;
        // The path contains "/assets/", so rfind finds a slash for any file name. For
        // "heart/heart_01.png" the folder ends in "/assets/heart", which must exist before the PNG
        // is written.
        const std::string folder = path.substr(0, path.rfind('/'));
        EXPECT_EQ(0, std::system(("mkdir -p '" + folder + "'").c_str()));
        EXPECT_TRUE(effecttest::writePng(p, path));
    }
    const std::string& name() const { return mFolder; }

  private:
    std::string mFolder;
};

TEST_F(OverlayDraws, StampShowsThePackagePictureOfTheDrawType) {
    StampPackage package("stamp_pictures");
    package.add("heart/heart_01.png", solid(8, 6, kRed));
    package.add("heart/heart_02.png", solid(8, 6, kGreen));
    VexFilter* filter = load(5001, solid(kWidth, kHeight, kCamera));
    ASSERT_NE(nullptr, filter);
    EXPECT_EQ(5001, filter->getFilterType());
    const Box box{40, 30, 80, 60};
    ASSERT_EQ(1, filter->setOption("parameter", placement(box, 0).c_str()));
    // The option text starts with the package's folder path, followed by the stamp's name,
    // separated by commas.
    ASSERT_EQ(1, filter->setOption("stamp", (package.name() + ",heart,stamp").c_str()));
    EXPECT_TRUE(showsBox(drawAs(EglProgramManager::DRAW_TYPE_PREVIEW), box, kRed, kCamera));
    // A snapshot takes the second picture here, unlike filter 5002, where it shows the preview
    // image.
    EXPECT_TRUE(showsBox(drawAs(EglProgramManager::DRAW_TYPE_SNAPSHOT), box, kGreen, kCamera));
    EXPECT_TRUE(showsBox(drawAs(EglProgramManager::DRAW_TYPE_PICTURE), box, kGreen, kCamera));
    // A stamp that cannot be found keeps the pictures already loaded.
    ASSERT_EQ(1, filter->setOption("stamp", (package.name() + ",missing").c_str()));
    EXPECT_TRUE(showsBox(drawAs(EglProgramManager::DRAW_TYPE_PREVIEW), box, kRed, kCamera));
}

TEST_F(OverlayDraws, SinglePicturePackageServesBothDrawTypes) {
    StampPackage package("stamp_TypeE");
    package.add("badge.png", solid(8, 6, kGreen));
    VexFilter* filter = load(5001, solid(kWidth, kHeight, kCamera));
    ASSERT_NE(nullptr, filter);
    const Box box{10, 10, 50, 40};
    ASSERT_EQ(1, filter->setOption("parameter", placement(box, 0).c_str()));
    // The name is a file directly under assets instead of a folder of numbered pictures, and that
    // one picture must appear for both types.
    ASSERT_EQ(1, filter->setOption("stamp", (package.name() + ",badge.png").c_str()));
    EXPECT_TRUE(showsBox(drawAs(EglProgramManager::DRAW_TYPE_PREVIEW), box, kGreen, kCamera));
    EXPECT_TRUE(showsBox(drawAs(EglProgramManager::DRAW_TYPE_PICTURE), box, kGreen, kCamera));
}

TEST_F(OverlayDraws, StampWithoutPicturesShowsTheCamera) {
    VexFilter* filter = load(5001, solid(kWidth, kHeight, kCamera));
    ASSERT_NE(nullptr, filter);
    ASSERT_EQ(1, filter->setOption("parameter", placement(Box{40, 30, 80, 60}, 0).c_str()));
    ASSERT_EQ(1, filter->setOption("stamp", "no_such_package,heart"));
    // The empty box has no inside pixels, so kRed is never compared.
    EXPECT_TRUE(showsBox(drawAs(EglProgramManager::DRAW_TYPE_PREVIEW), Box{0, 0, 0, 0}, kRed, kCamera));
    EXPECT_EQ(0, filter->setOption("sticker", "x"));
}

TEST_F(OverlayDraws, ReleaseLeavesNoGlObjects) {
    StampPackage package("stamp_release");
    package.add("heart/heart_01.png", solid(8, 6, kRed));
    package.add("heart/heart_02.png", solid(8, 6, kGreen));
    struct Row {
        int id;
        EglProgramManager::DrawType type;
    };
    const Row rows[] = {{5001, EglProgramManager::DRAW_TYPE_PREVIEW},
                        {5001, EglProgramManager::DRAW_TYPE_PICTURE},
                        {5002, EglProgramManager::DRAW_TYPE_PREVIEW},
                        {5003, EglProgramManager::DRAW_TYPE_PICTURE}};
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << row.id << " type " << row.type);
        VexFilter* filter = load(row.id, solid(kWidth, kHeight, kCamera));
        ASSERT_NE(nullptr, filter);
        const Box box{40, 30, 80, 60};
        ASSERT_EQ(1, filter->setOption("parameter", placement(box, 0).c_str()));
        // The result is ignored because the rows mix stamp and watermark filters, and all of them
        // get the same three options.
        filter->setOption("stamp", (package.name() + ",heart").c_str());
        give(filter, "preview", solid(8, 6, kRed));
        give(filter, "capture", solid(8, 6, kGreen));
        const Picture out = drawAs(row.type);
        // (60,45) is the centre of the box. Without a visible overlay, the program and texture
        // queried below would not be the overlay's own.
        ASSERT_FALSE(near(out.at(60, 45), kCamera, 2));
        // The overlay program is the last one bound, its image sits on the first filter unit.
        GLint program = 0;
        glGetIntegerv(GL_CURRENT_PROGRAM, &program);
        GLint texture = 0;
        // GL_TEXTURE_BINDING_2D reports the active unit only, so unit 2 is selected first and unit
        // 0 restored afterwards.
        glActiveTexture(GL_TEXTURE2);
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
        glActiveTexture(GL_TEXTURE0);
        // Both names must be live now, or the negative checks at the end would prove nothing.
        ASSERT_TRUE(glIsProgram(static_cast<GLuint>(program)));
        ASSERT_TRUE(glIsTexture(static_cast<GLuint>(texture)));
        // GL only marks a program for deletion while it is current, and glIsProgram would still
        // report true for it, so the bindings are dropped first.
        glUseProgram(0);
        glActiveTexture(GL_TEXTURE2);
        glBindTexture(GL_TEXTURE_2D, 0);
        glActiveTexture(GL_TEXTURE0);
        // Handed to the manager while the filter still lives; the manager frees them at its next draw.
        mManager->setFilter(nullptr);
        drawFrame(*mManager);
        EXPECT_FALSE(glIsProgram(static_cast<GLuint>(program)));
        EXPECT_FALSE(glIsTexture(static_cast<GLuint>(texture)));
    }
}

TEST_F(OverlayDraws, FrontCameraPlacesTheImageByDrawTypeAndSavedFlip) {
    const Box box{40, 30, 80, 60};
    struct Row {
        EglProgramManager::DrawType type;
        bool savedFlipped;
        Box footprint;
    };
    // On the 160x120 surface a half turn maps x 40 to 80 onto 80 to 120 and y 30 to 60 onto 60 to
    // 90. Mirroring changes x alone. The flip setting matters for the picture type but not for the
    // snapshot.
    const Row rows[] = {
        // The preview of the front camera is turned half round; a snapshot is mirrored left to right;
        // a picture saved flipped keeps the rectangle as given.
        {EglProgramManager::DRAW_TYPE_PREVIEW, false, {80, 60, 120, 90}},
        {EglProgramManager::DRAW_TYPE_SNAPSHOT, false, {80, 30, 120, 60}},
        {EglProgramManager::DRAW_TYPE_SNAPSHOT, true, {80, 30, 120, 60}},
        {EglProgramManager::DRAW_TYPE_PICTURE, true, {40, 30, 80, 60}},
        {EglProgramManager::DRAW_TYPE_PICTURE, false, {80, 60, 120, 90}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << "type " << row.type << " flipped " << row.savedFlipped);
        VexFilter* filter = load(5003, solid(kWidth, kHeight, kCamera), EglProgramManager::CAMERA_MODE_SINGLE_FRONT);
        ASSERT_NE(nullptr, filter);
        ASSERT_EQ(1, filter->setOption("parameter", placement(box, 0).c_str()));
        give(filter, "preview", solid(8, 6, kRed));
        // Set in each row, to false as well as true, so that no row depends on the value left by
        // another.
        mManager->setSaveAsFlipped(row.savedFlipped);
        EXPECT_TRUE(showsBox(drawAs(row.type), row.footprint, kRed, kCamera));
    }
}

}  // namespace
