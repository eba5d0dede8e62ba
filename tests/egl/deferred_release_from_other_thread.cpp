// Objects dropped on another thread are freed on the GL thread at the start of the next draw.
#include <thread>

#include <gtest/gtest.h>

#include "GlTestSupport.h"
#include "egl/EglBuffer.h"
#include "egl/EglProgramManager.h"

namespace {

using gltest::GlTest;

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

}  // namespace
