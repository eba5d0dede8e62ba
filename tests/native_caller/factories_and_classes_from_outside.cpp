// What a native caller outside the engine can do with nothing but the public headers and the shared
// libraries: every processor's factory triple, and the classes exported for native camera stacks.
#include <gtest/gtest.h>

#include <veximaging/OpenGLManager.h>
#include <veximaging/Processors.h>
#include <veximaging/VexImaging.h>

TEST(FactoriesFromOutside, EveryProcessorIsMadeVersionedAndDestroyed) {
    EXPECT_EQ(VexEffectProcessor_GetVersion(), 2);
    EXPECT_EQ(BufferedProcessor_GetVersion(), 3);
    EXPECT_EQ(VexEffectThumbnailProcessor_GetVersion(), 2);

    VexImagingProcessor* effect = VexEffectProcessor_Create();
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->initialize(), 0);
    EXPECT_EQ(effect->setEffect(400), 0);
    EXPECT_EQ(effect->release(), 0);
    VexEffectProcessor_Destroy(effect);
    VexEffectProcessor_Destroy(nullptr);

    KelFilterBufferedProcessor* buffered = BufferedProcessor_Create();
    ASSERT_NE(buffered, nullptr);
    EXPECT_EQ(buffered->initialize(), 0);
    EXPECT_EQ(buffered->setEffect(401), 0);
    EXPECT_EQ(buffered->release(), 0);
    BufferedProcessor_Destroy(buffered);
    BufferedProcessor_Destroy(nullptr);
    // The class's own factory is the same without the log line.
    buffered = KelFilterBufferedProcessor::create();
    ASSERT_NE(buffered, nullptr);
    EXPECT_EQ(buffered->release(), 0);
    BufferedProcessor_Destroy(buffered);

    VexEffectThumbnailProcessor* thumbnails = VexEffectThumbnailProcessor_Create();
    ASSERT_NE(thumbnails, nullptr);
    EXPECT_EQ(thumbnails->setSurfaceTexture(nullptr, nullptr, 64, 64), -3);
    VexEffectThumbnailProcessor_Destroy(thumbnails);
    VexEffectThumbnailProcessor_Destroy(nullptr);
    thumbnails = VexEffectThumbnailProcessor::create();
    ASSERT_NE(thumbnails, nullptr);
    EXPECT_EQ(thumbnails->setSurfaceTexture(nullptr, nullptr, 64, 64), -3);
    VexEffectThumbnailProcessor_Destroy(thumbnails);
}

TEST(FactoriesFromOutside, ThumbnailArraysAreShared) {
    // The last cell's corners are process-wide data of the library.
    mVertices[0] = 0.25f;
    EXPECT_EQ(mVertices[0], 0.25f);
    static_assert(sizeof(mTexCoord) == 8 * sizeof(float), "four (s, t) pairs");
}

TEST(FactoriesFromOutside, StreamAndPreviewProcessorsToo) {
    EXPECT_EQ(StreamProcessor_GetVersion(), 2);
    EXPECT_EQ(VexPreviewProcessor_GetVersion(), 2);

    KelFilterStreamProcessor* stream = StreamProcessor_Create();
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(stream->initialize(), 0);
    EXPECT_EQ(stream->setEffect(401), 0);
    EXPECT_EQ(stream->setEffectParameter(5, nullptr, 0), -6);  // a type the stream processor does not take
    EXPECT_EQ(stream->release(), 0);
    StreamProcessor_Destroy(stream);
    StreamProcessor_Destroy(nullptr);
    KelFilterStreamProcessor* made = KelFilterStreamProcessor::create();
    ASSERT_NE(made, nullptr);
    StreamProcessor_Destroy(made);

    VexImagingProcessor* preview = VexPreviewProcessor_Create();
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->setEffect(401), -6);  // it draws only what a package selects
    EXPECT_EQ(preview->release(), 0);
    VexPreviewProcessor_Destroy(preview);
    VexPreviewProcessor_Destroy(nullptr);
}

TEST(ClassesFromOutside, FilterHandleAndOpenGLManager) {
    EXPECT_EQ(VexImaging::create(1, nullptr), nullptr);  // an id that makes no filter
    VexImaging* handle = VexImaging::create(400, nullptr);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(handle->getValue(257, -1), 400);
    EXPECT_EQ(handle->setValue(1, 2), -3);

    android::sp<OpenGLManager> manager = new OpenGLManager();
    EXPECT_EQ(manager->getNewPreviewWindowForOpenGL(0), nullptr);  // no render thread yet: no wait
    EXPECT_EQ(manager->setFilter(handle), 0);
    EXPECT_EQ(manager->setOption("location", "latitude=90,longitude=-180"), 1);
    EXPECT_EQ(manager->setOption("location", "latitude=90.001"), 0);
    EXPECT_EQ(manager->setRecordingMotion(1), 1);
    EXPECT_EQ(manager->setFilter(nullptr), 0);
    EXPECT_EQ(manager->release(), 0);
    manager.clear();
    delete handle;
}
