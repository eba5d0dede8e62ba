// Every image type: what initialize makes, what uploads write (and refuse), what read-backs return,
// and that the caller's bindings survive.
#include <GLES3/gl31.h>
#include <gtest/gtest.h>
#include <vexhost/TestHooks.h>

#include "GlTestSupport.h"
#include "egl/EglImage.h"
#include "egl/EglProgramManager.h"

namespace {

using gltest::GlTest;
using gltest::Picture;
using gltest::Rgba;

// Puts known pixels into images of each type and gets them back through GL, through the image's
// own read-back or by drawing them with a manager. Images made by makeImage have no display, so
// tests that need a working graphic buffer call EglImage::create with display() instead. Textures
// without a read-back are read through a temporary frame buffer, and snapshots of the GL bindings
// are compared to show that image calls leave the caller's state alone. The usual order is
// initialize, upload or draw, read, release, and records handed out by a read-back belong to the
// test, which destroys them.
android::sp<EglImage> makeImage(EglImage::IMAGE_TYPE type, int width, int height, uint32_t fourcc = kPxFourccRGBA) {
    return EglImage::create(type, width, height, static_cast<int>(fourcc), GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE,
                            GL_NEAREST, GL_NEAREST);
}

// Reads a level of a 2D texture or cube face through a frame buffer of the test's own.
Picture readTexture(GLenum target, GLuint texture, int width, int height, int level = 0) {
    // The caller's binding is remembered and put back before fbo is deleted. Deleting a frame
    // buffer while it is bound would leave 0 bound instead.
    GLint saved = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &saved);
    GLuint fbo = 0;
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, target, texture, level);
    // This has to be an EXPECT: gtest's ASSERT macros return without a value, which a function
    // returning a Picture cannot do.
    EXPECT_EQ(GLenum(GL_FRAMEBUFFER_COMPLETE), glCheckFramebufferStatus(GL_FRAMEBUFFER));
    // The cast makes the multiplication run in size_t. An RGBA row is a multiple of 4 bytes (width
    // 5 gives 20), so GL's default pack alignment adds no padding and the pixels fit the vector
    // exactly.
    Picture p{width, height, std::vector<Rgba>(static_cast<size_t>(width) * height)};
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, p.pixels.data());
    glBindFramebuffer(GL_FRAMEBUFFER, saved);
    glDeleteFramebuffers(1, &fbo);
    return p;
}

// A snapshot of the bindings that image code may disturb. The three texture entries belong to the
// active texture unit, so two snapshots are comparable only if the same unit was active for both.
struct Bindings {
    GLint frameBuffer, renderBuffer, texture2D, cube, external;
    static Bindings now() {
        // Zeroed first, because a query that GL refuses leaves its output untouched, and two
        // snapshots would then differ by garbage.
        Bindings b{};
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &b.frameBuffer);
        glGetIntegerv(GL_RENDERBUFFER_BINDING, &b.renderBuffer);
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &b.texture2D);
        glGetIntegerv(GL_TEXTURE_BINDING_CUBE_MAP, &b.cube);
        glGetIntegerv(GL_TEXTURE_BINDING_EXTERNAL_OES, &b.external);
        return b;
    }
    bool operator==(const Bindings& o) const {
        return frameBuffer == o.frameBuffer && renderBuffer == o.renderBuffer && texture2D == o.texture2D &&
               cube == o.cube && external == o.external;
    }
};

TEST_F(GlTest, RgbaTextureUploadLandsWhereTheRecordSays) {
    android::sp<EglImage> image = makeImage(EglImage::IMAGE_TYPE_TEXTURE, 4, 2);
    Picture p{2, 1, {gltest::kRed, gltest::kBlue}};
    // The unique_ptr destroys the record even when an ASSERT below leaves the test early.
    std::unique_ptr<PxImage, void (*)(PxImage*)> record(gltest::recordOf(p), PxImage_destroy);
    EXPECT_EQ(-1, image->setImageData(*record, 0)) << "upload before initialize";
    ASSERT_EQ(0, image->initialize());
    EXPECT_NE(0u, image->getTextureID());
    EXPECT_EQ(nullptr, image->getImageData()) << "a plain texture has no read-back";
    // A 4x2 texture has the levels 4x2, 2x1 and 1x1, so level 3 does not exist. The pixels still
    // arrive in level 0, which is the one read back below.
    ASSERT_EQ(0, image->setImageData(*record, 3)) << "the level of a record upload is not used";
    const Picture out = readTexture(GL_TEXTURE_2D, image->getTextureID(), 4, 2);
    // Only the two uploaded pixels are compared, since the 2x1 record does not cover the other six
    // of the 4x2 texture.
    EXPECT_EQ(gltest::kRed, out.at(0, 0));
    EXPECT_EQ(gltest::kBlue, out.at(1, 0));
    image->release();
}

TEST_F(GlTest, UploadsNeverReadPastTheirRecord) {
    android::sp<EglImage> image = makeImage(EglImage::IMAGE_TYPE_TEXTURE, 4, 4);
    ASSERT_EQ(0, image->initialize());
    PxImage* small = PxImage_createNew(4, 4, kPxFourccGREY);  // 16 bytes claimed as a 4x4 RGBA upload
    // The width and height match, so only the byte count gives the record away: 4 x 4 RGBA pixels
    // need 64 bytes and the grey record holds 16.
    EXPECT_EQ(-3, image->setImageData(*small, 0));
    PxImage* large = PxImage_createNew(8, 8, kPxFourccRGBA);
    EXPECT_EQ(-3, image->setImageData(*large, 0)) << "a record larger than the texture";
    // The size is written in by hand and no pixels are allocated for it, so the record looks right
    // until its data is needed. It gets a code of its own, -2, apart from the -3 for a wrong size.
    PxImage empty(kPxFourccRGBA);
    empty.width = 4;
    empty.height = 4;
    EXPECT_EQ(-2, image->setImageData(empty, 0));
    PxImage_destroy(small);
    PxImage_destroy(large);
    image->release();

    android::sp<EglImage> cube = makeImage(EglImage::IMAGE_TYPE_CUBE_MAP, 2, 2);
    ASSERT_EQ(0, cube->initialize());
    PxImage* oneFace = PxImage_createNew(2, 2, kPxFourccRGBA);
    // Six 2x2 RGBA faces take 6 x 16 = 96 bytes, and this record has 16.
    EXPECT_EQ(-3, cube->setImageData(*oneFace, 0)) << "one face's bytes uploaded as six";
    PxImage_destroy(oneFace);
    cube->release();
}

// Rows of a luminance texture are single bytes: an odd width must not shear the picture.
TEST_F(GlTest, GreyTextureOfOddWidthKeepsItsRows) {
    // Under GL's default unpack alignment of 4, a 5-byte row is taken to fill 8 bytes, so the
    // second row would be read from byte 8 instead of byte 5. An upload of tight rows therefore
    // has to change the alignment, and it must put the 4 back for later uploads.
    constexpr int kW = 5, kH = 3;
    android::sp<EglImage> grey = makeImage(EglImage::IMAGE_TYPE_TEXTURE, kW, kH, kPxFourccGREY);
    ASSERT_EQ(0, grey->initialize());
    PxImage* record = PxImage_createNew(kW, kH, kPxFourccGREY);
    // The values run from 10 to 10 + 15 * 14 = 220, all different and within a byte, so a shifted
    // row cannot pass by chance.
    for (int i = 0; i < kW * kH; ++i) record->data[i] = static_cast<uint8_t>(10 + 15 * i);
    ASSERT_EQ(0, grey->setImageData(*record, 0));
    GLint alignment = 0;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    EXPECT_EQ(4, alignment) << "the unpack alignment was not restored";

    // Draw it through the manager's 2D path and compare every pixel.
    android::sp<EglProgramManager> manager = EglProgramManager::create(0);
    // bindTexture acts on whichever unit is active, so unit 0 is selected first.
    glActiveTexture(GL_TEXTURE0);
    grey->bindTexture();
    ASSERT_EQ(0, manager->initialize(10, true));
    manager->setCameraGeometryType(EglProgramManager::GEOMETRY_TYPE_NORMAL, 0);
    manager->setPreviewGeometry(kW, kH, EglProgramManager::DRAW_TYPE_PREVIEW);
    const Picture out = drawFrame(*manager);
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            const uint8_t v = record->data[y * kW + x];
            // A luminance texture is sampled with its value in red, green and blue and with full
            // alpha. The outer parentheses keep the macro from splitting the braced list at its
            // commas.
            EXPECT_EQ((Rgba{v, v, v, 255}), out.at(x, y)) << x << "," << y;
        }
    }
    PxImage_destroy(record);
    manager = nullptr;
    grey->release();
}

TEST_F(GlTest, CubeMapFacesComeInOrderAtTheirLevel) {
    // Six different colours, so two faces in the wrong order cannot go unnoticed.
    const Rgba faces[6] = {gltest::kRed,   gltest::kGreen,    gltest::kBlue,
                           gltest::kWhite, {10, 20, 30, 255}, {90, 80, 70, 255}};
    android::sp<EglImage> cube = makeImage(EglImage::IMAGE_TYPE_CUBE_MAP, 4, 4);
    ASSERT_EQ(0, cube->initialize());

    // A record of width 2 holding six 2x2 faces one after the other.
    Picture six{2, 12, {}};
    // Four equal pixels fill one 2x2 face, and six faces give 24 pixels, matching the declared 2 x
    // 12.
    for (const Rgba& c : faces) six.pixels.insert(six.pixels.end(), 4, c);
    std::unique_ptr<PxImage, void (*)(PxImage*)> record(gltest::recordOf(six), PxImage_destroy);
    ASSERT_EQ(0, cube->setImageData(*record, 0));
    for (int i = 0; i < 6; ++i) {
        // The face targets are consecutive values, so adding i walks through +X, -X, +Y, -Y, +Z
        // and -Z, the order in which the record stores them.
        EXPECT_EQ(faces[i], readTexture(GL_TEXTURE_CUBE_MAP_POSITIVE_X + i, cube->getTextureID(), 2, 2).at(1, 1))
            << "face " << i;
    }

    // Raw bytes: level 0 holds six 4x4 faces, level 1 six 2x2 faces of (4 >> 1) pixels.
    std::vector<Rgba> level0(6 * 16, gltest::kWhite);
    ASSERT_EQ(0, cube->setImageData(reinterpret_cast<const uint8_t*>(level0.data()), 0));
    std::vector<Rgba> level1;
    // The faces go in backwards here, so +X holds faces[5] and -Z holds faces[0]. That differs
    // from the white level 0 and from the first upload, so a write to the wrong level would show.
    for (int i = 5; i >= 0; --i) level1.insert(level1.end(), 4, faces[i]);
    ASSERT_EQ(0, cube->setImageData(reinterpret_cast<const uint8_t*>(level1.data()), 1));
    glBindTexture(GL_TEXTURE_CUBE_MAP, cube->getTextureID());
    // A full chain for 4x4 faces also needs a 1x1 level 2, which is not uploaded. Capping the
    // chain at level 1 makes the cube map complete, as GL ES requires before a level other than
    // the base can be attached to a frame buffer.
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAX_LEVEL, 1);
    GLint levelWidth = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_CUBE_MAP_POSITIVE_X, 1, GL_TEXTURE_WIDTH, &levelWidth);
    EXPECT_EQ(2, levelWidth);
    EXPECT_EQ(faces[5], readTexture(GL_TEXTURE_CUBE_MAP_POSITIVE_X, cube->getTextureID(), 2, 2, 1).at(1, 1));
    EXPECT_EQ(faces[0], readTexture(GL_TEXTURE_CUBE_MAP_NEGATIVE_Z, cube->getTextureID(), 2, 2, 1).at(1, 1));
    glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
    cube->release();
}

TEST_F(GlTest, FrameBufferImagesReadBackWhatWasDrawn) {
    for (EglImage::IMAGE_TYPE type : {EglImage::IMAGE_TYPE_FRAMEBUFFER, EglImage::IMAGE_TYPE_FRAMEBUFFER_DEPTH}) {
        SCOPED_TRACE(type);
        android::sp<EglImage> image = makeImage(type, 3, 2);
        ASSERT_EQ(0, image->initialize());
        ASSERT_EQ(0, image->bindFrameBuffer());
        glViewport(0, 0, 3, 2);
        glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        // Unbound before the read-back, so getImageData has to find the image's own frame buffer
        // and cannot rely on the current binding.
        image->unbindFrameBuffer();
        PxImage* back = image->getImageData();
        ASSERT_NE(nullptr, back);
        EXPECT_EQ(3, back->width);
        EXPECT_EQ(2, back->height);
        EXPECT_EQ(kPxFourccRGBA, back->fourcc);
        // Pixel (2, 1) is the last of the 3x2 picture, so a read that stopped short would not show
        // blue here.
        EXPECT_EQ(gltest::kBlue, gltest::pictureOf(*back).at(2, 1));
        PxImage_destroy(back);
        image->release();
    }
}

TEST_F(GlTest, CreatingReadingAndReleasingImagesKeepsTheCallersBindings) {
    GLuint fbo = 0, texture = 0, cubeTexture = 0, rbo = 0;
    glGenFramebuffers(1, &fbo);
    glGenTextures(1, &texture);
    glGenTextures(1, &cubeTexture);
    glGenRenderbuffers(1, &rbo);
    // Names other than 0 are bound on purpose. Image code that cleaned up by binding 0, instead of
    // restoring what it found, would go unnoticed if 0 had been bound all along.
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glBindRenderbuffer(GL_RENDERBUFFER, rbo);
    glBindTexture(GL_TEXTURE_2D, texture);
    glBindTexture(GL_TEXTURE_CUBE_MAP, cubeTexture);
    const Bindings before = Bindings::now();

    // The loop steps through the enum by number, so it covers a new type only if that type lies
    // between these two.
    for (int type = EglImage::IMAGE_TYPE_TEXTURE; type <= EglImage::IMAGE_TYPE_CUBE_MAP; ++type) {
        SCOPED_TRACE(type);
        android::sp<EglImage> image =
            EglImage::create(display(), static_cast<EglImage::IMAGE_TYPE>(type), 4, 4, static_cast<int>(kPxFourccRGBA),
                             GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE, GL_NEAREST, GL_NEAREST);
        EXPECT_EQ(0, image->initialize());
        EXPECT_TRUE(before == Bindings::now()) << "initialize changed a binding";
        PxImage* back = image->getImageData();
        // A plain texture has no read-back, so back is null in that round and PxImage_destroy has
        // to accept it.
        PxImage_destroy(back);
        image->flushCache();
        image->generateMipmap();
        EXPECT_TRUE(before == Bindings::now()) << "a read-back changed a binding";
        glGetError();  // GL refuses mipmaps of a cube map without faces; that is not release's doing
        image->release();
        EXPECT_TRUE(before == Bindings::now()) << "release changed a binding";
        EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
    }
    // Released while its own frame buffer is bound: GL reverts that binding to 0, and nothing binds a
    // freed name again (which would make a new, empty object under it).
    for (EglImage::IMAGE_TYPE type : {EglImage::IMAGE_TYPE_FRAMEBUFFER, EglImage::IMAGE_TYPE_EGLIMAGE_OUTPUT_DEPTH}) {
        android::sp<EglImage> image = EglImage::create(display(), type, 4, 4, static_cast<int>(kPxFourccRGBA),
                                                       GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE, GL_NEAREST, GL_NEAREST);
        ASSERT_EQ(0, image->initialize());
        ASSERT_EQ(0, image->bindFrameBuffer());
        GLint own = 0;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &own);
        image->release();
        GLint now = 0;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &now);
        EXPECT_EQ(0, now) << type;
        EXPECT_FALSE(glIsFramebuffer(static_cast<GLuint>(own))) << type;
        // Puts the test's frame buffer back, since the release above left 0 bound.
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &fbo);
    glDeleteRenderbuffers(1, &rbo);
    glDeleteTextures(1, &texture);
    glDeleteTextures(1, &cubeTexture);
}

TEST_F(GlTest, InitializeFailuresAndReleaseRules) {
    vexhost::LogCapture log;
    // The codes tell causes apart: -6 is an unknown type, -7 an image that is incomplete or not
    // initialized, and -1 here an EGL image that could not be made.
    EXPECT_EQ(-6, makeImage(static_cast<EglImage::IMAGE_TYPE>(7), 4, 4)->initialize());
    for (EglImage::IMAGE_TYPE type : {EglImage::IMAGE_TYPE_FRAMEBUFFER, EglImage::IMAGE_TYPE_FRAMEBUFFER_DEPTH}) {
        // GL counts an attachment of zero width or height as incomplete, which makes 0x0 a
        // dependable way to fail the frame buffer check.
        android::sp<EglImage> empty = makeImage(type, 0, 0);
        EXPECT_EQ(-7, empty->initialize()) << "an incomplete frame buffer";
        EXPECT_EQ(-7, empty->bindFrameBuffer());
        empty->release();
    }
    EXPECT_TRUE(log.contains("EGL: initialize_2D glCheckFramebufferStatus != GL_FRAMEBUFFER_COMPLETE"));

    // makeImage passes no display, so the EGL image cannot be created whatever the driver
    // supports.
    android::sp<EglImage> noDisplay = makeImage(EglImage::IMAGE_TYPE_EGLIMAGE_INPUT, 4, 4);
    EXPECT_EQ(-1, noDisplay->initialize());
    EXPECT_TRUE(log.contains("Error: eglCreateImage() failed at core/egl/impl/EglImageImpl.cpp:"));
    noDisplay->release();

    android::sp<EglImage> image = makeImage(EglImage::IMAGE_TYPE_TEXTURE, 4, 4);
    EXPECT_EQ(-7, image->bindTexture());
    ASSERT_EQ(0, image->initialize());
    EXPECT_EQ(0, image->bindTexture());
    image->release();
    EXPECT_EQ(0u, image->getTextureID());
    EXPECT_EQ(-7, image->bindTexture()) << "a released image still counted as initialized";
    EXPECT_EQ(0, image->initialize()) << "a plain texture may be made again";
    image->release();
}

// Initialized a second time, an image lets the objects of the first time go instead of losing them.
TEST_F(GlTest, InitializingAgainFreesTheFirstObjects) {
    for (EglImage::IMAGE_TYPE type : {EglImage::IMAGE_TYPE_FRAMEBUFFER_DEPTH, EglImage::IMAGE_TYPE_CUBE_MAP}) {
        android::sp<EglImage> image = makeImage(type, 4, 4);
        ASSERT_EQ(0, image->initialize());
        const GLuint firstTexture = image->getTextureID();
        GLint firstFrameBuffer = 0;
        // The result is not asserted because the loop also covers the cube map. The name read next
        // decides instead: 0 means that no frame buffer was bound, and the later comparison is
        // skipped.
        image->bindFrameBuffer();
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &firstFrameBuffer);
        image->unbindFrameBuffer();
        ASSERT_EQ(0, image->initialize());
        const GLuint secondTexture = image->getTextureID();
        // A live name is never handed out twice: the same name again also shows the first one gone.
        EXPECT_TRUE(secondTexture == firstTexture || !glIsTexture(firstTexture)) << type;
        if (firstFrameBuffer != 0) {
            GLint secondFrameBuffer = 0;
            image->bindFrameBuffer();
            glGetIntegerv(GL_FRAMEBUFFER_BINDING, &secondFrameBuffer);
            image->unbindFrameBuffer();
            EXPECT_TRUE(secondFrameBuffer == firstFrameBuffer ||
                        !glIsFramebuffer(static_cast<GLuint>(firstFrameBuffer)));
        }
        image->release();
    }
}

TEST_F(GlTest, GraphicBufferInputIsSampledAsExternalTexture) {
    android::sp<EglImage> input =
        EglImage::create(display(), EglImage::IMAGE_TYPE_EGLIMAGE_INPUT, 2, 2, static_cast<int>(kPxFourccRGBA),
                         GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE, GL_NEAREST, GL_NEAREST);
    ASSERT_EQ(0, input->initialize());
    std::unique_ptr<PxImage, void (*)(PxImage*)> record(gltest::recordOf(gltest::quadrantCamera()), PxImage_destroy);
    ASSERT_EQ(0, input->setImageData(*record, 0));
    // The image reports no texture ID even though it is initialized, so the test queries the
    // external binding to see that a texture is there.
    EXPECT_EQ(0u, input->getTextureID());
    glActiveTexture(GL_TEXTURE0);
    ASSERT_EQ(0, input->bindTexture());
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_EXTERNAL_OES, &bound);
    EXPECT_NE(0, bound) << "bindTexture binds the external texture";

    // Sampled through the manager it shows the uploaded picture.
    android::sp<EglProgramManager> manager = EglProgramManager::create(0);
    ASSERT_EQ(0, manager->initialize(10, false));
    manager->setCameraGeometryType(EglProgramManager::GEOMETRY_TYPE_NORMAL, 0);
    manager->setPreviewGeometry(2, 2, EglProgramManager::DRAW_TYPE_PICTURE);
    const Picture out = drawFrame(*manager);
    // These two corners would trade places if the picture were transposed or turned by half, so
    // their colours check the orientation as well as the content.
    EXPECT_EQ(gltest::kGreen, out.at(1, 0));
    EXPECT_EQ(gltest::kBlue, out.at(0, 1));
    input->release();
}

TEST_F(GlTest, GraphicBufferRenderTargetReadsBackThroughTheBuffer) {
    for (EglImage::IMAGE_TYPE type :
         {EglImage::IMAGE_TYPE_EGLIMAGE_OUTPUT, EglImage::IMAGE_TYPE_EGLIMAGE_OUTPUT_DEPTH}) {
        SCOPED_TRACE(type);
        // Graphic buffers may pad their rows, and the odd width makes that matter. With a stride
        // of 8 pixels, for example, (4, 2) lies at 2 * 8 + 4 = 20, while a tightly packed read
        // would take 2 * 5 + 4 = 14, which is padding of row 1.
        android::sp<EglImage> target = EglImage::create(display(), type, 5, 3, static_cast<int>(kPxFourccRGBA),
                                                        GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE, GL_NEAREST, GL_NEAREST);
        ASSERT_EQ(0, target->initialize());
        EXPECT_EQ(0u, target->getTextureID());
        ASSERT_EQ(0, target->bindFrameBuffer());
        glViewport(0, 0, 5, 3);
        glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        target->flushCache();
        target->unbindFrameBuffer();
        PxImage* back = target->getImageData();
        ASSERT_NE(nullptr, back);
        EXPECT_EQ(5, back->width);
        EXPECT_EQ(3, back->height);
        EXPECT_EQ(gltest::kRed, gltest::pictureOf(*back).at(4, 2));
        PxImage_destroy(back);
        target->release();
    }
}

}  // namespace
