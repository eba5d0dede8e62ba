// Back faces are culled: a mesh that faces away from the camera draws nothing, in the preview's
// projection and in a capture's flipped one. The mesh file comes from a device root of the test's own.
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <cutils/properties.h>

#include "ClipFixture.h"
#include "platform/math/GLMath.h"

namespace {

using gltest::Picture;

// A square of 2 x kHalfSide model units at z = 0 facing +z (toward the camera) when counter-clockwise.
constexpr float kHalfSide = 150.0f;

std::string squareObj(bool counterClockwise) {
    const std::string h = std::to_string(kHalfSide);
    std::string text = "o square\n";
    text += "v -" + h + " -" + h + " 0\nv " + h + " -" + h + " 0\nv " + h + " " + h + " 0\nv -" + h + " " + h + " 0\n";
    text += counterClockwise ? "f 1 2 3\nf 1 3 4\n" : "f 1 3 2\nf 1 4 3\n";
    return text;
}

// A device root holding only the mean face mesh, in place of the build's for the life of the object.
class MeshRoot {
  public:
    explicit MeshRoot(const std::string& objText) {
        char previous[PROPERTY_VALUE_MAX];
        property_get(kProperty, previous, "");
        mPrevious = previous;
        std::string pattern = (std::filesystem::temp_directory_path() / "vexlo-clip-XXXXXX").string();
        mRoot = mkdtemp(pattern.data()) ? pattern : std::string();
        const std::filesystem::path file = std::filesystem::path(mRoot) / "system/cameradata/face_mean.obj";
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file) << objText;
        property_set(kProperty, mRoot.c_str());
    }
    ~MeshRoot() {
        property_set(kProperty, mPrevious.c_str());
        std::error_code ec;
        std::filesystem::remove_all(mRoot, ec);
    }

  private:
    static constexpr const char* kProperty = "vexlo.device.root";
    std::string mRoot;
    std::string mPrevious;
};

struct CullCase {
    const char* name;
    bool counterClockwise;
    bool flipped;  // the capture's projection, upside down
    bool drawn;
};

using Culling = modelclip::MaskTest;

TEST_F(Culling, AMeshFacingAwayDrawsNothing) {
    const CullCase cases[] = {
        {"counter-clockwise", true, false, true},
        {"clockwise", false, false, false},
        {"counter-clockwise, flipped projection", true, true, true},
        {"clockwise, flipped projection", false, true, false},
    };
    for (const CullCase& c : cases) {
        SCOPED_TRACE(c.name);
        const MeshRoot root(squareObj(c.counterClockwise));
        float identity[16];
        GLMath::setIdentityM(identity);
        modelclip::CanonicalRecord record;
        if (c.flipped) GLMath::scaleM(record.projection, 1.0f, -1.0f, 1.0f);
        android::sp<ClipHelper> clip = new ClipHelper();
        const Picture mask = drawMask(*clip, identity, record.projection);
        // The square's middle is the preview's middle; its sides lie 144 pixels out.
        EXPECT_NEAR(c.drawn ? 1.0f : 0.0f, modelclip::redAt(mask, 320.0f, 240.0f), 0.02f);
        EXPECT_NEAR(c.drawn ? 1.0f : 0.0f, modelclip::redAt(mask, 250.0f, 180.0f), 0.02f);
        EXPECT_NEAR(0.0f, modelclip::redAt(mask, 320.0f, 20.0f), 0.02f);
        clip->release(*mManager);
    }
}

}  // namespace
