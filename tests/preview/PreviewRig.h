// One preview processor with the caller's SurfaceTexture queue (seen through a probe that records what
// the processor queues), a preview screen and a result listener; builders of fed frames, metadata and
// face records; and a filter that marks the screen with the key of the face record it draws with.
#pragma once
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>
#include <gui/BufferQueue.h>
#include <gui/GLConsumer.h>
#include <gui/Surface.h>
#include <vexhost/Screen.h>

#include "ProcessorRig.h"
#include "egl/EglProgram.h"
#include "egl/EglProgramManager.h"
#include "filter/classical/ClassicalEffects.h"
#include "processor/preview/VexPreviewProcessor.h"

namespace preview {

// --- Fed records ------------------------------------------------------------------------------------

// Metadata of a frame: {key, (not read), width, height} as 32-bit integers, optionally cut short.
inline std::vector<unsigned char> meta(int32_t key, int width, int height, size_t length = 16) {
    const int32_t fields[4] = {key, 0, width, height};
    std::vector<unsigned char> bytes(sizeof(fields));
    memcpy(bytes.data(), fields, sizeof(fields));
    bytes.resize(length);
    return bytes;
}

// A face record of size bytes whose key is the little-endian integer at byte 20; the other bytes repeat
// fill so that two records of one key can be told apart.
inline std::vector<unsigned char> faceRecord(int32_t key, size_t size = 64, unsigned char fill = 0x5a) {
    std::vector<unsigned char> bytes(size, fill);
    const uint32_t k = static_cast<uint32_t>(key);
    for (int i = 0; i < 4 && 20 + i < static_cast<int>(size); ++i)
        bytes[20 + i] = static_cast<unsigned char>(k >> (8 * i));
    return bytes;
}

// Colours of keys (key modulo 8): far apart, none of them black, which stands for "no record".
const rig::Rgb kPalette[8] = {{220, 30, 30},  {30, 200, 40},  {40, 40, 220},   {230, 230, 60},
                              {220, 40, 220}, {40, 220, 220}, {250, 250, 250}, {250, 140, 20}};
inline rig::Rgb keyColour(int32_t key) {
    return kPalette[((key % 8) + 8) % 8];
}
// A frame of one colour: its key's.
inline std::vector<uint8_t> keyFrame(int32_t key, int width, int height) {
    const rig::Rgb c = keyColour(key);
    return rig::makeNv21(width, height, rig::Quadrants{{c, c, c, c}});
}
// The palette index a frame colour (after the NV21 round trip) shows; -1 for none.
inline int frameIndexOf(const rig::Rgb& seen) {
    for (int k = 0; k < 8; ++k) {
        const rig::Rgb c = keyColour(k);
        if (rig::near(seen, rig::expected(rig::Quadrants{{c, c, c, c}}, 0))) return k;
    }
    return -1;
}
// The palette index a mark shows (drawn as it is); 8 for black (no record); -1 for none.
inline int markIndexOf(const rig::Rgb& seen) {
    if (rig::near(seen, rig::Rgb{0, 0, 0})) return 8;
    for (int k = 0; k < 8; ++k) {
        if (rig::near(seen, keyColour(k))) return k;
    }
    return -1;
}
constexpr int kNoMark = 8;

// --- The marking filter -----------------------------------------------------------------------------

// What the marking filters were given, shared by every one made while a test runs.
struct FaceLog {
    struct Entry {
        int32_t key;
        std::vector<unsigned char> bytes;
    };
    std::mutex lock;
    std::vector<Entry> entries;
    void clear() {
        std::lock_guard<std::mutex> l(lock);
        entries.clear();
    }
    std::vector<Entry> all() {
        std::lock_guard<std::mutex> l(lock);
        return entries;
    }
};
inline FaceLog& faceLog() {
    static FaceLog log;
    return log;
}

// Draws the camera, and over its left quarter the colour of the key of the last face record it was
// given (black before the first), so that every screen frame shows which frame was drawn with which
// record. Records every "faceinfo" it gets. Options: any thread; loading and drawing: render thread.
class MarkingFilter : public ClassicalEffects {
  public:
    int getFilterType() const override { return 400; }
    const char* getFragmentShader() const override {
        return "uniform highp vec3 u_mark;\n"
               "vec4 doEffect() {\n"
               "    if (v_texcoord.x < 0.25) return vec4(u_mark, 1.0);\n"
               "    return texture2D(texSampler, v_texcoord);\n"
               "}\n";
    }
    int initResource(EglProgramManager& manager) override {
        manager.getPrimaryProgram()->addNameIndexer("u_mark", EglProgram::INDEXER_UNIFORM, GL_FLOAT_VEC3);
        return 0;
    }
    int onDrawFrame(EglProgramManager& manager) override {
        float mark[3] = {0, 0, 0};
        {
            std::lock_guard<std::mutex> l(mLock);
            if (mHasKey) {
                const rig::Rgb c = keyColour(mKey);
                mark[0] = c.r / 255.0f;
                mark[1] = c.g / 255.0f;
                mark[2] = c.b / 255.0f;
            }
        }
        manager.getPrimaryProgram()->setUniformfv("u_mark", 3, 1, mark);
        return 0;
    }
    int setOption(const char* key, const unsigned char* data, int size, int) override {
        if (strcmp(key, "faceinfo") != 0 || size < 24) return 0;
        const int32_t k =
            static_cast<int32_t>(static_cast<uint32_t>(data[20]) | static_cast<uint32_t>(data[21]) << 8 |
                                 static_cast<uint32_t>(data[22]) << 16 | static_cast<uint32_t>(data[23]) << 24);
        {
            std::lock_guard<std::mutex> l(mLock);
            mKey = k;
            mHasKey = true;
        }
        std::lock_guard<std::mutex> l(faceLog().lock);
        faceLog().entries.push_back({k, std::vector<unsigned char>(data, data + size)});
        return 0;
    }
    using ClassicalEffects::setOption;

    static VexFilter* make(int, void*) { return new MarkingFilter(); }

  private:
    std::mutex mLock;
    int32_t mKey = 0;
    bool mHasKey = false;
};

// --- The probe of a queue ---------------------------------------------------------------------------

// Stands between a producer and its user: forwards everything and records what was dequeued and
// queued. Any thread.
class QueueProbe : public android::IGraphicBufferProducer {
  public:
    explicit QueueProbe(const android::sp<android::IGraphicBufferProducer>& inner) : mInner(inner) {}

    android::status_t requestBuffer(int slot, android::sp<android::GraphicBuffer>* buffer) override {
        return mInner->requestBuffer(slot, buffer);
    }
    android::status_t setMaxDequeuedBufferCount(int count) override { return mInner->setMaxDequeuedBufferCount(count); }
    android::status_t dequeueBuffer(int* slot, uint32_t width, uint32_t height, android::PixelFormat format,
                                    uint64_t usage) override {
        {
            std::lock_guard<std::mutex> l(mLock);
            lastWidth = width;
            lastHeight = height;
            lastFormat = format;
        }
        return mInner->dequeueBuffer(slot, width, height, format, usage);
    }
    android::status_t queueBuffer(int slot, const QueueBufferInput& input, QueueBufferOutput* output) override {
        const android::status_t status = mInner->queueBuffer(slot, input, output);
        {
            std::lock_guard<std::mutex> l(mLock);
            ++queued;
            lastInput = input;
        }
        mChanged.notify_all();
        return status;
    }
    android::status_t cancelBuffer(int slot) override {
        {
            std::lock_guard<std::mutex> l(mLock);
            ++cancelled;
        }
        return mInner->cancelBuffer(slot);
    }
    int query(int what, int* value) override { return mInner->query(what, value); }
    android::status_t connect(int api, QueueBufferOutput* output) override { return mInner->connect(api, output); }
    android::status_t disconnect(int api) override { return mInner->disconnect(api); }

    struct Seen {
        int queued, cancelled;
        uint32_t lastWidth, lastHeight;
        android::PixelFormat lastFormat;
        QueueBufferInput lastInput;
    };
    Seen seen() {
        std::lock_guard<std::mutex> l(mLock);
        return {queued, cancelled, lastWidth, lastHeight, lastFormat, lastInput};
    }

  private:
    const android::sp<android::IGraphicBufferProducer> mInner;
    std::mutex mLock;
    std::condition_variable mChanged;
    int queued = 0;
    int cancelled = 0;
    uint32_t lastWidth = 0;
    uint32_t lastHeight = 0;
    android::PixelFormat lastFormat = 0;
    QueueBufferInput lastInput;
};

// The caller's SurfaceTexture: a queue without a default size (so buffers have the size the processor
// asks for), its consumer, and the probe the processor writes through. Any thread.
struct Texture {
    Texture() {
        android::BufferQueue::createBufferQueue(&producer, &consumer);
        glConsumer = new android::GLConsumer(consumer, GL_TEXTURE_EXTERNAL_OES, true, false);
        probe = new QueueProbe(producer);
    }
    android::sp<android::IGraphicBufferProducer> producer;
    android::sp<android::IGraphicBufferConsumer> consumer;
    android::sp<android::GLConsumer> glConsumer;
    android::sp<QueueProbe> probe;
};

// What one screen frame shows: the frame colour right of the mark band and the mark.
struct Shown {
    int frame;
    int mark;
};
inline Shown shownIn(const vexhost::ScreenFrame& f) {
    return {frameIndexOf(rig::pixelAt(f.rgba, f.width, f.width * 5 / 8, f.height / 2)),
            markIndexOf(rig::pixelAt(f.rgba, f.width, f.width / 8, f.height / 2))};
}

// A started preview processor. kind "none" selects the no-effect filter; maker null draws the
// engine's own filters, MarkingFilter::make the marking one. The test's thread; feeds from any.
struct Running {
    explicit Running(int previewW = 96, int previewH = 64, VexPreviewProcessor::FilterMaker maker = nullptr,
                     int surfaceType = 0, int cameraMode = 0,
                     const android::sp<ANativeWindow>& window = android::sp<ANativeWindow>())
        : preview(previewW, previewH), processor(new VexPreviewProcessor(maker)) {
        faceLog().clear();
        processor->setListener(&listener);
        EXPECT_EQ(processor->setPreviewSource(texture.glConsumer, texture.probe), 0);
        processor->setPreviewTarget(window != nullptr ? window : preview.surface(), surfaceType);
        processor->setCameraMode(cameraMode);
        EXPECT_EQ(processor->setEffect("preview.test,item,none", nullptr, nullptr), 0);
        EXPECT_EQ(processor->startRenderThread(), 0);
    }
    ~Running() {
        // (A test that deleted the processor itself, from inside a callback, left none.)
        if (processor == nullptr) return;
        // The listener goes with the rig: clearing it waits for a callback still running on the
        // converter's thread (one that released the processor itself, say).
        processor->setListener(nullptr);
        processor->release();
        delete processor;
    }
    int feedFrame(int32_t key, const std::vector<uint8_t>& nv21, int width, int height) {
        std::vector<unsigned char> m = meta(key, width, height);
        return processor->setEffectParameter(VexPreviewProcessor::TYPE_PARM_PREVIEW, const_cast<uint8_t*>(nv21.data()),
                                             static_cast<long>(nv21.size()), m.data(),
                                             static_cast<unsigned int>(m.size()));
    }
    int feedKeyFrame(int32_t key, int width = 96, int height = 64) {
        return feedFrame(key, keyFrame(key, width, height), width, height);
    }
    int feedFace(int32_t key, size_t size = 64, unsigned char fill = 0x5a) {
        std::vector<unsigned char> r = faceRecord(key, size, fill);
        return processor->setEffectParameter(VexPreviewProcessor::TYPE_PARM_FACE, r.data(),
                                             static_cast<unsigned int>(r.size()));
    }
    // Takes screen frames until one satisfies done (at most attempts frames, each waited for).
    bool showsUntil(const std::function<bool(const vexhost::ScreenFrame&)>& done, int attempts = 40) {
        vexhost::ScreenFrame frame;
        for (int i = 0; i < attempts; ++i) {
            if (!preview.nextFrame(i == 0 ? 5000 : 1000, &frame)) return false;
            if (done(frame)) return true;
        }
        return false;
    }
    // The next count screen frames (false when one does not come).
    bool nextFrames(int count, std::vector<vexhost::ScreenFrame>* frames) {
        for (int i = 0; i < count; ++i) {
            vexhost::ScreenFrame frame;
            if (!preview.nextFrame(2000, &frame)) return false;
            if (frames != nullptr) frames->push_back(frame);
        }
        return true;
    }

    Texture texture;
    vexhost::Screen preview;
    rig::Listener listener;
    VexPreviewProcessor* processor;
};

}  // namespace preview
