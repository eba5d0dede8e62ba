// The processor's life: the exported entry points, calls before initialize and after release that
// fail without GL, a failed draw reported as a failure and leaving the processor usable, pictures
// beyond GL's limits refused, and successive calls from different threads.
#include <thread>

#include <vexhost/TestHooks.h>

#include "OfflineRig.h"
#include <GLES2/gl2.h>

#include "filter/classical/ClassicalIds.h"

namespace {

using offline::argb;
using offline::Rgb;

// The negative of the first pixel is (245, 55, 225), the colour the tests below look for.
const std::vector<uint32_t> kTwoPixels = {argb(255, 10, 200, 30), argb(255, 250, 0, 128)};

// Every processing entry on a tiny picture; the exception text of each (empty on success).
std::vector<std::string> processEverything(KelFilterBufferedProcessor& processor, JNIEnv* env,
                                           const offline::TempFolder& folder) {
    // Each exception is taken right after its call, because the next JNI call must not start with
    // one pending. The order of the calls is the order of the texts in kAllFailed.
    std::vector<std::string> thrown;
    processor.processBuffer(env, offline::intArray(env, kTwoPixels), 2, 1);
    thrown.push_back(offline::takeException(env));
    offline::Nv21 nv21(2, 2);
    processor.processBufferArray(env, offline::byteArray(env, nv21.bytes), 2, 2, 0);
    thrown.push_back(offline::takeException(env));
    // The vector must outlive processImage: the direct buffer refers to its memory and does not
    // copy it.
    std::vector<uint8_t> jpeg = offline::encodeJpeg(8, 8, [](int, int) { return Rgb{90, 90, 90}; });
    const std::string in = folder.file("in.jpg");
    offline::writeFile(in, jpeg);
    processor.processFile(env, env->NewStringUTF(in.c_str()), env->NewStringUTF(folder.file("out.jpg").c_str()));
    thrown.push_back(offline::takeException(env));
    processor.processImage(env, env->NewDirectByteBuffer(jpeg.data(), static_cast<jlong>(jpeg.size())),
                           static_cast<int>(jpeg.size()));
    thrown.push_back(offline::takeException(env));
    return thrown;
}

// In the order of processEverything. The two buffer entries share one text, and processImage
// reports itself as process_file.
const std::vector<std::string> kAllFailed = {
    "java.lang.RuntimeException: native_process_buffer failed",
    "java.lang.RuntimeException: native_process_buffer failed",
    "java.lang.RuntimeException: native_process_file failed",
    "java.lang.RuntimeException: process_file failed",
};

TEST(OfflineEntryPoints, FactoryTriple) {
    vexhost::LogCapture log;
    EXPECT_EQ(3, BufferedProcessor_GetVersion());
    KelFilterBufferedProcessor* processor = BufferedProcessor_Create();
    ASSERT_NE(nullptr, processor);
    // The factory returns the interface; the cast checks which class stands behind it.
    EXPECT_NE(nullptr, dynamic_cast<KelFilterBufferedProcessorImpl*>(processor));
    EXPECT_TRUE(log.contains("EGL: BufferedProcessor_Create"));
    BufferedProcessor_Destroy(nullptr);
    // Destroying null is allowed and still logged, so the count is 1 here and 2 after the real
    // processor.
    EXPECT_EQ(1, log.count("EGL: BufferedProcessor_Destroy"));
    // Destroy does not release; the owner does first.
    processor->initialize();
    processor->setEffect(kFilterNegative);
    processor->release();
    BufferedProcessor_Destroy(processor);
    EXPECT_EQ(2, log.count("EGL: BufferedProcessor_Destroy"));
}

TEST(OfflineLifecycle, CallsBeforeInitializeAndAfterReleaseFailCleanly) {
    // The OfflineTest fixture is not used here, because it would initialize the processor before
    // the test begins.
    JNIEnv* env = offline::env();
    ASSERT_NE(nullptr, env);
    offline::LocalFrame frame(env);
    offline::TempFolder folder;
    KelFilterBufferedProcessorImpl processor;
    // An effect may be chosen before initialize; the choice alone needs no context.
    processor.setEffect(kFilterNegative);
    EXPECT_EQ(kAllFailed, processEverything(processor, env, folder));
    EXPECT_EQ(EGL_NO_CONTEXT, eglGetCurrentContext());

    processor.initialize();
    // Four empty texts mean that all four entries succeeded, on the same object that has just
    // failed them.
    const std::vector<std::string> none(4, "");
    EXPECT_EQ(none, processEverything(processor, env, folder));

    processor.release();
    EXPECT_EQ(kAllFailed, processEverything(processor, env, folder));
    EXPECT_EQ(EGL_NO_CONTEXT, eglGetCurrentContext());
    // Null pixel pointers go in, so the call has to give up before it touches them.
    EXPECT_EQ(-3, processor.doProcessRGBA(nullptr, 2, 1, nullptr, static_cast<int>(kPxFourccRGBA)));
}

TEST(OfflineLifecycle, DeletingWithoutReleaseFreesWhatIsLeft) {
    JNIEnv* env = offline::env();
    ASSERT_NE(nullptr, env);
    offline::LocalFrame frame(env);
    // Made with new so that it can be deleted in the middle of the test and the context checked
    // afterwards.
    auto* processor = new KelFilterBufferedProcessorImpl();
    processor->initialize();
    processor->setEffect(kFilterGrayscale);
    ASSERT_NE(nullptr, processor->processBuffer(env, offline::intArray(env, kTwoPixels), 2, 1));
    // An effect has been drawn by now, so the destructor meets a processor that is in full use.
    delete processor;
    EXPECT_EQ(EGL_NO_CONTEXT, eglGetCurrentContext());
}

// A processor whose draw fails while failDraw is set.
class FailingDraw : public KelFilterBufferedProcessorImpl {
  public:
    bool failDraw = true;

  protected:
    int drawPicture(EglProgramManager& manager) override {
        // The real draw runs first, so GL is left as after a normal draw and only the reported
        // result is a failure.
        const int drawn = KelFilterBufferedProcessorImpl::drawPicture(manager);
        return failDraw ? -1 : drawn;
    }
};

TEST(OfflineLifecycle, FailedDrawIsAFailureAndKeepsTheEffect) {
    JNIEnv* env = offline::env();
    ASSERT_NE(nullptr, env);
    offline::LocalFrame frame(env);
    offline::TempFolder folder;
    FailingDraw processor;
    processor.initialize();
    processor.setEffect(kFilterNegative);
    // initialize has run, so here the same texts come from the failed draw and not from a missing
    // context.
    EXPECT_EQ(kAllFailed, processEverything(processor, env, folder));
    EXPECT_EQ(EGL_NO_CONTEXT, eglGetCurrentContext());
    // Both temporaries live until the end of the full expression, so their data pointers hold
    // during the call. The 16 bytes have room for 2 x 2 pixels of four bytes.
    EXPECT_EQ(-7, processor.doProcessNV21(offline::Nv21(2, 2).bytes.data(), 2, 2, std::vector<uint8_t>(16).data()));

    // The effect is not selected again: the negative expected below shows that the failures did
    // not lose it.
    processor.failDraw = false;
    jintArray result = processor.processBuffer(env, offline::intArray(env, kTwoPixels), 2, 1);
    ASSERT_NE(nullptr, result) << offline::takeException(env);
    EXPECT_TRUE(offline::near(Rgb{245, 55, 225}, offline::rgbOfArgb(offline::intsOf(env, result)[0]), 1));
    processor.release();
}

class OfflineLimits : public offline::OfflineTest {};

// The largest texture side of a context like the processor's.
int glLimit() {
    // A context of its own is needed, because the fixture's processor has none current between
    // calls.
    android::sp<EglEnvironment> environment = EglEnvironment::create();
    android::sp<EglSurface> surface = EglSurface::create(environment);
    GLint max = 0;
    // The order matters: the surface builds on the environment, and glGetIntegerv needs a bound
    // context. If a step fails, max stays 0 and the caller's ASSERT_GT reports it.
    if (environment->initialize() == 0 && surface->initialize() == 0 && surface->bindSurface() == 0) {
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &max);
        surface->unbindSurface();
    }
    // Reached on both ways, with the surface released before the environment it was created from.
    surface->release();
    environment->release();
    return max;
}

// Wider than GL draws: refused without a result, and the processor goes on working.
TEST_F(OfflineLimits, PictureWiderThanGLIsRefused) {
    const int max = glLimit();
    ASSERT_GT(max, 0);
    // One pixel too wide and a single row high, so that the width alone breaks the limit and the
    // array stays small. With a limit of 4096 the picture is 4097 x 1.
    const int width = max + 1;
    EXPECT_EQ(nullptr,
              mProcessor->processBuffer(mEnv, offline::intArray(mEnv, std::vector<uint32_t>(width)), width, 1));
    EXPECT_EQ("java.lang.RuntimeException: native_process_buffer failed", offline::takeException(mEnv));
    EXPECT_EQ(EGL_NO_CONTEXT, eglGetCurrentContext());
    EXPECT_NE(nullptr, mProcessor->processBuffer(mEnv, offline::intArray(mEnv, kTwoPixels), 2, 1));
}

// The context is current only inside a call, so one call may come from one thread and the next
// from another.
TEST_F(OfflineLimits, SuccessiveCallsFromDifferentThreads) {
    mProcessor->setEffect(kFilterNegative);
    std::vector<uint32_t> results[2];
    for (auto& result : results) {
        std::thread caller([&] {
            // A JNIEnv belongs to one thread, so mEnv must not be used here.
            JNIEnv* env = offline::env();
            // The thread has no Java caller whose return would free its local references, so they
            // get a frame of their own.
            env->PushLocalFrame(16);
            jintArray out = mProcessor->processBuffer(env, offline::intArray(env, kTwoPixels), 2, 1);
            // The pixels are copied into plain memory and checked on the test's thread after the
            // join. A null result leaves the vector empty, which the size check catches.
            if (out != nullptr) result = offline::intsOf(env, out);
            offline::takeException(env);
            env->PopLocalFrame(nullptr);
            JavaVM* vm = nullptr;
            env->GetJavaVM(&vm);
            // An attached thread must detach before it ends; this comes last, because env is
            // unusable afterwards.
            vm->DetachCurrentThread();
        });
        // Joined before the next thread starts: the calls follow one another and do not overlap.
        caller.join();
    }
    for (const auto& result : results) {
        ASSERT_EQ(2u, result.size());
        EXPECT_TRUE(offline::near(Rgb{245, 55, 225}, offline::rgbOfArgb(result[0]), 1));
    }
}

}  // namespace
