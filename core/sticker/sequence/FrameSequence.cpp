// Moves frame images from a decoding worker to the screen. On each drawing call that gets past the
// delay, beginDraw uploads the oldest decoded buffer and then lets the clock choose a frame, which
// becomes a LoadingImage on the queue. The worker and the render thread meet only in mDecoded,
// under its lock. Teardown must therefore finish the queue before it clears that list, an order
// that reset and release both keep.
#define LOG_TAG "VEXIMAGING"
#include "sticker/sequence/FrameSequence.h"

#include <cmath>

#include <GLES2/gl2.h>
#include <log/log.h>

#include "PxImage.h"
#include "platform/asset/AssetHelper.h"

using android::sp;
using android::String8;

namespace {

// Whole pixels of a record's size; 0 when it is not a usable texture side.
int pixelsOf(float size) {
    // The negated test also rejects NaN, and it runs before the cast so that no value outside the
    // int range is converted. A side of 16384.9 still passes and becomes 16384.
    if (!(size >= 1.0f && size < FrameSequence::kMaxSide + 1.0f)) return 0;
    return static_cast<int>(size);
}

bool allFinite(const float* values, int count) {
    for (int i = 0; i < count; ++i) {
        if (!std::isfinite(values[i])) return false;
    }
    return true;
}

}  // namespace

// Decodes one frame on the queue's worker and hands its pixels to the sequence's decoded list.
class FrameSequence::LoadingImage : public ImageQueue::WorkUnit {
  public:
    LoadingImage(const String8& package, const String8& path, int width, int height, Decoded* decoded)
        : mPackage(package), mPath(path), mWidth(width), mHeight(height), mDecoded(decoded) {}

    bool run() override {
        PixelBuffer pixels = decode();
        // The lock is taken after decoding, so the render thread never waits for an image to be
        // decoded.
        std::lock_guard<std::mutex> lock(mDecoded->lock);
        if (pixels != nullptr) mDecoded->buffers.push_back(std::move(pixels));
        // Failed frames count too; otherwise waitForDecodes would run into its timeout on a
        // missing image.
        mDecoded->decodes += 1;
        mDecoded->changed.notify_all();
        return true;  // a frame that fails is skipped; the queue goes on
    }

  private:
    PixelBuffer decode() const {
        PxImage image(kPxFourccRGBA);
        if (!AssetHelper::getInstance()->loadImageFile(mPackage.c_str(), mPath.c_str(), image)) return nullptr;
        if (image.data == nullptr) return nullptr;
        const int32_t needed = PxImage_requiredSize(mWidth, mHeight, kPxFourccRGBA);
        if (image.width != mWidth || image.height != mHeight || image.fourcc != kPxFourccRGBA || needed < 0 ||
            image.size < needed) {
            ALOGW("sticker frame %s is %dx%d, not %dx%d: skipped", mPath.c_str(), image.width, image.height, mWidth,
                  mHeight);
            return nullptr;  // the record frees the pixels
        }
        // Set after the last check, because each earlier return relies on the record to free the
        // pixels. From here on the returned PixelBuffer owns them.
        image.external = 1;  // the pixels are handed over
        return PixelBuffer(image.data);
    }

    const String8 mPackage;
    const String8 mPath;
    const int mWidth;
    const int mHeight;
    // Points into the owning sequence, which has to outlive every queued unit.
    Decoded* const mDecoded;
};

// With INTRO_IGNORED the clock gets an intro of 0, so the loop covers all frames, the intro ones
// included.
FrameSequence::FrameSequence(const char* package, const String8& assetPath, const StickerInfo::Component& record,
                             Intro intro)
    : mPackage(package ? package : ""),
      mAssetPath(assetPath),
      mWidth(pixelsOf(record.size[0])),
      mHeight(pixelsOf(record.size[1])),
      mClock(record.total_frames, intro == INTRO_PLAYED ? record.intro_frames : 0, record.frame_step,
             record.start_delay) {}

FrameSequence::~FrameSequence() {
    release();
}

bool FrameSequence::beginDraw(EglProgramManager& manager, const ComponentDrawInfo& info, sp<EglProgram>& program) {
    program = info.mAssetProgram != nullptr ? info.mAssetProgram->getProgram(AssetProgram::PROGRAM_TYPE_TEXTURED_QUAD)
                                            : nullptr;
    if (program == nullptr) return false;
    // Attached before a texture can be made, so release has a manager to work with whenever there
    // is a texture to give back.
    mRelease.attach(manager);
    if (mClock.holdForDelay()) return false;
    // Returning here leaves the clock where it is: no frame is selected or decoded without a
    // texture to receive it.
    if (mTexture == nullptr && !makeTexture()) return false;
    // What was decoded before this draw is shown first, then the next frame is asked for: a decode that
    // finishes during this draw waits for the next one, so the frames keep their order on screen.
    const int unit = info.mTextureUnit;
    uploadOne(unit);
    requestNewImage();
    if (!mLoaded) return false;
    program->bindProgram();
    glActiveTexture(GL_TEXTURE0 + unit);
    mTexture->bindTexture();
    program->setUniformi("texSampler", unit);
    glActiveTexture(GL_TEXTURE0);
    return true;
}

bool FrameSequence::makeTexture() {
    // The failure is remembered so that later drawing calls neither retry nor log again; release
    // clears it, reset does not.
    if (mTextureFailed) return false;
    if (mWidth > 0 && mHeight > 0) {
        mTexture = EglImage::create(EglImage::IMAGE_TYPE_TEXTURE, mWidth, mHeight, kPxFourccRGBA, GL_CLAMP_TO_EDGE,
                                    GL_CLAMP_TO_EDGE, GL_LINEAR, GL_LINEAR);
        if (mTexture->initialize() == 0) {
            mLoaded = false;
            return true;
        }
        mTexture->release();
        mTexture = nullptr;
    }
    ALOGW("sticker frames of %s get no %dx%d texture: not drawn", mAssetPath.c_str(), mWidth, mHeight);
    mTextureFailed = true;
    return false;
}

void FrameSequence::requestNewImage() {
    const int frame = mClock.advance();
    if (frame == FrameClock::kNoRequest) return;
    // Created on the first request, and again after reset or release has dropped the queue.
    if (mQueue == nullptr) mQueue = std::make_unique<ImageQueue>();
    const String8 path = String8::format("%s/frame_%d.png", mAssetPath.c_str(), frame);
    auto unit = std::make_unique<LoadingImage>(mPackage, path, mWidth, mHeight, &mDecoded);
    // On a refusal the unique_ptr still holds the unit and deletes it; on 0 it must let go, or the
    // unit would be deleted twice.
    if (mQueue->schedule(unit.get()) == 0) static_cast<void>(unit.release());  // the queue owns it now
}

void FrameSequence::uploadOne(int unit) {
    PixelBuffer pixels;
    {
        // The lock covers just the removal from the list. The upload runs outside it, so the
        // worker can add a frame meanwhile.
        std::lock_guard<std::mutex> lock(mDecoded.lock);
        if (mDecoded.buffers.empty()) return;
        pixels = std::move(mDecoded.buffers.front());
        mDecoded.buffers.erase(mDecoded.buffers.begin());
    }
    if (pixels == nullptr) return;
    glActiveTexture(GL_TEXTURE0 + unit);
    // A failed upload leaves mLoaded unchanged, so a texture that was already showing a frame goes
    // on being drawn.
    if (mTexture->setImageData(pixels.get(), 0) == 0) mLoaded = true;
    glActiveTexture(GL_TEXTURE0);
}

void FrameSequence::finishQueue() {
    if (mQueue == nullptr) return;
    // Pending units still run and may add buffers until this returns, which is why callers clear
    // the list afterwards.
    mQueue->finish();
    mQueue = nullptr;
}

void FrameSequence::dropDecoded() {
    std::lock_guard<std::mutex> lock(mDecoded.lock);
    mDecoded.buffers.clear();
}

void FrameSequence::reset() {
    // A one-frame sequence keeps its pixels and texture, because its clock will not ask for frame
    // 0 a second time.
    if (mClock.totalFrames() != 1) {
        finishQueue();
        dropDecoded();
        mLoaded = false;
    }
    mClock.rewind();
}

void FrameSequence::release() {
    finishQueue();
    dropDecoded();
    mRelease.releaseImage(mTexture);
    mLoaded = false;
    mTextureFailed = false;
}

bool FrameSequence::waitForDecodes(uint64_t count, std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> lock(mDecoded.lock);
    // The count is never set back, not even by reset, so callers pass a running total. The
    // condition is checked again on every wake-up.
    return mDecoded.changed.wait_for(lock, timeout, [&] { return mDecoded.decodes >= count; });
}

bool FrameSequence::drawStrip(EglProgram& program, const float* mvp, const float* positions, const float* texcoords,
                              int vertexCount) {
    // Checked before any uniform or attribute is set, so a rejected call leaves the program's
    // state untouched.
    if (!allFinite(mvp, 16) || !allFinite(positions, 3 * vertexCount)) return false;
    program.setUniformMatrixfv("u_MVPMatrix", 4, 1, mvp);
    program.bindVertexAttrib("a_position", 3, positions);
    program.bindVertexAttrib("a_texcoord", 2, texcoords);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, vertexCount);
    program.unBindVertexAttrib("a_position");
    program.unBindVertexAttrib("a_texcoord");
    return true;
}
