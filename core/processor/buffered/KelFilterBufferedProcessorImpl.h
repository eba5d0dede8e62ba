// The offline processor's implementation: an EGL environment with a 1x1 pbuffer surface, the built-in
// catalogue and the current filter; a program manager lives only for the length of one processing call.
// Thread: any, one call at a time (see KelFilterBufferedProcessor); the context is current on the
// calling thread only inside a processing call, or on the idle timer's thread while it releases the
// images kept from the last picture (the GL lock keeps the two apart).
#pragma once
#include <cstdint>
#include <functional>
#include <mutex>

#include <jni.h>
#include <utils/StrongPointer.h>

#include "egl/EglEnvironment.h"
#include "egl/EglImagePool.h"
#include "egl/EglProgramManager.h"
#include "egl/EglSurface.h"
#include "filter/catalog/VexBuiltInFilterCatalog.h"
#include <veximaging/KelFilterBufferedProcessor.h>
#include "platform/image/PxImagePtr.h"
#include "processor/buffered/IdleTimer.h"
#include "processor/loop/EffectSelector.h"

class KelFilterBufferedProcessorImpl : public KelFilterBufferedProcessor {
  public:
    // Results of the processing steps besides 0 are the engine's (platform/Status.h): kErrorInvalidSize
    // for null pixels or output, or a size below 1; kErrorIncomplete when not initialized, or when a
    // set-up, draw or read-back step failed.

    KelFilterBufferedProcessorImpl();
    /// Deletes a filter and releases EGL objects that release() did not already take.
    ~KelFilterBufferedProcessorImpl() override;

    int release() override;
    int initialize() override;
    int setEffect(int filterType) override;
    int setEffect(const char* name) override;
    int setEffectParameter(const char* parameters) override;
    jintArray processBuffer(JNIEnv* env, jintArray argb, int width, int height) override;
    jobject processBitmap(JNIEnv* env, jobject bitmap) override;
    void processFile(JNIEnv* env, jstring inputPath, jstring outputPath) override;
    jobject processImage(JNIEnv* env, jobject directBuffer, int size) override;
    jbyteArray processBufferArray(JNIEnv* env, jbyteArray nv21, int width, int height, int extra) override;

    /// width x height pixels of fourcc "BGRA" (any other fourcc is taken as "RGBA") through the effect
    /// into out, in the same byte order; every output alpha is 255. out holds width x height x 4 bytes.
    /// 0; -3 for null pointers or a size below 1; -7 when a step failed (out is then unspecified).
    int doProcessRGBA(const uint8_t* pixels, int width, int height, uint8_t* out, int fourcc);
    /// width x height NV21 (chroma rows of 2 x ceil(width / 2) bytes, ceil(height / 2) of them) through
    /// the effect into width x height RGBA pixels at outRGBA, with the alpha the filter wrote. Odd sizes
    /// are drawn one column / row larger, the edge repeated, and cut back. 0; -3 for null pointers or a
    /// size below 1; -7 when a step failed.
    int doProcessNV21(const uint8_t* nv21, int width, int height, uint8_t* outRGBA);

    /// The current filter's type; -1 without one.
    int currentFilterType();
    /// The memory of the images kept from earlier pictures, in bytes (see EglImagePool).
    size_t keptImageBytes();

  protected:
    /// The draw of one picture through the manager (geometry set, target bound); the manager's result.
    /// A step of its own so that tests can make it fail.
    virtual int drawPicture(EglProgramManager& manager);

  private:
    // Takes what a pass drew: a view of the drawn size whose rows lie rowBytes apart (padded where the
    // target's rows are), valid during the call. false fails the pass.
    using CopyOut = std::function<bool(const PxImage& drawn, int rowBytes)>;

    int initializeGL();
    int bindGLEnvironment();
    int unbindGLEnvironment();
    int releaseFromGL();
    void switch8KTextures(bool on);
    /// Draws input (w x h) from a graphic buffer of fourcc format into a graphic-buffer target and hands
    /// the read-back view to copyOut. The GL environment must be bound. 0 or -7.
    int renderPass(const PxImage& input, int w, int h, int format, bool maskAlpha, const CopyOut& copyOut);
    /// renderPass under the GL lock, between binding and unbinding the GL environment.
    int drawBound(const PxImage& input, int w, int h, int format, bool maskAlpha, const CopyOut& copyOut);
    /// Makes the target and input images a width x height NV21 picture is drawn with (at drawNV21's
    /// size and format) and leaves them in the pool for its draw; nothing when the GL environment cannot
    /// be bound.
    void makePictureImages(int width, int height);
    /// NV21 as doProcessNV21 takes it, drawn at even sizes, to copyOut. 0, -3 or -7.
    int drawNV21(const uint8_t* nv21, int width, int height, const CopyOut& copyOut);
    /// A JPEG picture decoded as NV21 (cut to its centre when larger than GL can draw) through the
    /// effect; *output becomes a new RGBA record of the drawn size. 0 or -7.
    int processPicture(PxImage& source, PxImagePtr* output);
    /// As above, handing copyOut the drawn picture's rows where the read-back put them. 0 or -7 (also when
    /// copyOut fails).
    int processPicture(PxImage& source, const CopyOut& copyOut);
    /// The largest side GL draws here (the context is made current for the query); 0 when it cannot be.
    int pictureLimit();
    /// The idle timer's task: releases the kept images unused for a second, in the processor's context.
    void releaseIdleImages();
    /// Lets GL drop its hold on the last picture's target and textures. Context current.
    void forgetLastTarget();
    /// Releases every kept image in the processor's context. GL lock held.
    void releaseKeptImages_l();

    android::sp<EglEnvironment> mEnvironment;
    android::sp<EglSurface> mSurface;
    bool mReady = false;  // environment and surface were both set up
    android::sp<EglProgramManager> mProgram;
    android::sp<VexBuiltInFilterCatalog> mCatalog;
    EffectSelector mSelector;
    int mMaxTextureSize = 0;
    // Held while the context is current on any thread: processing calls, the idle release, release().
    std::mutex mGLLock;
    // The pictures' input and target images, kept between calls of one size and format.
    EglImagePool mImages;
    IdleTimer mIdleTimer;
};
