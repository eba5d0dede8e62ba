// Each streaming processor and the OpenGL manager released, or deleted, from inside its result callback
// while two more captures wait behind the one being delivered and the render thread is posting a third:
// the call returns, the render thread ends, and the process is left with the threads and descriptors it
// had before.
#include <future>

#include <vexhost/TestHooks.h>

#include "Endurance.h"
#include "ManagerRig.h"
#include "PreviewRig.h"
#include "StreamRig.h"

namespace {

constexpr const char* kServed = "EGL: Taking a snapshot of the rendered effect";

/// One started processor with its input, preview screen and listener. The listener outlives the
/// processor: it goes with the rig, once the converter's thread has left it.
class Rig {
  public:
    virtual ~Rig() {}
    virtual void setHook(std::function<void()> hook) = 0;
    virtual void snapshot() = 0;
    /// Gives the processor one more frame and waits a while for a preview frame.
    virtual void pass() = 0;
    virtual void release() = 0;
    /// Deletes the processor, which releases a running one.
    virtual void destroy() = 0;
};

void deleteEffect(VexEffectProcessor* processor) {
    delete processor;
}
void destroyStream(KelFilterStreamProcessorImpl* processor) {
    StreamProcessor_Destroy(processor);
}

/// A camera-fed processor of the effect or the stream kind, which differ in their listener and in how
/// they are deleted.
template <class Processor, class Listener, void (*Delete)(Processor*)>
class CameraRig : public Rig {
  public:
    CameraRig() : mCamera(64, 48), mPreview(64, 48), mProcessor(new Processor()) {
        mProcessor->setListener(&mListener);
        mProcessor->setPreviewSource(mCamera.glConsumer, mCamera.producer);
        mProcessor->setPreviewTarget(mPreview.surface());
        mProcessor->setEffect(400);
        EXPECT_EQ(mProcessor->startRenderThread(), 0);
    }
    ~CameraRig() override { destroy(); }
    void setHook(std::function<void()> hook) override { mListener.hook = std::move(hook); }
    void snapshot() override { mProcessor->startSnapshot(); }
    void pass() override {
        vexhost::ScreenFrame frame;
        mCamera.push();
        mPreview.nextFrame(400, &frame);
    }
    void release() override { mProcessor->release(); }
    void destroy() override {
        if (mProcessor != nullptr) Delete(std::exchange(mProcessor, nullptr));
    }

  private:
    rig::Camera mCamera;
    vexhost::Screen mPreview;
    Listener mListener;
    Processor* mProcessor;
};

using EffectRig = CameraRig<VexEffectProcessor, rig::Listener, deleteEffect>;
using StreamRig = CameraRig<KelFilterStreamProcessorImpl, stream::Listener, destroyStream>;

class PreviewRig : public Rig {
  public:
    PreviewRig() : mPreview(96, 64), mProcessor(new VexPreviewProcessor(nullptr)) {
        mProcessor->setListener(&mListener);
        EXPECT_EQ(mProcessor->setPreviewSource(mTexture.glConsumer, mTexture.probe), 0);
        mProcessor->setPreviewTarget(mPreview.surface(), 0);
        EXPECT_EQ(mProcessor->setEffect("preview.test,item,none", nullptr, nullptr), 0);
        EXPECT_EQ(mProcessor->startRenderThread(), 0);
    }
    ~PreviewRig() override { destroy(); }
    void setHook(std::function<void()> hook) override { mListener.hook = std::move(hook); }
    void snapshot() override { mProcessor->startSnapshot(); }
    void pass() override {
        const std::vector<uint8_t> nv21 = preview::keyFrame(++mKey, 96, 64);
        std::vector<unsigned char> meta = preview::meta(mKey, 96, 64);
        mProcessor->setEffectParameter(VexPreviewProcessor::TYPE_PARM_PREVIEW, const_cast<uint8_t*>(nv21.data()),
                                       static_cast<long>(nv21.size()), meta.data(),
                                       static_cast<unsigned int>(meta.size()));
        vexhost::ScreenFrame frame;
        mPreview.nextFrame(400, &frame);
    }
    void release() override { mProcessor->release(); }
    void destroy() override { delete std::exchange(mProcessor, nullptr); }

  private:
    preview::Texture mTexture;
    vexhost::Screen mPreview;
    rig::Listener mListener;
    VexPreviewProcessor* mProcessor;
    int32_t mKey = 0;
};

/// The OpenGL manager, whose camera window the rig feeds; deleted by dropping its last reference.
class ManagerKindRig : public Rig {
  public:
    ManagerKindRig() : mRig(10, 64, 48, 64, 48) {}
    ~ManagerKindRig() override { destroy(); }
    void setHook(std::function<void()> hook) override { mRig.listener.hook = std::move(hook); }
    void snapshot() override { mRig.manager->onTakePicture(OpenGLManager::CAPTURE_MODE_SNAPSHOT); }
    void pass() override {
        vexhost::ScreenFrame frame;
        mRig.push();
        mRig.preview.nextFrame(400, &frame);
    }
    void release() override { mRig.manager->release(); }
    void destroy() override { mRig.manager.clear(); }

  private:
    mgr::Rig mRig;
};

/// The workers of image converters alive in the process.
int converterThreads() {
    return support::threadsNamed([](const std::string& name) { return name.rfind("WorkQueue::Work", 0) == 0; });
}

struct Case {
    const char* kind;
    std::function<std::unique_ptr<Rig>()> make;
    bool deletes;  // else releases
};

std::unique_ptr<Rig> effect() {
    return std::make_unique<EffectRig>();
}
std::unique_ptr<Rig> streamKind() {
    return std::make_unique<StreamRig>();
}
std::unique_ptr<Rig> previewKind() {
    return std::make_unique<PreviewRig>();
}
std::unique_ptr<Rig> managerKind() {
    return std::make_unique<ManagerKindRig>();
}

void PrintTo(const Case& c, std::ostream* out) {
    *out << c.kind << (c.deletes ? " deleted" : " released");
}

class ReleaseInsideTheResultCallback : public ::testing::TestWithParam<Case> {};

TEST_P(ReleaseInsideTheResultCallback, WithCapturesQueuedBehindTheDelivery) {
    const Case& c = GetParam();
    endurance::Watchdog watchdog(60);
    // A first processor of the kind loads what stays loaded for the process.
    {
        std::unique_ptr<Rig> warm = c.make();
        warm->pass();
    }
    const int threadsBefore = endurance::threads();
    [[maybe_unused]] const int descriptorsBefore = endurance::descriptors();
    const int convertersBefore = converterThreads();

    std::unique_ptr<Rig> r = c.make();
    vexhost::LogCapture log;
    std::promise<void> entered, go, ended;
    std::shared_future<void> goSignal = go.get_future().share();
    std::future<void> enteredSignal = entered.get_future();
    std::future<void> endedSignal = ended.get_future();
    std::atomic<int> calls{0};
    r->setHook([&] {
        if (calls++ != 0) return;  // later results, if any, reach a processor that is going
        entered.set_value();
        goSignal.wait();
        if (c.deletes) {
            r->destroy();
        } else {
            r->release();
        }
        ended.set_value();
    });
    watchdog.step("the first delivery");
    r->snapshot();
    while (enteredSignal.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready) r->pass();
    // Three more captures, each taken up by a pass of its own: two wait in the converter's queue and the
    // render thread blocks posting the third.
    watchdog.step("captures behind the delivery");
    for (int served = 1; served < 4;) {
        r->snapshot();
        for (int i = 0; i < 50 && log.count(kServed) == served; ++i) r->pass();
        ASSERT_GT(log.count(kServed), served) << c.kind;
        served = log.count(kServed);
    }
    watchdog.step(c.deletes ? "delete inside the callback" : "release inside the callback");
    go.set_value();
    endedSignal.wait();
    watchdog.step("teardown");
    // The converter's thread ends once the callback has returned; only then may its listener go.
    ASSERT_EQ(endurance::fallenTo(converterThreads, convertersBefore), convertersBefore) << c.kind;
    r.reset();
    EXPECT_LE(endurance::fallenTo(endurance::threads, threadsBefore), threadsBefore) << c.kind;
#ifndef VEX_ENDURANCE_SANITIZED
    // (A sanitizer's runtime opens its symbolizer's pipes at a moment of its own.)
    EXPECT_LE(endurance::fallenTo(endurance::descriptors, descriptorsBefore), descriptorsBefore)
        << c.kind << ": " << endurance::descriptorTargets();
#endif
}

INSTANTIATE_TEST_SUITE_P(EveryStreamingProcessor, ReleaseInsideTheResultCallback,
                         ::testing::Values(Case{"effect", effect, false}, Case{"effect", effect, true},
                                           Case{"stream", streamKind, false}, Case{"stream", streamKind, true},
                                           Case{"preview", previewKind, false}, Case{"preview", previewKind, true},
                                           Case{"manager", managerKind, false}, Case{"manager", managerKind, true}),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             return std::string(info.param.kind) + (info.param.deletes ? "Deleted" : "Released");
                         });

}  // namespace
