// getGraphicBuffer copies the camera frame a Java SurfaceTexture holds into a direct buffer as tight
// NV21, whatever the stride of the camera's buffer; a destination too small for the picture, a
// buffer that is not direct and a released SurfaceTexture leave the destination untouched. Copies made
// while the camera feeds and the render thread latches take turns with the latch on the buffer.
#include <gtest/gtest.h>
#include <jni.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <android_runtime/android_graphics_SurfaceTexture.h>
#include <android_runtime/android_view_Surface.h>
#include <vexhost/CameraFeeder.h>
#include <vexhost/Screen.h>

#include "processor/stream/KelFilterStreamProcessorImpl.h"
#include "support/EmbeddedJvm.h"

namespace {

using support::env;
using support::LocalFrame;

// Whether the last call left an exception (cleared; JNI checks want every call after Java code looked at).
bool threw(JNIEnv* e) {
    if (!e->ExceptionCheck()) return false;
    e->ExceptionDescribe();
    e->ExceptionClear();
    return true;
}

jobject newSurfaceTexture(JNIEnv* e, int width, int height) {
    jclass type = e->FindClass("android/graphics/SurfaceTexture");
    if (threw(e) || type == nullptr) return nullptr;
    jobject texture = e->NewObject(type, e->GetMethodID(type, "<init>", "(I)V"), 0);
    if (threw(e) || texture == nullptr) return nullptr;
    e->CallVoidMethod(texture, e->GetMethodID(type, "setDefaultBufferSize", "(II)V"), width, height);
    return threw(e) ? nullptr : texture;
}

void callVoid(JNIEnv* e, jobject object, const char* method) {
    e->CallVoidMethod(object, e->GetMethodID(e->GetObjectClass(object), method, "()V"));
    EXPECT_FALSE(threw(e)) << method;
}

// An NV21 picture in which every luma and chroma byte differs from its neighbours, so that a copy at
// the wrong pitch or from the wrong plane shows.
std::vector<uint8_t> patternNv21(int width, int height) {
    const size_t luma = static_cast<size_t>(width) * height;
    std::vector<uint8_t> nv21(luma + 2 * static_cast<size_t>((width + 1) / 2) * ((height + 1) / 2));
    for (size_t i = 0; i < nv21.size(); ++i) nv21[i] = static_cast<uint8_t>((i * 7 + i / 97) & 0xff);
    return nv21;
}

struct SizeCase {
    const char* name;
    int width, height;
};

TEST(GraphicBufferCopiesTightNv21, PaddedAndUnpaddedCameraBuffers) {
    JNIEnv* e = env();
    ASSERT_NE(e, nullptr) << "no Java VM";
    const SizeCase cases[] = {
        {"rows padded to 128 bytes", 96, 64},
        {"rows as wide as the stride", 128, 64},
        {"odd size, padded rows", 97, 63},
    };
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(c.name);
        LocalFrame frame(e);
        jobject texture = newSurfaceTexture(e, c.width, c.height);
        ASSERT_NE(texture, nullptr);
        android::sp<android::GLConsumer> consumer = android::SurfaceTexture_getSurfaceTexture(e, texture);
        vexhost::CameraFeeder feeder(android::SurfaceTexture_getProducer(e, texture));
        vexhost::Screen screen(c.width, c.height);
        KelFilterStreamProcessorImpl processor;
        ASSERT_EQ(processor.setPreviewSource(e, texture), 0);
        processor.setPreviewTarget(screen.surface());
        processor.setEffect(400);
        ASSERT_EQ(processor.startRenderThread(), 0);

        const std::vector<uint8_t> nv21 = patternNv21(c.width, c.height);
        ASSERT_EQ(feeder.push(nv21.data(), nv21.size(), 1000000), android::OK);
        vexhost::ScreenFrame shown;
        for (int i = 0; i < 50 && consumer->getFrameNumber() < 1; ++i) screen.nextFrame(200, &shown);
        ASSERT_GE(consumer->getFrameNumber(), 1u) << "the frame was never latched";

        std::vector<uint8_t> exact(nv21.size(), 0xab);
        processor.getGraphicBuffer(e, texture, nullptr, e->NewDirectByteBuffer(exact.data(), jlong(exact.size())));
        EXPECT_TRUE(exact == nv21) << "the copy is not the tight NV21 picture";

        // A larger destination gets the picture and keeps the rest; the caller's Surface may be given.
        jclass surfaceType = e->FindClass("android/view/Surface");
        jobject surface = e->NewObject(
            surfaceType, e->GetMethodID(surfaceType, "<init>", "(Landroid/graphics/SurfaceTexture;)V"), texture);
        ASSERT_FALSE(threw(e));
        std::vector<uint8_t> larger(nv21.size() + 16, 0xab);
        processor.getGraphicBuffer(e, texture, surface, e->NewDirectByteBuffer(larger.data(), jlong(larger.size())));
        EXPECT_TRUE(std::equal(nv21.begin(), nv21.end(), larger.begin()));
        EXPECT_EQ(larger.back(), 0xab);
        callVoid(e, surface, "release");

        std::vector<uint8_t> small(nv21.size() - 1, 0xab);
        processor.getGraphicBuffer(e, texture, nullptr, e->NewDirectByteBuffer(small.data(), jlong(small.size())));
        EXPECT_EQ(small, std::vector<uint8_t>(nv21.size() - 1, 0xab)) << "a destination too small was written";

        processor.release();
        EXPECT_FALSE(threw(e));
    }
}

TEST(GraphicBufferCopiesTightNv21, NothingToCopyLeavesTheDestinationAlone) {
    JNIEnv* e = env();
    ASSERT_NE(e, nullptr) << "no Java VM";
    LocalFrame frame(e);
    KelFilterStreamProcessorImpl processor;
    std::vector<uint8_t> destination(64 * 48 * 3 / 2, 0xab);
    const std::vector<uint8_t> untouched = destination;
    jobject direct = e->NewDirectByteBuffer(destination.data(), jlong(destination.size()));

    // A SurfaceTexture that holds no frame yet.
    jobject empty = newSurfaceTexture(e, 64, 48);
    ASSERT_NE(empty, nullptr);
    processor.getGraphicBuffer(e, empty, nullptr, direct);
    // A released SurfaceTexture, a null one, and a buffer that is not direct.
    jobject released = newSurfaceTexture(e, 64, 48);
    callVoid(e, released, "release");
    processor.getGraphicBuffer(e, released, nullptr, direct);
    processor.getGraphicBuffer(e, nullptr, nullptr, direct);
    jclass bufferType = e->FindClass("java/nio/ByteBuffer");
    jobject heap = e->CallStaticObjectMethod(
        bufferType, e->GetStaticMethodID(bufferType, "allocate", "(I)Ljava/nio/ByteBuffer;"), 16);
    ASSERT_FALSE(threw(e));
    processor.getGraphicBuffer(e, empty, nullptr, heap);
    EXPECT_EQ(destination, untouched);
    EXPECT_FALSE(e->ExceptionCheck());
}

// The render thread latches the camera buffers while the caller copies the current one: every copy
// succeeds and is one whole camera picture.
TEST(GraphicBufferCopiesTightNv21, CopiesWhileFramesFlowAreWholePictures) {
    JNIEnv* e = env();
    ASSERT_NE(e, nullptr) << "no Java VM";
    constexpr int kW = 96, kH = 64;
    LocalFrame frame(e);
    jobject texture = newSurfaceTexture(e, kW, kH);
    ASSERT_NE(texture, nullptr);
    android::sp<android::GLConsumer> consumer = android::SurfaceTexture_getSurfaceTexture(e, texture);
    vexhost::CameraFeeder feeder(android::SurfaceTexture_getProducer(e, texture));
    vexhost::Screen screen(kW, kH);
    KelFilterStreamProcessorImpl processor;
    ASSERT_EQ(processor.setPreviewSource(e, texture), 0);
    processor.setPreviewTarget(screen.surface());
    processor.setEffect(400);
    ASSERT_EQ(processor.startRenderThread(), 0);

    std::vector<uint8_t> pictures[2] = {patternNv21(kW, kH), patternNv21(kW, kH)};
    for (uint8_t& b : pictures[1]) b = static_cast<uint8_t>(255 - b);
    ASSERT_EQ(feeder.push(pictures[0].data(), pictures[0].size(), 1000000), android::OK);
    vexhost::ScreenFrame shown;
    for (int i = 0; i < 50 && consumer->getFrameNumber() < 1; ++i) screen.nextFrame(200, &shown);
    ASSERT_GE(consumer->getFrameNumber(), 1u) << "the first frame was never latched";

    constexpr int kFrames = 30;
    std::atomic<bool> feeding{true};
    std::thread camera([&] {
        vexhost::ScreenFrame drawn;
        for (int i = 1; i <= kFrames; ++i) {
            const std::vector<uint8_t>& p = pictures[i % 2];
            EXPECT_EQ(feeder.push(p.data(), p.size(), 1000000 + i * 33000000LL), android::OK);
            // The next frame once the render thread has latched this one.
            for (int wait = 0; wait < 25 && consumer->getFrameNumber() < static_cast<uint64_t>(i + 1); ++wait) {
                screen.nextFrame(200, &drawn);
            }
        }
        feeding = false;
    });
    int copies = 0, whole = 0;
    std::vector<uint8_t> copy(pictures[0].size());
    jobject direct = e->NewDirectByteBuffer(copy.data(), jlong(copy.size()));
    while (feeding || copies < 20) {
        std::fill(copy.begin(), copy.end(), 0xab);
        processor.getGraphicBuffer(e, texture, nullptr, direct);
        ++copies;
        if (copy == pictures[0] || copy == pictures[1]) ++whole;
    }
    camera.join();
    EXPECT_EQ(copies, whole) << "copies that failed or mixed two pictures";
    EXPECT_GT(consumer->getFrameNumber(), static_cast<uint64_t>(kFrames / 2))
        << "the frames were not latched while copying";
    processor.release();
    EXPECT_FALSE(threw(e));
}

}  // namespace
