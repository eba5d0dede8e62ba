// The processor drawn as an application uses it: a Java SurfaceTexture as the camera queue, NV21 frames
// fed by setPreviewData, a grid of cells each drawn through its own effect into the caller's context.
#include <chrono>
#include <future>

#include <GLES3/gl3.h>

#include <vexhost/TestHooks.h>

#include "ThumbnailTestSupport.h"
#include <veximaging/VexEffectThumbnailProcessor.h>
#include "support/Bt601.h"
#include "support/Fences.h"
#include "support/Nv21Quadrants.h"

using namespace thumbtest;

namespace {

constexpr int kCameraWidth = 64;
constexpr int kCameraHeight = 48;
constexpr int kCell = 48;  // pixels per cell side
constexpr const char* kProvider = "com.vexlo.android.provider.filterprovider";
constexpr const char* kFilm = "com.vexlo.android.provider.filterprovider.libfilm.so";
constexpr const char* kGrayscale = "com.vexlo.android.provider.filterprovider.libgrayscale.so";

// Top-left, top-right, bottom-left, bottom-right of the camera picture as (Y, U, V).
constexpr testsupport::Quadrants kQuadrants{{{100, 90, 180}, {160, 60, 100}, {60, 200, 120}, {200, 128, 128}}};
constexpr testsupport::Quadrants kOtherQuadrants{{{30, 128, 128}, {30, 128, 128}, {30, 128, 128}, {30, 128, 128}}};

vec3 cameraColour(const testsupport::Quadrants& q, int quadrant) {
    const bt601::Rgb c = bt601::rgbOf(q.yuv[quadrant][0], q.yuv[quadrant][1], q.yuv[quadrant][2]);
    return vec3(bt601::level(c.r), bt601::level(c.g), bt601::level(c.b)) / 255.0f;
}

struct Processor {
    Processor() : p(VexEffectThumbnailProcessor_Create()) {}
    ~Processor() {
        p->release();
        VexEffectThumbnailProcessor_Destroy(p);
    }
    VexEffectThumbnailProcessor* operator->() const { return p; }
    VexEffectThumbnailProcessor* p;
};

class ThumbnailGrid : public ThumbnailGl {
  protected:
    void SetUp() override {
        ThumbnailGl::SetUp();
        mEnv = thumbtest::env();
        ASSERT_NE(nullptr, mEnv) << "no Java VM";
        mTexture = std::make_unique<JavaSurfaceTexture>(mEnv, kCameraWidth, kCameraHeight);
        ASSERT_NE(nullptr, mTexture->get());
    }
    void TearDown() override {
        mTexture.reset();
        ThumbnailGl::TearDown();
    }

    void feed(Processor& processor, const testsupport::Quadrants& q, int width = kCameraWidth,
              int height = kCameraHeight) {
        std::vector<uint8_t> frame = testsupport::makeNv21(width, height, q);
        processor->setPreviewData(width, height, frame.data());
    }

    // The colour at the centre of the camera quadrant's image in the cell (column, row of the grid,
    // row 0 at the top). A cell shows the camera upright and mirrored left to right.
    static Rgba seen(const Picture& out, int column, int row, int rows, int quadrant) {
        const int shownColumn = (quadrant % 2 == 0) ? 1 : 0;  // mirrored
        const int shownRow = quadrant / 2;                    // 0 = upper half
        const int x = column * kCell + kCell / 4 + shownColumn * kCell / 2;
        const int yFromTop = row * kCell + kCell / 4 + shownRow * kCell / 2;
        return out.at(x, rows * kCell - 1 - yFromTop);
    }

    static ::testing::AssertionResult near(Rgba got, vec3 want, int tolerance) {
        const Rgba w = effecttest::bytesOf(vec4(want, 1.0f));
        if (std::abs(got.r - w.r) <= tolerance && std::abs(got.g - w.g) <= tolerance &&
            std::abs(got.b - w.b) <= tolerance && got.a == 255) {
            return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure() << "got " << got << " expected " << w;
    }

    JNIEnv* mEnv = nullptr;
    std::unique_ptr<JavaSurfaceTexture> mTexture;
};

TEST_F(ThumbnailGrid, EveryCellShowsTheCameraThroughItsEffectWhateverWasDrawnBefore) {
    Processor processor;
    ASSERT_EQ(0, processor->initialize(7));
    ASSERT_EQ(0, processor->setSurfaceTexture(mEnv, mTexture->get(), kCameraWidth, kCameraHeight));
    EXPECT_EQ(0, processor->initExternalEffect(1, kFilm, kProvider));
    EXPECT_EQ(0, processor->initExternalEffect(2, kGrayscale, kProvider));
    feed(processor, kQuadrants);

    // Colour-table cells (which use unit 1) alternate with pass-through cells; index 9 has no entry and
    // draws the default pass-through.
    const int kIndices[] = {1, 0, 2, 9, 1, 2};
    // Between cells the application draws on its own: a 2D texture of its own on unit 0, unit 1 left
    // active.
    GLuint own = 0;
    glGenTextures(1, &own);
    const uint8_t kOwnPixel[4] = {255, 0, 255, 255};
    bindTarget(3 * kCell, 2 * kCell);
    for (int cell = 0; cell < 6; ++cell) {
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, own);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, kOwnPixel);
        glActiveTexture(GL_TEXTURE1);
        processor->setEffect(kIndices[cell]);
        drawCell(processor, cell % 3, cell / 3, 3, 2);
    }
    glDeleteTextures(1, &own);
    const Picture out = readTarget();
    effecttest::saveForViewing(out, "thumbnail_grid.png");
    const ModernEffects film(501);
    const ModernEffects grayscale(506);
    for (int cell = 0; cell < 6; ++cell) {
        for (int quadrant = 0; quadrant < 4; ++quadrant) {
            SCOPED_TRACE(::testing::Message() << "cell " << cell << " quadrant " << quadrant);
            const vec3 c = cameraColour(kQuadrants, quadrant);
            const int index = kIndices[cell];
            const vec3 want = index == 1   ? colourTableFormula(film, c)
                              : index == 2 ? colourTableFormula(grayscale, c)
                                           : c;
            EXPECT_TRUE(near(seen(out, cell % 3, cell / 3, 2, quadrant), want, 4));
        }
    }
}

// The caller's state around a cell: its frame buffer and viewport, its active unit, its program, and its
// vertex-array object (holding an element buffer) with an array buffer bound. Each cell leaves all of it as
// it was and no GL error behind, and draws although the caller's arrays are bound.
TEST_F(ThumbnailGrid, CellsLeaveTheCallersGlStateAsTheyFoundIt) {
    Processor processor;
    ASSERT_EQ(0, processor->initialize(0));
    ASSERT_EQ(0, processor->setSurfaceTexture(mEnv, mTexture->get(), kCameraWidth, kCameraHeight));
    EXPECT_EQ(0, processor->initExternalEffect(1, kFilm, kProvider));
    EXPECT_EQ(
        0, processor->initExternalEffect(2, "com.vexlo.android.provider.filterprovider.libsmartfilter.so", kProvider));
    feed(processor, kQuadrants);
    bindTarget(3 * kCell, kCell);

    const GLuint program = glCreateProgram();
    const char* const texts[] = {"void main() { gl_Position = vec4(0.0); }",
                                 "precision mediump float; void main() { gl_FragColor = vec4(1.0); }"};
    for (int i = 0; i < 2; ++i) {
        const GLuint shader = glCreateShader(i == 0 ? GL_VERTEX_SHADER : GL_FRAGMENT_SHADER);
        glShaderSource(shader, 1, &texts[i], nullptr);
        glCompileShader(shader);
        glAttachShader(program, shader);
        glDeleteShader(shader);
    }
    glLinkProgram(program);
    GLuint vertexArray = 0;
    GLuint buffers[2] = {};
    glGenVertexArrays(1, &vertexArray);
    glGenBuffers(2, buffers);
    glBindVertexArray(vertexArray);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[0]);
    glBindBuffer(GL_ARRAY_BUFFER, buffers[1]);
    glUseProgram(program);
    glActiveTexture(GL_TEXTURE2);
    glViewport(0, 0, 3 * kCell, kCell);
    GLint frameBuffer = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &frameBuffer);
    while (glGetError() != GL_NO_ERROR) {
    }
    // index 0 the pass-through default, 1 a colour table (unit 1), 2 the smart filter
    for (int index = 0; index < 3; ++index) {
        SCOPED_TRACE(::testing::Message() << "effect index " << index);
        processor->setEffect(index);
        drawCell(processor, index, 0, 3, 1);
        EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
        const GLenum names[] = {
            GL_FRAMEBUFFER_BINDING,          GL_ACTIVE_TEXTURE,      GL_CURRENT_PROGRAM, GL_VERTEX_ARRAY_BINDING,
            GL_ELEMENT_ARRAY_BUFFER_BINDING, GL_ARRAY_BUFFER_BINDING};
        const GLint expected[] = {frameBuffer,
                                  GL_TEXTURE2,
                                  static_cast<GLint>(program),
                                  static_cast<GLint>(vertexArray),
                                  static_cast<GLint>(buffers[0]),
                                  static_cast<GLint>(buffers[1])};
        for (size_t i = 0; i < std::size(names); ++i) {
            GLint value = -1;
            glGetIntegerv(names[i], &value);
            EXPECT_EQ(expected[i], value) << "state 0x" << std::hex << names[i];
        }
        GLint viewport[4] = {};
        glGetIntegerv(GL_VIEWPORT, viewport);
        EXPECT_EQ(3 * kCell, viewport[2]);
        EXPECT_EQ(kCell, viewport[3]);
    }
    glUseProgram(0);
    glBindVertexArray(0);
    glDeleteProgram(program);
    glDeleteVertexArrays(1, &vertexArray);
    glDeleteBuffers(2, buffers);
    const Picture out = readTarget();
    effecttest::saveForViewing(out, "thumbnail_caller_state.png");
    const ModernEffects film(501);
    for (int quadrant = 0; quadrant < 4; ++quadrant) {
        const vec3 c = cameraColour(kQuadrants, quadrant);
        EXPECT_TRUE(near(seen(out, 0, 0, 1, quadrant), c, 4)) << quadrant;
        EXPECT_TRUE(near(seen(out, 1, 0, 1, quadrant), colourTableFormula(film, c), 4)) << quadrant;
        // Before any record the smart filter draws its input unchanged.
        EXPECT_TRUE(near(seen(out, 2, 0, 1, quadrant), c, 4)) << quadrant;
    }
}

TEST_F(ThumbnailGrid, CellArraysTakeTheRectangleAndTheShiftedTexcoords) {
    Processor processor;
    processor->initialize(0);
    ASSERT_EQ(0, processor->setSurfaceTexture(mEnv, mTexture->get(), kCameraWidth, kCameraHeight));
    bindTarget(kCell, kCell);
    drawCell(processor, 0, 0, 1, 1);
    const float kVertices[12] = {1, 1, 0, -1, 1, 0, -1, -1, 0, 1, -1, 0};
    const float kTexcoords[8] = {0, 1, 1, 1, 1, 0, 0, 0};
    for (int i = 0; i < 12; ++i) EXPECT_FLOAT_EQ(kVertices[i], mVertices[i]) << i;
    for (int i = 0; i < 8; ++i) EXPECT_FLOAT_EQ(kTexcoords[i], mTexCoord[i]) << i;
}

TEST_F(ThumbnailGrid, CallsBeforeSetUpAndBadInputChangeNothing) {
    Processor processor;
    bindTarget(kCell, kCell);
    {
        vexhost::LogCapture log;
        drawCell(processor, 0, 0, 1, 1);  // before initialize and without input: nothing, silently
        EXPECT_TRUE(log.entries().empty());
    }
    const std::vector<unsigned char> record = RecordBuilder().bytes();
    EXPECT_EQ(VexEffectThumbnailProcessor::kErrorNoEffect,
              processor->setEffectParameter(4, record.data(), static_cast<int>(record.size())));
    processor->initialize(0);
    processor->setEffect(42);  // no entry: the default takes the record
    EXPECT_EQ(0, processor->setEffectParameter(4, record.data(), static_cast<int>(record.size())));

    EXPECT_EQ(VexEffectThumbnailProcessor::kErrorBadSurface,
              processor->setSurfaceTexture(mEnv, nullptr, kCameraWidth, kCameraHeight));
    EXPECT_EQ(VexEffectThumbnailProcessor::kErrorBadSurface, processor->setSurfaceTexture(mEnv, mTexture->get(), 0, 8));
    drawCell(processor, 0, 0, 1, 1);
    EXPECT_EQ((Rgba{0, 0, 0, 0}), readTarget().at(kCell / 2, kCell / 2)) << "no input was attached";

    ASSERT_EQ(0, processor->setSurfaceTexture(mEnv, mTexture->get(), kCameraWidth, kCameraHeight));
    feed(processor, kQuadrants);
    // Frames of another size are skipped: the texture keeps the last good frame.
    feed(processor, kOtherQuadrants, kCameraWidth / 2, kCameraHeight);
    feed(processor, kOtherQuadrants, kCameraWidth, kCameraHeight + 2);
    processor->setPreviewData(kCameraWidth, kCameraHeight, nullptr);
    drawCell(processor, 0, 0, 1, 1);
    const Picture out = readTarget();
    for (int quadrant = 0; quadrant < 4; ++quadrant) {
        EXPECT_TRUE(near(seen(out, 0, 0, 1, quadrant), cameraColour(kQuadrants, quadrant), 4)) << quadrant;
    }
}

TEST_F(ThumbnailGrid, ReplacedAndReinitialisedEffectsAreReleasedAndTheNewOneDraws) {
    Processor processor;
    processor->initialize(0);
    ASSERT_EQ(0, processor->setSurfaceTexture(mEnv, mTexture->get(), kCameraWidth, kCameraHeight));
    vexhost::LogCapture log;
    processor->initExternalEffect(3, kFilm, kProvider);
    processor->initExternalEffect(3, kGrayscale, kProvider);
    EXPECT_EQ(1, log.count("release (index : 501, BUILTIN)"));
    feed(processor, kQuadrants);
    processor->setEffect(3);
    bindTarget(kCell, kCell);
    drawCell(processor, 0, 0, 1, 1);
    const Picture out = readTarget();
    const ModernEffects grayscale(506);
    for (int quadrant = 0; quadrant < 4; ++quadrant) {
        EXPECT_TRUE(
            near(seen(out, 0, 0, 1, quadrant), colourTableFormula(grayscale, cameraColour(kQuadrants, quadrant)), 4))
            << quadrant;
    }
    log.clear();
    processor->initialize(1);  // a new table: the old effects' programs go
    EXPECT_EQ(1, log.count("release (index : 506, BUILTIN)"));
    EXPECT_EQ(1, log.count("release (index : 0, INTERNAL)"));
}

TEST_F(ThumbnailGrid, FramesTheBufferCannotHoldGoBackToTheQueue) {
    // The SurfaceTexture's own default size wins over the size the processor was given: its buffers are
    // too small for the frames, which are skipped. Each skipped buffer must return to the queue: a queue
    // hands out a few dozen buffers at most, and then a dequeue waits or fails for good.
    JavaSurfaceTexture small(mEnv, kCameraWidth / 2, kCameraHeight / 2);
    Processor processor;
    processor->initialize(0);
    ASSERT_EQ(0, processor->setSurfaceTexture(mEnv, small.get(), kCameraWidth, kCameraHeight));
    std::vector<uint8_t> frame = testsupport::makeNv21(kCameraWidth, kCameraHeight, kQuadrants);
    constexpr int kSkipped = 80;
    vexhost::LogCapture log;
    auto fed = std::async(std::launch::async, [&] {
        for (int i = 0; i < kSkipped; ++i) processor->setPreviewData(kCameraWidth, kCameraHeight, frame.data());
    });
    ASSERT_EQ(std::future_status::ready, fed.wait_for(std::chrono::seconds(20))) << "a dequeue never returned";
    EXPECT_EQ(kSkipped, log.count("the camera buffer cannot be written")) << "every buffer came back";
}

// Frames that differ from each other and from every earlier one: the top-left luma moves on.
testsupport::Quadrants numbered(int i) {
    testsupport::Quadrants q = kQuadrants;
    q.yuv[0][0] = 20 + 7 * i;
    return q;
}

TEST_F(ThumbnailGrid, FramesLeaveNoDescriptorOpen) {
    Processor processor;
    processor->initialize(0);
    ASSERT_EQ(0, processor->setSurfaceTexture(mEnv, mTexture->get(), kCameraWidth, kCameraHeight));
    feed(processor, kOtherQuadrants);
    const int fences = support::openFences();
    const int descriptors = support::openDescriptors();
    for (int i = 0; i < 40; ++i) feed(processor, numbered(i));
    EXPECT_EQ(fences, support::openFences()) << "fences of dequeued buffers stay open";
    EXPECT_EQ(descriptors, support::openDescriptors());
}

TEST_F(ThumbnailGrid, AFrameIsWrittenOnlyOnceItsBufferFenceSignals) {
    Processor processor;
    processor->initialize(0);
    ASSERT_EQ(0, processor->setSurfaceTexture(mEnv, mTexture->get(), kCameraWidth, kCameraHeight));
    feed(processor, kOtherQuadrants);
    const int before = support::openFences();
    constexpr int kFrames = 12;
    std::vector<uint8_t> frame;
    int writtenEarly = 0;
    {
        support::HeldFences fences([](const ANativeWindowBuffer&) { return true; },
                                   [&](const ANativeWindowBuffer& b) {
                                       writtenEarly += support::holdsLuma(b, frame.data(), kCameraWidth, kCameraHeight);
                                   });
        for (int i = 0; i < kFrames; ++i) {
            frame = testsupport::makeNv21(kCameraWidth, kCameraHeight, numbered(i));
            processor->setPreviewData(kCameraWidth, kCameraHeight, frame.data());
        }
        EXPECT_EQ(kFrames, fences.held());
        EXPECT_EQ(kFrames, fences.waitedOn()) << "frames were written without a wait for their buffer";
    }
    EXPECT_EQ(0, writtenEarly) << "frames were written before their buffer's fence signalled";
    EXPECT_EQ(before, support::openFences());
    // The last frame, written after its wait, is what a cell shows.
    bindTarget(kCell, kCell);
    drawCell(processor, 0, 0, 1, 1);
    const Picture out = readTarget();
    for (int quadrant = 0; quadrant < 4; ++quadrant) {
        EXPECT_TRUE(near(seen(out, 0, 0, 1, quadrant), cameraColour(numbered(kFrames - 1), quadrant), 4)) << quadrant;
    }
}

TEST(ThumbnailExports, VersionAndNullDestroy) {
    EXPECT_EQ(2, VexEffectThumbnailProcessor_GetVersion());
    VexEffectThumbnailProcessor_Destroy(nullptr);
}

}  // namespace
