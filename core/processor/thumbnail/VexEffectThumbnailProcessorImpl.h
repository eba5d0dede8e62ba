// The thumbnail processor: one camera input queue latched into the caller's context and a table of
// thumbnail effects by index. Thread: as VexEffectThumbnailProcessor (the caller's GL thread).
#pragma once
#include <map>
#include <mutex>

#include <utils/StrongPointer.h>

#include "filter/thumbnail/ThumbnailEffect.h"
#include "platform/window/SurfaceWrapper.h"
#include <veximaging/VexEffectThumbnailProcessor.h>

class VexEffectThumbnailProcessorImpl : public VexEffectThumbnailProcessor {
  public:
    VexEffectThumbnailProcessorImpl();
    ~VexEffectThumbnailProcessorImpl() override;

    void onDrawFrame(float* mvpMatrix, float* rect, float* texcoords, float extra) override;
    int initExternalEffect(int index, const char* name, const char* package) override;
    int initialize(int value) override;
    int release() override;
    void setEffect(int index) override;
    int setEffectParameter(int type, const unsigned char* data, int size) override;
    void setPreviewData(unsigned int width, unsigned int height, unsigned char* nv21) override;
    int setSurfaceTexture(JNIEnv* env, jobject surfaceTexture, int width, int height) override;

  private:
    // The entry of index, else the default effect (null before initialize).
    android::sp<ThumbnailEffect> effectAt(int index) const;
    // Releases every effect of the table and the default effect, once each.
    void releaseEffects();
    // Copies the frame into a dequeued buffer of window and queues it; false when it was skipped.
    bool copyFrame(ANativeWindow* window, unsigned int width, unsigned int height, const unsigned char* nv21);

    std::mutex mLock;  // serialises setPreviewData
    android::sp<SurfaceWrapper> mInput;
    int mFrameWidth = 0;  // the frame size given to setSurfaceTexture
    int mFrameHeight = 0;
    std::map<int, android::sp<ThumbnailEffect>> mEffects;
    android::sp<ThumbnailEffect> mDefaultEffect;
    int mCurrentIndex = 0;
};
