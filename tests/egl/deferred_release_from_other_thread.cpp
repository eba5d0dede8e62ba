// Objects dropped on another thread are freed on the GL thread at the start of the next draw, inside
// whatever target the caller bound for that draw.
#include <thread>

#include <gtest/gtest.h>

#include "GlTestSupport.h"
#include "egl/EglBuffer.h"
#include "egl/EglProgramManager.h"

namespace {

using gltest::GlTest;
using gltest::Picture;
using gltest::Rgba;

TEST_F(GlTest, ObjectsQueuedFromAnotherThreadAreFreedAtTheNextDraw) {
    android::sp<EglProgramManager> manager = EglProgramManager::create(0);
    ASSERT_EQ(0, manager->initialize(10, false));
    manager->setPreviewGeometry(2, 2, EglProgramManager::DRAW_TYPE_PREVIEW);
    makeCamera(gltest::quadrantCamera());

    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glBindTexture(GL_TEXTURE_2D, 0);
    android::sp<EglImage> image = makeTarget(4, 4);
    const GLuint imageTexture = image->getTextureID();
    android::sp<EglProgram> program = EglProgram::create(0);
    ASSERT_EQ(0, program->initialize(true));
    const GLuint programId = program->getProgramID();
    android::sp<EglBuffer> buffer = EglBuffer::create(GL_ARRAY_BUFFER);
    buffer->initialize();
    buffer->setData("abcd", 4, GL_STATIC_DRAW);
    buffer->unbindBuffer();
    android::wp<EglImage> weakImage = image;

    std::thread other([&] {
        manager->releaseTexture(texture);
        manager->releaseTexture(texture);  // queued once
        manager->releaseTexture(0);
        manager->releaseEglImage(image);
        manager->releaseEglImage(image);
        manager->releaseEglImage(nullptr);
        manager->releaseEglProgram(program);
        manager->releaseEglBuffer(buffer);
    });
    other.join();
    image = nullptr;  // the queue holds the last reference now

    EXPECT_TRUE(glIsTexture(texture)) << "freed before the draw";
    EXPECT_TRUE(glIsProgram(programId));
    EXPECT_NE(nullptr, weakImage.promote().get());

    drawFrame(*manager);
    EXPECT_FALSE(glIsTexture(texture));
    EXPECT_FALSE(glIsTexture(imageTexture));
    EXPECT_FALSE(glIsProgram(programId));
    EXPECT_EQ(0u, program->getProgramID());
    EXPECT_EQ(nullptr, weakImage.promote().get()) << "the queue's last reference was kept";
}

// A filter switch queues the old filter's images; the manager frees them at the start of the draw that
// follows, after the caller bound its target. Freeing them must not send that draw to the window.
TEST_F(GlTest, ImagesFreedAtTheStartOfADrawLeaveTheDrawInTheCallersTarget) {
    android::sp<EglProgramManager> manager = EglProgramManager::create(0);
    ASSERT_EQ(0, manager->initialize(10, false));
    manager->setCameraGeometryType(EglProgramManager::GEOMETRY_TYPE_NORMAL, 0);
    manager->setPreviewGeometry(2, 2, EglProgramManager::DRAW_TYPE_PREVIEW);
    const Picture camera = gltest::quadrantCamera();
    makeCamera(camera);

    // The window is cleared to a colour the camera does not have.
    const Rgba windowColour{255, 0, 255, 255};
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glClearColor(1.0f, 0.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);

    // Every kind of image that holds a frame buffer or render buffers, queued as a dropped filter does.
    std::vector<GLuint> frameBuffers;
    for (EglImage::IMAGE_TYPE type :
         {EglImage::IMAGE_TYPE_FRAMEBUFFER, EglImage::IMAGE_TYPE_FRAMEBUFFER_DEPTH,
          EglImage::IMAGE_TYPE_EGLIMAGE_OUTPUT, EglImage::IMAGE_TYPE_EGLIMAGE_OUTPUT_DEPTH}) {
        android::sp<EglImage> image = EglImage::create(display(), type, 4, 4, static_cast<int>(kPxFourccRGBA),
                                                       GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE, GL_NEAREST, GL_NEAREST);
        ASSERT_EQ(0, image->initialize()) << type;
        ASSERT_EQ(0, image->bindFrameBuffer());
        GLint name = 0;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &name);
        frameBuffers.push_back(static_cast<GLuint>(name));
        manager->releaseEglImage(image);
    }

    android::sp<EglImage> target = makeTarget(2, 2);
    ASSERT_EQ(0, target->bindFrameBuffer());
    GLuint callerRenderBuffer = 0;
    glGenRenderbuffers(1, &callerRenderBuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, callerRenderBuffer);
    GLint targetName = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &targetName);

    EXPECT_EQ(0, manager->onDrawFrame());
    for (GLuint name : frameBuffers) EXPECT_FALSE(glIsFramebuffer(name)) << "queued frame buffer " << name;
    GLint frameBuffer = 0, renderBuffer = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &frameBuffer);
    glGetIntegerv(GL_RENDERBUFFER_BINDING, &renderBuffer);
    EXPECT_EQ(targetName, frameBuffer) << "the caller's target was unbound";
    EXPECT_EQ(static_cast<GLint>(callerRenderBuffer), renderBuffer) << "the caller's render buffer was unbound";

    const Picture drawn = readBack(target);
    EXPECT_EQ(camera.pixels, drawn.pixels) << "the frame did not land in the caller's target";
    gltest::saveForViewing(drawn, "/tmp/egl_release_inside_target.png");
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    Rgba window{};
    glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, &window);
    EXPECT_EQ(windowColour, window) << "the frame went to the window";

    glDeleteRenderbuffers(1, &callerRenderBuffer);
    target->release();
}

}  // namespace
