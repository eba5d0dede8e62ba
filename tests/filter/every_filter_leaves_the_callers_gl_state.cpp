// Every filter the factory makes, given the inputs an application gives it, drawn through the program
// manager into a frame buffer of the caller's, as a processor draws its preview, its captures and its
// recording copy: after each draw, and after the filter's releaseGL and the manager's next draw, the
// caller's GL state is as it was and no GL error is pending.
//
// The caller's state: its draw and read frame buffers, its viewport, its active texture unit, its
// program in use, its array buffer and the element buffer of the default vertex-array object, and that
// vertex-array object bound.
#include <chrono>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <GLES3/gl3.h>
#include <gtest/gtest.h>

#include "EffectTestSupport.h"
#include "ExternalTestSupport.h"
#include "platform/asset/AssetHelper.h"
#include "platform/device/DevicePath.h"
#include "sticker/component/ComponentCommon.h"
#include "sticker/filter/StickerEffects.h"
#include "sticker/filter/StickerMakeupEffects.h"

namespace {

using effecttest::Picture;
using effecttest::Rgba;

constexpr int kPreviewWidth = 320;
constexpr int kPreviewHeight = 240;
// Captures draw at a picture size of their own, as the capture path does.
constexpr int kPictureWidth = 400;
constexpr int kPictureHeight = 300;
constexpr GLenum kCallerUnit = GL_TEXTURE3;
constexpr GLint kCallerViewport[4] = {5, 7, 30, 20};

GLint integer(GLenum name) {
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
}

struct GlState {
    GLint drawFrameBuffer, readFrameBuffer, viewport[4], activeTexture, program, arrayBuffer, elementBuffer,
        vertexArray;
    GLenum error;

    static GlState now() {
        GlState s{};
        s.drawFrameBuffer = integer(GL_DRAW_FRAMEBUFFER_BINDING);
        s.readFrameBuffer = integer(GL_READ_FRAMEBUFFER_BINDING);
        glGetIntegerv(GL_VIEWPORT, s.viewport);
        s.activeTexture = integer(GL_ACTIVE_TEXTURE);
        s.program = integer(GL_CURRENT_PROGRAM);
        s.arrayBuffer = integer(GL_ARRAY_BUFFER_BINDING);
        s.elementBuffer = integer(GL_ELEMENT_ARRAY_BUFFER_BINDING);
        s.vertexArray = integer(GL_VERTEX_ARRAY_BINDING);
        s.error = glGetError();
        return s;
    }
};

std::vector<uint8_t> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

std::string samples() {
    return DevicePath::resolve("/system/cameradata/veximaging/");
}

// A depth map blob: big-endian width and height, then one byte per pixel; near in the middle.
std::vector<uint8_t> depthMap(int width, int height) {
    std::vector<uint8_t> blob = {static_cast<uint8_t>(width >> 8), static_cast<uint8_t>(width),
                                 static_cast<uint8_t>(height >> 8), static_cast<uint8_t>(height)};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const bool near = std::abs(2 * x - width) < width / 2 && std::abs(2 * y - height) < height / 2;
            blob.push_back(near ? 0 : 255);
        }
    }
    return blob;
}

// The overlay placement of the stamp and the watermarks: a rectangle in the preview's pixels, upright.
constexpr const char* kPlacement = "left=100,top=60,right=220,bottom=180,rotate=0,surfaceWidth=320,surfaceHeight=240";

/// What an application gives a filter: once after it is made, and with every frame.
struct Inputs {
    std::function<void(VexFilter&)> once;
    std::function<void(VexFilter&)> everyFrame;
};

struct FilterCase {
    std::vector<int> ids;
    const char* argument = nullptr;
    int cameraMode = EglProgramManager::CAMERA_MODE_SINGLE;
    Inputs inputs;
};

void sendBytes(VexFilter& f, const char* key, const std::vector<uint8_t>& bytes) {
    f.setOption(key, bytes.data(), static_cast<int>(bytes.size()), 0);
}

Inputs parameter(const char* text) {
    return Inputs{[text](VexFilter& f) { f.setOption("parameter", text); }, nullptr};
}

// Registers the sample package <group>/<package> as a processor does when it selects one, and gives the
// filter its package specification "<package folder>,<folder>,<kind>" as the option named kind.
void selectSample(VexFilter& f, const std::string& group, const char* package, const char* folder, const char* kind) {
    const std::string root = samples() + group + "/" + package;
    AssetHelper::getInstance()->putAssetManager(root.c_str(), nullptr);
    f.setOption(kind, (root + "," + folder + "," + kind).c_str());
}

Inputs sticker(const char* package, const char* folder) {
    return Inputs{[package, folder](VexFilter& f) { selectSample(f, "Sticker", package, folder, "sticker"); },
                  [package](VexFilter& f) {
                      sendBytes(f, "faceinfo", readFile(samples() + "Sticker/" + package + "/records/faceinfo.bin"));
                  }};
}

std::vector<FilterCase> cases() {
    static const std::vector<uint8_t> mark = [] {
        std::vector<uint8_t> rgba(64 * 32 * 4, 200);
        for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 180;
        return rgba;
    }();
    static const std::vector<uint8_t> depth = depthMap(kPreviewWidth / 4, kPreviewHeight / 4);
    std::vector<FilterCase> all = {
        {{200, 201, 202, 204, 206, 209, 210, 213, 214},
         nullptr,
         EglProgramManager::CAMERA_MODE_DUAL,
         Inputs{[](VexFilter& f) {
                    f.setOption("coordinates", "x1=180,y1=20,x2=300,y2=110,surfaceWidth=320,surfaceHeight=240");
                },
                nullptr}},
        // The split view takes the rectangle as one of its two panes.
        {{208},
         nullptr,
         EglProgramManager::CAMERA_MODE_DUAL,
         Inputs{[](VexFilter& f) {
                    f.setOption("coordinates", "x1=0,y1=0,x2=160,y2=240,surfaceWidth=320,surfaceHeight=240");
                },
                nullptr}},
        {{400, 401, 402, 403, 404, 405, 406, 408, 410, 411, 412, 414, 415, 416, 417, 422, 440, 441, 442, 443, 444, 445},
         nullptr,
         EglProgramManager::CAMERA_MODE_SINGLE,
         Inputs{}},
        {{425, 426, 427, 428, 429, 430, 431, 432, 433, 434, 435, 436},
         nullptr,
         EglProgramManager::CAMERA_MODE_SINGLE,
         parameter("intensity=70")},
        {{446},
         nullptr,
         EglProgramManager::CAMERA_MODE_SINGLE,
         parameter("face=1,intensity=4,width=320,height=240,left=110,top=70,right=210,bottom=170,"
                   "tonemin=1315860,tonemax=15790320")},
        {{447, 448}, nullptr, EglProgramManager::CAMERA_MODE_SINGLE, parameter("FA=1,LE=500,TO=-100,RI=700,BO=100")},
        {{450}, nullptr, EglProgramManager::CAMERA_MODE_SINGLE, parameter("FOOD=1,LE=333,TO=250,RI=667,BO=750")},
        {{451},
         nullptr,
         EglProgramManager::CAMERA_MODE_SINGLE,
         Inputs{[](VexFilter& f) { f.setOption("parameter", "intensity=100"); },
                [](VexFilter& f) { sendBytes(f, "depth", depth); }}},
        {{500, 501, 502, 503, 504, 505, 506, 507, 508, 509, 510, 511, 512, 513, 514, 515, 516, 517},
         nullptr,
         EglProgramManager::CAMERA_MODE_SINGLE,
         Inputs{}},
        {{600},
         "com.vexlo.android.provider.filterprovider,pale_mirel.vfl",
         EglProgramManager::CAMERA_MODE_SINGLE,
         Inputs{}},
        {{2000},
         externaltest::kDownloadedName,
         EglProgramManager::CAMERA_MODE_SINGLE,
         Inputs{[](VexFilter& f) { f.setOption("amount", 60); }, nullptr}},
        {{5001},
         nullptr,
         EglProgramManager::CAMERA_MODE_SINGLE,
         Inputs{[](VexFilter& f) {
                    selectSample(f, "Stamp", "com.vexlo.sample.stamp", "star", "stamp");
                    f.setOption("parameter", kPlacement);
                },
                nullptr}},
        {{5002, 5003},
         nullptr,
         EglProgramManager::CAMERA_MODE_SINGLE,
         Inputs{[](VexFilter& f) {
                    f.setOption("preview", mark.data(), 64, 32);
                    f.setOption("capture", mark.data(), 64, 32);
                    f.setOption("parameter", kPlacement);
                },
                nullptr}},
        {{5011}, nullptr, EglProgramManager::CAMERA_MODE_SINGLE, sticker("com.vexlo.sample.sticker", "wink")},
        {{5012}, nullptr, EglProgramManager::CAMERA_MODE_SINGLE, sticker("com.vexlo.sample.carnival", "carnival")},
        {{5013}, nullptr, EglProgramManager::CAMERA_MODE_SINGLE, sticker("com.vexlo.sample.glasses", "glasses")},
        {{5014}, nullptr, EglProgramManager::CAMERA_MODE_SINGLE, sticker("com.vexlo.sample.character", "buddy")},
        {{5015},
         nullptr,
         EglProgramManager::CAMERA_MODE_SINGLE,
         Inputs{[](VexFilter& f) {
                    selectSample(f, "Makeup", "com.vexlo.sample.makeup", "glam", "arbeauty");
                    f.setOption("parameter", "arbeauty=0,OVERLAY=8,CH=1,LA=1,SH=1,BR=1,MO=1,FH=1,FS=1");
                },
                [](VexFilter& f) {
                    sendBytes(f, "faceinfo",
                              readFile(samples() + "Sticker/com.vexlo.sample.sticker/records/faceinfo.bin"));
                }}},
    };
    return all;
}

const char* const kVertex = "attribute vec4 p; void main() { gl_Position = p; }";
const char* const kFragment = "precision mediump float; void main() { gl_FragColor = vec4(1.0); }";

GLuint callerProgram() {
    const GLuint program = glCreateProgram();
    for (auto [type, text] :
         {std::pair<GLenum, const char*>{GL_VERTEX_SHADER, kVertex}, {GL_FRAGMENT_SHADER, kFragment}}) {
        const GLuint shader = glCreateShader(type);
        glShaderSource(shader, 1, &text, nullptr);
        glCompileShader(shader);
        glAttachShader(program, shader);
        glDeleteShader(shader);
    }
    glLinkProgram(program);
    return program;
}

class CallerState : public gltest::GlTest {
  protected:
    void SetUp() override {
        gltest::GlTest::SetUp();
        mCamera = makeCamera(effecttest::scene());
        // The second camera of the two-camera layouts, on unit 1.
        Camera* second = makeCamera(effecttest::solid(8, 8, Rgba{40, 60, 200, 255}));
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_EXTERNAL_OES, second->external);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_EXTERNAL_OES, mCamera->external);
        mProgram = callerProgram();
        glGenBuffers(1, &mArrayBuffer);
        glBindBuffer(GL_ARRAY_BUFFER, mArrayBuffer);
        glBufferData(GL_ARRAY_BUFFER, 64, nullptr, GL_STATIC_DRAW);
        glGenBuffers(1, &mElementBuffer);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mElementBuffer);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, 12, nullptr, GL_STATIC_DRAW);
        mPreviewTarget = makeTarget(kPreviewWidth, kPreviewHeight);
        mPictureTarget = makeTarget(kPictureWidth, kPictureHeight);
        while (glGetError() != GL_NO_ERROR) {
        }
    }
    void TearDown() override {
        glDeleteBuffers(1, &mArrayBuffer);
        glDeleteBuffers(1, &mElementBuffer);
        glUseProgram(0);
        glDeleteProgram(mProgram);
        mPreviewTarget->release();
        mPictureTarget->release();
        gltest::GlTest::TearDown();
    }

    /// One draw of the manager as a processor makes it, into the caller's target of the draw's size
    /// with the caller's state set; the state right after, and the target's pixels.
    GlState drawAsCaller(EglProgramManager& manager, const android::sp<EglImage>& target, int* result, Picture* drawn) {
        target->bindFrameBuffer();
        mFrameBuffer = integer(GL_FRAMEBUFFER_BINDING);
        glViewport(kCallerViewport[0], kCallerViewport[1], kCallerViewport[2], kCallerViewport[3]);
        glActiveTexture(kCallerUnit);
        glUseProgram(mProgram);
        glBindBuffer(GL_ARRAY_BUFFER, mArrayBuffer);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mElementBuffer);
        *result = manager.onDrawFrame();
        const GlState after = GlState::now();
        glActiveTexture(GL_TEXTURE0);
        *drawn = readBack(target);
        return after;
    }

    /// Checks the state after a draw against the caller's.
    void expectCallerState(const GlState& s, const std::string& where) {
        const GLint frameBuffer = mFrameBuffer;
        EXPECT_NE(0, frameBuffer) << where;
        EXPECT_EQ(GLenum(GL_NO_ERROR), s.error) << where;
        EXPECT_EQ(frameBuffer, s.drawFrameBuffer) << where;
        EXPECT_EQ(frameBuffer, s.readFrameBuffer) << where;
        for (int i = 0; i < 4; ++i) EXPECT_EQ(kCallerViewport[i], s.viewport[i]) << where;
        EXPECT_EQ(GLint(kCallerUnit), s.activeTexture) << where;
        EXPECT_EQ(GLint(mProgram), s.program) << where;
        EXPECT_EQ(GLint(mArrayBuffer), s.arrayBuffer) << where;
        EXPECT_EQ(GLint(mElementBuffer), s.elementBuffer) << where;
        EXPECT_EQ(0, s.vertexArray) << where;
    }

    /// Waits until every sprite a sticker or makeup filter draws has its first image, so that the next
    /// draw runs its real passes.
    static void waitForStickerImages(VexFilter& filter) {
        const auto wait = [](IComponent& c) {
            if (auto* s = dynamic_cast<ComponentCommon*>(&c)) {
                // A component of a scene not shown is never decoded: its wait ends at the time-out.
                s->waitForDecodes(1, std::chrono::milliseconds(500));
            }
        };
        if (auto* s = dynamic_cast<StickerEffects*>(&filter)) {
            for (int i = 0; i < StickerFilterBase::kSlotCount; ++i) s->getSequenceGroup(i).forEachComponent(wait);
            s->getOverlayGroup(StickerInfo::LAYER_BOTTOM).forEachComponent(wait);
            s->getOverlayGroup(StickerInfo::LAYER_TOP).forEachComponent(wait);
        } else if (auto* m = dynamic_cast<StickerMakeupEffects*>(&filter)) {
            for (int i = 0; i < StickerFilterBase::kSlotCount; ++i) m->getSequenceGroup(i).forEachComponent(wait);
        }
    }

    void run(int id, const FilterCase& c) {
        const std::string name = "filter " + std::to_string(id);
        std::unique_ptr<VexFilter> filter(VexFilter::create(id, const_cast<char*>(c.argument)));
        ASSERT_NE(nullptr, filter) << name;
        ASSERT_EQ(id, filter->getFilterType()) << name;
        if (c.inputs.once) c.inputs.once(*filter);
        android::sp<EglProgramManager> manager = EglProgramManager::create(0);
        manager->setCameraGeometryType(EglProgramManager::GEOMETRY_TYPE_NORMAL, 0);
        ASSERT_EQ(0, manager->setCameraGeometry(kPreviewWidth, kPreviewHeight, 0, 0));
        ASSERT_EQ(0, manager->setPreviewGeometry(kPreviewWidth, kPreviewHeight, EglProgramManager::DRAW_TYPE_PREVIEW));
        manager->setFilter(filter.get());
        ASSERT_EQ(0, manager->initialize(c.cameraMode, false));

        // The preview settles first (packages load, sprites decode), as it does before any capture.
        struct Draw {
            EglProgramManager::DrawType type;
            const char* name;
        };
        const Draw draws[] = {{EglProgramManager::DRAW_TYPE_PREVIEW, "preview"},
                              {EglProgramManager::DRAW_TYPE_PREVIEW, "preview"},
                              {EglProgramManager::DRAW_TYPE_SNAPSHOT, "snapshot"},
                              {EglProgramManager::DRAW_TYPE_SNAP_CAPTURE, "snap capture"},
                              {EglProgramManager::DRAW_TYPE_PICTURE, "picture"},
                              {EglProgramManager::DRAW_TYPE_COPY, "copy"},
                              {EglProgramManager::DRAW_TYPE_PREVIEW, "preview after the captures"}};
        for (size_t i = 0; i < std::size(draws); ++i) {
            const Draw& d = draws[i];
            // Snapshots and copies draw at the preview's size, pictures at their own.
            const bool picture =
                d.type == EglProgramManager::DRAW_TYPE_PICTURE || d.type == EglProgramManager::DRAW_TYPE_SNAP_CAPTURE;
            const int w = picture ? kPictureWidth : kPreviewWidth;
            const int h = picture ? kPictureHeight : kPreviewHeight;
            const android::sp<EglImage>& target = picture ? mPictureTarget : mPreviewTarget;
            ASSERT_EQ(0, manager->setPreviewGeometry(w, h, d.type));
            if (c.inputs.everyFrame) c.inputs.everyFrame(*filter);
            int result = -100;
            Picture drawn;
            const GlState s = drawAsCaller(*manager, target, &result, &drawn);
            const std::string where = name + ", " + d.name;
            EXPECT_EQ(0, result) << where;
            expectCallerState(s, where);
            int lit = 0;
            for (const Rgba& p : drawn.pixels) lit += (p.r | p.g | p.b) != 0;
            // Some layouts leave bands black, no filter leaves most of the target so.
            EXPECT_GT(lit, static_cast<int>(drawn.pixels.size()) / 5) << where << ": the caller's target is dark";
            if (i == 0) {
                waitForStickerImages(*filter);
            }
            if (i + 1 == std::size(draws))
                effecttest::saveForViewing(drawn, "caller_state_" + std::to_string(id) + ".png");
        }

        // The filter leaves; the manager's next draw frees what it handed back and draws the plain camera.
        ASSERT_EQ(0, manager->setPreviewGeometry(kPreviewWidth, kPreviewHeight, EglProgramManager::DRAW_TYPE_PREVIEW));
        manager->setFilter(nullptr);
        int result = -100;
        Picture drawn;
        const GlState s = drawAsCaller(*manager, mPreviewTarget, &result, &drawn);
        EXPECT_EQ(0, result) << name << " released";
        expectCallerState(s, name + ", after its release");
        manager->release();
    }

    Camera* mCamera = nullptr;
    GLint mFrameBuffer = 0;  // the caller's target of the last draw
    GLuint mProgram = 0;
    GLuint mArrayBuffer = 0;
    GLuint mElementBuffer = 0;
    android::sp<EglImage> mPreviewTarget;
    android::sp<EglImage> mPictureTarget;
};

TEST_F(CallerState, EveryFilterLeavesItAfterEachDrawTypeAndAfterItsRelease) {
    for (const FilterCase& c : cases()) {
        for (int id : c.ids) {
            std::unique_ptr<externaltest::DeviceRoot> root;
            if (id == 2000) {
                root = std::make_unique<externaltest::DeviceRoot>("caller_state");
                root->installDownloaded(VEX_TEST_PLUGIN_FULL, externaltest::kDownloadedFile);
            }
            run(id, c);
        }
    }
}

}  // namespace
