// The thumbnail processor. Logs without a tag.
#include "processor/thumbnail/VexEffectThumbnailProcessorImpl.h"

#include <algorithm>
#include <cstring>

#include <GLES2/gl2.h>
#include <android_runtime/android_graphics_SurfaceTexture.h>
#include <log/log.h>
#include <system/graphics.h>
#include <ui/GraphicBuffer.h>

#include "egl/CallerGlState.h"
#include "platform/window/FedCameraWindow.h"
#include "platform/window/WindowBuffers.h"

using android::sp;

namespace {

constexpr int kDefaultIndex = 0;
constexpr int kInputId = 0;
constexpr uint32_t kSoftwareWriteOften = 0x30;
// In the native window calls, -1 means there is no fence to wait for. It fits here because the CPU
// has finished with the buffer before handing it back.
constexpr int kNoFence = -1;
constexpr int kVerticesPerCell = 4;

// mVertices and mTexCoord are process-wide: draws of two processors take turns.
std::mutex gCellArraysLock;

// Effect names may be null, and passing null to a %s format is undefined behaviour.
const char* printable(const char* text) {
    return text != nullptr ? text : "(null)";
}

// Planes without padding are copied in one go. Otherwise each row is placed by its own strides:
// with 640-byte rows, a source stride of 640 and a destination stride of 768, row 2 goes from
// offset 1280 to 1536 and the padding is left alone.
void copyRows(uint8_t* dst, size_t dstStride, const uint8_t* src, size_t srcStride, size_t rowBytes, size_t rows) {
    if (dstStride == rowBytes && srcStride == rowBytes) {
        memcpy(dst, src, rowBytes * rows);
        return;
    }
    for (size_t row = 0; row < rows; ++row) memcpy(dst + row * dstStride, src + row * srcStride, rowBytes);
}

}  // namespace

VexEffectThumbnailProcessor* VexEffectThumbnailProcessor::create() {
    ALOGD("%s", "create");
    return new VexEffectThumbnailProcessorImpl();
}

VexEffectThumbnailProcessorImpl::VexEffectThumbnailProcessorImpl() = default;

VexEffectThumbnailProcessorImpl::~VexEffectThumbnailProcessorImpl() = default;

sp<ThumbnailEffect> VexEffectThumbnailProcessorImpl::effectAt(int index) const {
    auto it = mEffects.find(index);
    return it != mEffects.end() ? it->second : mDefaultEffect;
}

// The value is only logged. The new effect is created first, so when that fails the earlier table
// stays in use; the return value is 0 either way.
int VexEffectThumbnailProcessorImpl::initialize(int value) {
    ALOGD("%s(%d)", "initialize", value);
    sp<ThumbnailEffect> effect = ThumbnailEffect::create();
    if (effect == nullptr) {
        ALOGE("%s, Could not create thumbnailEffect(%d)", "initialize", kDefaultIndex);
        return 0;
    }
    effect->initialize(nullptr, nullptr);
    // The effects of an earlier table hold programs and libraries of this context: free them now.
    releaseEffects();
    // Clearing comes after releaseEffects, which walks this map and also needs the old
    // mDefaultEffect. Clearing or replacing either one earlier would drop effects without
    // releasing them.
    mEffects.clear();
    mDefaultEffect = effect;
    // Index 0 and mDefaultEffect share one object, which is why the release code compares the two
    // before releasing the default separately.
    mEffects[kDefaultIndex] = effect;
    return 0;
}

// Adds an effect or replaces the one at index. A failed creation leaves the table as it was and
// still returns 0, so only the log shows it.
int VexEffectThumbnailProcessorImpl::initExternalEffect(int index, const char* name, const char* package) {
    ALOGD("%s(%d, %s), capacity = %zu", "initExternalEffect", index, printable(name), mEffects.size());
    sp<ThumbnailEffect> effect = ThumbnailEffect::create();
    if (effect == nullptr) {
        ALOGE("%s, Could not create thumbnailEffect(%d)", "initExternalEffect", index);
        return 0;
    }
    effect->initialize(name, package);
    auto it = mEffects.find(index);
    if (it != mEffects.end()) {
        // The default effect stays the default, even when its index gets another effect.
        if (it->second != nullptr && it->second != mDefaultEffect) it->second->release();
        // When the default effect is displaced here, mDefaultEffect keeps it alive for indices
        // without an entry, and releaseEffects releases it later.
        it->second = effect;
    } else {
        mEffects.emplace(index, effect);
    }
    return 0;
}

void VexEffectThumbnailProcessorImpl::setEffect(int index) {
    // The index is not checked. One without an entry draws with the default effect until
    // initExternalEffect fills it, and the next draw then picks up the new effect.
    mCurrentIndex = index;
}

int VexEffectThumbnailProcessorImpl::setEffectParameter(int, const unsigned char* data, int size) {
    ALOGD("%s, size = %d", "setEffectParameter", size);
    // The option goes to the effect selected right now, so setEffect has to come first. With an
    // index that has no entry it changes the default effect, which other such indices share.
    sp<ThumbnailEffect> effect = effectAt(mCurrentIndex);
    if (effect == nullptr) {
        ALOGE("%s, Could not get thumbnailEffect", "setEffectParameter");
        return kErrorNoEffect;
    }
    effect->setOption(data, size);
    return 0;
}

// Replaces the camera input. Bad arguments are refused before the current input is touched, but
// once it has been released a failed attach leaves no input, and setPreviewData and onDrawFrame
// then return at once.
int VexEffectThumbnailProcessorImpl::setSurfaceTexture(JNIEnv* env, jobject surfaceTexture, int width, int height) {
    ALOGD("%s", "setSurfaceTexture");
    if (surfaceTexture == nullptr || width < 1 || height < 1) {
        ALOGE("%s, no SurfaceTexture or a size below 1 (%d x %d)", "setSurfaceTexture", width, height);
        return kErrorBadSurface;
    }
    sp<android::GLConsumer> consumer = android::SurfaceTexture_getSurfaceTexture(env, surfaceTexture);
    // Both ends of the queue are needed: setPreviewData fills buffers through the producer side
    // and latches them through the consumer.
    sp<android::IGraphicBufferProducer> producer = android::SurfaceTexture_getProducer(env, surfaceTexture);
    if (consumer == nullptr || producer == nullptr) return kErrorBadSurface;

    // Keeps setPreviewData from using an input that is being released, and from seeing a new input
    // with the old frame size.
    std::lock_guard<std::mutex> lock(mLock);
    if (mInput != nullptr) {
        mInput->release();
        mInput = nullptr;
    }
    sp<SurfaceWrapper> input = openFedCameraWindow(kInputId, consumer, producer, width, height);
    if (input == nullptr) {
        ALOGE("%s, the camera input cannot be attached", "setSurfaceTexture");
        return kErrorBadSurface;
    }
    mInput = input;
    mFrameWidth = width;
    mFrameHeight = height;
    return 0;
}

// Once a buffer is dequeued, each way out gives it back, queued when filled and cancelled
// otherwise. A buffer kept back would be missing from the queue for later frames.
bool VexEffectThumbnailProcessorImpl::copyFrame(ANativeWindow* window, unsigned int width, unsigned int height,
                                                const unsigned char* nv21) {
    ANativeWindowBuffer* native = nullptr;
    if (dequeueBufferForCpu(window, &native) != 0) return false;
    sp<android::GraphicBuffer> buffer = android::GraphicBuffer::from(native);
    // Chroma is rounded up for odd sizes. A 5x3 frame has 15 luma bytes, then 2 chroma rows of 6
    // bytes each.
    const size_t chromaRows = (height + 1) / 2;
    const size_t chromaBytes = static_cast<size_t>((width + 1) / 2) * 2;
    android_ycbcr ycbcr;
    memset(&ycbcr, 0, sizeof(ycbcr));
    // The lock is tried last, so this branch never holds it and only cancels. The buffer may be
    // larger than the frame, but not smaller.
    if (buffer == nullptr || buffer->getWidth() < width || buffer->getHeight() < height ||
        buffer->lockYCbCr(kSoftwareWriteOften, &ycbcr) != 0) {
        ALOGE("%s, the camera buffer cannot be written", "setPreviewData");
        window->cancelBuffer(window, native, kNoFence);
        return false;
    }
    // For an odd width a chroma stride of just width is accepted: at width 5 a row has 6 bytes,
    // and with a stride of 5 the copy below is cut to 5 so that it stays within the row. Here the
    // buffer is locked and must be unlocked before it is cancelled.
    if (ycbcr.ystride < width || ycbcr.cstride < std::min<size_t>(chromaBytes, width)) {
        buffer->unlock();
        window->cancelBuffer(window, native, kNoFence);
        return false;
    }
    copyRows(static_cast<uint8_t*>(ycbcr.y), ycbcr.ystride, nv21, width, width, height);
    // NV21 stores Cr before Cb, so the interleaved chroma is written starting at the buffer's Cr
    // pointer.
    copyRows(static_cast<uint8_t*>(ycbcr.cr), ycbcr.cstride, nv21 + static_cast<size_t>(width) * height, chromaBytes,
             std::min<size_t>(chromaBytes, ycbcr.cstride), chromaRows);
    buffer->unlock();
    return window->queueBuffer(window, native, kNoFence) == 0;
}

void VexEffectThumbnailProcessorImpl::setPreviewData(unsigned int width, unsigned int height, unsigned char* nv21) {
    std::lock_guard<std::mutex> lock(mLock);
    if (mInput == nullptr) return;
    // The size must match setSurfaceTexture's exactly, because copyFrame works out the chroma
    // position in nv21 from width and height.
    if (nv21 == nullptr || width != static_cast<unsigned int>(mFrameWidth) ||
        height != static_cast<unsigned int>(mFrameHeight)) {
        ALOGE("%s, a %u x %u frame for a %d x %d input is skipped", "setPreviewData", width, height, mFrameWidth,
              mFrameHeight);
        return;
    }
    sp<ANativeWindow> window = mInput->getANativeWindow();
    if (window == nullptr || !copyFrame(window.get(), width, height, nv21)) return;
    // The frame just queued is latched in the same call, so the next onDrawFrame finds it as the
    // current texture. A skipped frame leaves the previous one in place.
    mInput->bindTexImage();
    mInput->updateTexImage();
    mInput->unbindTexImage();
}

// Draws the latched frame with the selected effect into the cell that rect gives as x0, y0, x1,
// y1. The last parameter is not used.
void VexEffectThumbnailProcessorImpl::onDrawFrame(float* mvpMatrix, float* rect, float* texcoords, float) {
    if (mInput == nullptr || mEffects.empty()) return;
    if (mvpMatrix == nullptr || rect == nullptr || texcoords == nullptr) {
        ALOGE("%s, a matrix, rectangle or texture coordinates are missing", "onDrawFrame");
        return;
    }
    // The effect samples unit 0, whichever unit the caller has active; the caller gets its own back.
    const CallerGlState caller;
    // Binding acts on the active unit, so unit 0 has to be selected before bindTexImage.
    glActiveTexture(GL_TEXTURE0);
    mInput->bindTexImage();
    float st[VexEffectThumbnailProcessor::kMatrixFloats];
    mInput->getTransformMatrix(st);
    const sp<ThumbnailEffect> effect = effectAt(mCurrentIndex);
    if (effect != nullptr) {
        // Held through the draw and not just the copy, since the effect is handed pointers to the
        // shared arrays and another processor could overwrite them before it has read them.
        std::lock_guard<std::mutex> lock(gCellArraysLock);
        const float x0 = rect[0], y0 = rect[1], x1 = rect[2], y1 = rect[3];
        const float vertices[kVerticesPerCell * 3] = {x1, y0, 0.0f, x0, y0, 0.0f, x0, y1, 0.0f, x1, y1, 0.0f};
        // The t values shift by two vertices.
        const float pairs[kVerticesPerCell * 2] = {texcoords[0], texcoords[5], texcoords[2], texcoords[7],
                                                   texcoords[4], texcoords[1], texcoords[6], texcoords[3]};
        std::copy(std::begin(vertices), std::end(vertices), mVertices);
        std::copy(std::begin(pairs), std::end(pairs), mTexCoord);
        effect->onDrawFrame(mInput->getWidth(), mInput->getHeight(), mvpMatrix, mVertices, mTexCoord, st);
    } else {
        ALOGE("%s, Could not get ThumbnailEffect(%d)", "onDrawFrame", mCurrentIndex);
    }
    // The effect may have left another unit active, and the unbind must act on the unit that was
    // bound above.
    glActiveTexture(GL_TEXTURE0);
    mInput->unbindTexImage();
}

// Dropping mInput makes later draws and frames return early, and a repeated call finds no input to
// release. The effects stay in the table; initialize is what clears it.
int VexEffectThumbnailProcessorImpl::release() {
    ALOGD("%s", "release");
    {
        std::lock_guard<std::mutex> lock(mLock);
        if (mInput != nullptr) {
            mInput->release();
            mInput = nullptr;
        }
    }
    releaseEffects();
    return 0;
}

// The default effect normally sits at index 0 and is released by the loop. Only when
// initExternalEffect has put another effect there does the last line release it separately, so it
// is neither missed nor released twice in one pass.
void VexEffectThumbnailProcessorImpl::releaseEffects() {
    for (auto& entry : mEffects) {
        if (entry.second != nullptr) {
            entry.second->release();
        } else {
            ALOGE("%s, Could not get thumbnailEffect(%d)", "release", entry.first);
        }
    }
    // The default effect may have been displaced from index 0 by another effect.
    if (mDefaultEffect != nullptr && effectAt(kDefaultIndex) != mDefaultEffect) mDefaultEffect->release();
}
