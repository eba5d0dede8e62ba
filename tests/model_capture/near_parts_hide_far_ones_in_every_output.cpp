// An OBJ model of two overlapping squares on the canonical face, drawn by each streaming processor: the
// near square (written first) stays on top of the larger far one (written after it) only through the
// depth test, in the preview, in every kind of capture and in a recording of another size, each upright
// and with the squares where the face matrix, the record's projection and the fixed view put them.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ModelCaptureRig.h"
#include "ProcessorOutputs.h"
#include "processor/loop/EffectSelector.h"
#include "sticker/filter/StickerEffects.h"

namespace {

using glm::vec2;
using glm::vec3;
using modelcapture::Frame;

// Squares in face units (x right, y up, z toward the camera), off the face's centre so that a mirrored
// or flipped output puts them elsewhere.
constexpr vec2 kCentre{0.25f, 0.15f};
constexpr float kNearZ = 0.3f, kNearHalf = 0.1f;
constexpr float kFarZ = 0.0f, kFarHalf = 0.25f;
constexpr rig::Rgb kNear{230, 40, 200};
constexpr rig::Rgb kFar{30, 210, 220};
// Where the far square shows beside the near one: 0.2 face units from the centre, twice the near
// square's half side (its perspective enlargement stays below a fifth).
constexpr float kRimOffset = 0.2f;

constexpr const char* kDescription = R"({
  "name": "depth",
  "camera": { "type": "enable", "face_num": 1 },
  "componentList": [
    { "category": "3D_model", "version": 20002, "index": 0, "clip_factor": [0, 0, 0, 2] }
  ],
  "sequenceList": [ { "order": 0, "scene": [
    { "type": "default", "component": [ { "category": "3D_model", "index": 0 } ] }
  ] } ]
}
)";

// A material that shows its 1x1 map as it is: full ambient light, no diffuse or specular part.
std::string flatMaterial(const char* name) {
    return std::string("newmtl ") + name + "\nKa 1 1 1\nKd 0 0 0\nKs 0 0 0\nNs 1\nd 1\nmap_Kd " + name + ".png\n";
}

// A square facing the camera, counter-clockwise seen from +z, with its own vertices and one normal.
std::string square(const char* material, int firstVertex, int normal, float half, float z) {
    char text[512];
    std::snprintf(text, sizeof(text),
                  "o %s\nv %g %g %g\nv %g %g %g\nv %g %g %g\nv %g %g %g\nvt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\nvn 0 0 1\n"
                  "usemtl %s\nf %d/%d/%d %d/%d/%d %d/%d/%d\nf %d/%d/%d %d/%d/%d %d/%d/%d\n",
                  material, kCentre.x - half, kCentre.y - half, z, kCentre.x + half, kCentre.y - half, z,
                  kCentre.x + half, kCentre.y + half, z, kCentre.x - half, kCentre.y + half, z, material, firstVertex,
                  firstVertex, normal, firstVertex + 1, firstVertex + 1, normal, firstVertex + 2, firstVertex + 2,
                  normal, firstVertex, firstVertex, normal, firstVertex + 2, firstVertex + 2, normal, firstVertex + 3,
                  firstVertex + 3, normal);
    return text;
}

void writePixel(const std::filesystem::path& path, const rig::Rgb& c) {
    const uint8_t pixel[4] = {static_cast<uint8_t>(c.r), static_cast<uint8_t>(c.g), static_cast<uint8_t>(c.b), 255};
    ASSERT_TRUE(support::writeRgbaPng(pixel, 1, 1, path.string()));
}

// The package on disk: "<root>/assets/depth/sticker.json" and the model folder beside it; the same
// description as "arbeauty.json", the file the makeup kind's package names.
class DepthPackage {
  public:
    DepthPackage() {
        std::string pattern = (std::filesystem::temp_directory_path() / "vexlo-modelcapture-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) return;
        mRoot = pattern;
        const std::filesystem::path sticker = std::filesystem::path(mRoot) / "assets" / "depth";
        const std::filesystem::path model = sticker / "3D_model_0";
        std::filesystem::create_directories(model);
        std::ofstream(sticker / "sticker.json") << kDescription;
        std::ofstream(sticker / "arbeauty.json") << kDescription;
        // The near square first: drawing order alone would let the far one cover it.
        std::ofstream(model / "model.obj")
            << "mtllib model.mtl\n"
            << square("near", 1, 1, kNearHalf, kNearZ) << square("far", 5, 2, kFarHalf, kFarZ);
        std::ofstream(model / "model.mtl") << flatMaterial("near") << flatMaterial("far");
        writePixel(model / "near.png", kNear);
        writePixel(model / "far.png", kFar);
    }
    ~DepthPackage() {
        std::error_code ec;
        if (!mRoot.empty()) std::filesystem::remove_all(mRoot, ec);
    }
    std::string specification(const char* kind = "sticker") const { return mRoot + ",depth," + kind; }

  private:
    std::string mRoot;
};

// The points to look at in an output of width x height.
struct Points {
    vec2 nearCentre;
    std::vector<vec2> farRim;
};

Points pointsIn(int width, int height) {
    const glm::mat4 face = devicefiles::exampleFaceMatrix(devicefiles::examplePlacement(), 0.0f);
    Points p;
    p.nearCentre = modelcapture::outputPixel(face, vec3(kCentre, kNearZ), width, height);
    for (vec2 d : {vec2(kRimOffset, 0.0f), vec2(-kRimOffset, 0.0f), vec2(0.0f, kRimOffset), vec2(0.0f, -kRimOffset)}) {
        p.farRim.push_back(modelcapture::outputPixel(face, vec3(kCentre + d, kFarZ), width, height));
    }
    return p;
}

// The near colour at the near square's centre, the far colour on all four sides of it, and the camera
// upright at the corners.
void expectSquares(const Frame& f, int width, int height, int tolerance) {
    ASSERT_EQ(width, f.width);
    ASSERT_EQ(height, f.height);
    EXPECT_EQ(rig::kUpright, modelcapture::corners(f));
    const Points p = pointsIn(width, height);
    const rig::Rgb centre = f.at(p.nearCentre);
    EXPECT_TRUE(rig::near(kNear, centre, tolerance)) << "near square's centre at " << p.nearCentre.x << ","
                                                     << p.nearCentre.y << ": " << modelcapture::describe(centre);
    for (vec2 q : p.farRim) {
        const rig::Rgb rim = f.at(q);
        EXPECT_TRUE(rig::near(kFar, rim, tolerance))
            << "far square's rim at " << q.x << "," << q.y << ": " << modelcapture::describe(rim);
    }
}

bool nearSquareShows(const Frame& f) {
    return rig::near(kNear, f.at(pointsIn(f.width, f.height).nearCentre), 8);
}

constexpr int kScreenTolerance = 3;  // the flat colours pass through 8-bit targets unchanged but for rounding
constexpr int kJpegTolerance = 14;   // far from any edge, the JPEG's chroma stays within this

// The preview processor selects only the makeup kind, whose filter draws flat layers; its captures and
// recordings are checked with the sticker filter made in place of the makeup filter, taking the
// package the makeup kind names.
class StickerForMakeup : public StickerEffects {
  public:
    StickerForMakeup() : StickerEffects(EffectSelector::kFilterSticker) {}
    int setOption(const char* key, const char* value) override {
        return StickerEffects::setOption(key != nullptr && strcmp(key, "arbeauty") == 0 ? "sticker" : key, value);
    }
    using StickerEffects::setOption;
    static VexFilter* make(int id, void* arg) {
        if (id == EffectSelector::kFilterMakeup) return new StickerForMakeup();
        return VexFilter::create(id, arg);
    }
};

// Each processor with the package of the kind it selects.
struct ProcessorCase {
    outputs::Processor processor;
    const char* kind;
    const char* file;  // a name for the pictures written for viewing
};
const ProcessorCase kProcessors[] = {
    {outputs::Processor::kEffect, "sticker", "effect"},
    {outputs::Processor::kStream, "sticker", "stream"},
    {outputs::Processor::kPreview, "arbeauty", "preview"},
    {outputs::Processor::kManager, "sticker", "manager"},
};

std::unique_ptr<outputs::Outputs> started(const ProcessorCase& c, const DepthPackage& package) {
    std::unique_ptr<outputs::Outputs> o =
        outputs::make(c.processor, modelcapture::kWidth, modelcapture::kHeight, StickerForMakeup::make);
    o->selectPackage(package.specification(c.kind));
    const std::vector<uint8_t> record = devicefiles::makeExampleFace3DRecord(0.0f);
    o->everyFrame = [record](outputs::Outputs& out) { out.sendBytes(modelcapture::kFaceRecordType, record); };
    return o;
}

TEST(NearPartsHideFarOnesInEveryOutput, PreviewAndEveryCaptureOfEveryProcessor) {
    DepthPackage package;
    for (const ProcessorCase& c : kProcessors) {
        std::unique_ptr<outputs::Outputs> o = started(c, package);
        SCOPED_TRACE(o->name());
        const Frame preview = o->settle(nearSquareShows);
        ASSERT_FALSE(preview.rgba.empty()) << "the near square never showed in the preview";
        modelcapture::saveForViewing(preview, std::string("model_capture_depth_") + c.file + "_preview.png");
        expectSquares(preview, modelcapture::kWidth, modelcapture::kHeight, kScreenTolerance);
        for (int kind : {outputs::kSnapshot, outputs::kSnapCapture, outputs::kPicture}) {
            SCOPED_TRACE(outputs::captureName(kind));
            const Frame capture = o->capture(kind);
            ASSERT_FALSE(capture.rgba.empty()) << "no capture arrived";
            modelcapture::saveForViewing(
                capture, std::string("model_capture_depth_") + c.file + "_capture" + std::to_string(kind) + ".png");
            expectSquares(capture, modelcapture::kWidth, modelcapture::kHeight, kJpegTolerance);
        }
    }
}

TEST(NearPartsHideFarOnesInEveryOutput, RecordingOfAnotherSizeOfEveryProcessor) {
    constexpr int kRecordW = 480, kRecordH = 240;  // another size and another aspect than the preview
    DepthPackage package;
    for (const ProcessorCase& c : kProcessors) {
        std::unique_ptr<outputs::Outputs> o = started(c, package);
        SCOPED_TRACE(o->name());
        ASSERT_FALSE(o->settle(nearSquareShows).rgba.empty()) << "the near square never showed in the preview";
        vexhost::Screen recording(kRecordW, kRecordH);
        o->setRecording(rig::producerOf(recording));
        const Frame recorded = o->recordingFrame(recording);
        ASSERT_FALSE(recorded.rgba.empty()) << "no recording frame arrived";
        modelcapture::saveForViewing(recorded, std::string("model_capture_depth_") + c.file + "_recording.png");
        expectSquares(recorded, kRecordW, kRecordH, kScreenTolerance);
        o->setRecording(android::sp<android::IGraphicBufferProducer>());
    }
}

}  // namespace
