// One Android window used by a processor: a camera input (a buffer queue whose frames are latched into a
// GL external texture on the render thread) or an output window (a recording surface that EGL renders
// into). initialize() and release() take the wrapper's lock and may run on any thread (type 0: the render
// thread, which owns its texture); rebindingTexImage, bind/unbindTexImage, the updateTexImage forms,
// getTransformMatrix, getCurrentTransform and getImageData run on the render thread; requestRender and
// flushTexImage on any thread. Calls after release() do nothing harmful: latching returns 0 without touching GL.
#pragma once
#include <stdint.h>

#include <GLES2/gl2.h>
#include <gui/GLConsumer.h>
#include <gui/IGraphicBufferProducer.h>
#include <system/window.h>
#include <utils/Mutex.h>
#include <utils/RefBase.h>
#include <utils/StrongPointer.h>

#include <veximaging/Export.h>

#include "PxImage.h"
#include "platform/Status.h"
#include "platform/window/SurfaceWaiter.h"

class SurfaceWrapper : public virtual android::RefBase {
  public:
    enum WINDOW_TYPE : int {
        WINDOW_TYPE_INTERNAL = 0,         // own queue and consumer (made by initialize on the render thread)
        WINDOW_TYPE_EXTERNAL = 1,         // the caller's consumer, detached from its context
        WINDOW_TYPE_EXTERNAL_CPU = 2,     // as 1, the window connected as a CPU producer
        WINDOW_TYPE_EXTERNAL_FORMAT = 3,  // as 2 after a camera disconnect, explicit format and size, no listener
        WINDOW_TYPE_OUTPUT = 4,           // a recording window; no consumer
    };
    enum {
        kDefaultHalFormat = 17,       // HAL_PIXEL_FORMAT_YCrCb_420_SP (NV21)
        kFlushFrames = 15,            // catch-up passes added by flushTexImage
        kNoNewFrame = ::kNoNewFrame,  // updateTexImage: no frame newer than the last one
    };

    /// Type 0 of width x height pixels; id numbers the input in logs and traces.
    VEX_EXPORT SurfaceWrapper(int id, int width, int height);
    /// Type 1 or 2 over the caller's consumer and producer; 1 x 1 until the window tells its size.
    VEX_EXPORT SurfaceWrapper(int id, const android::sp<android::GLConsumer>& consumer,
                              const android::sp<android::IGraphicBufferProducer>& producer, WINDOW_TYPE type);
    /// Type 3 with the given HAL format and size.
    VEX_EXPORT SurfaceWrapper(int id, const android::sp<android::GLConsumer>& consumer,
                              const android::sp<android::IGraphicBufferProducer>& producer, int halFormat, int width,
                              int height);
    /// Type 4 over a recording producer (id -1).
    VEX_EXPORT SurfaceWrapper(const android::sp<android::IGraphicBufferProducer>& producer, int width, int height);
    VEX_EXPORT ~SurfaceWrapper() override;

    /// Makes the window (and for type 0 the texture and queue). -6 for an unknown type, -1 when GL or the
    /// window configuration fails, else 0.
    VEX_EXPORT int initialize();
    /// Deletes the texture (on the GL thread), drops the platform objects, wakes a waiting render thread.
    VEX_EXPORT void release();
    /// Connects and configures the window (size, format, usage); -1 on failure. Called by initialize.
    VEX_EXPORT int initANativeWindow();
    /// Render thread, input windows: attaches the consumer to a texture of the current context (made when
    /// there is none). -1 when the texture cannot be made, -6 for type 4, -7 after release, else 0.
    VEX_EXPORT int rebindingTexImage();
    VEX_EXPORT void bindTexImage();
    VEX_EXPORT void unbindTexImage();
    /// Latches the newest frame: 0 (also when the platform latch fails), 256 when no new frame came
    /// (types 1 to 3), -6 for type 4.
    VEX_EXPORT int updateTexImage();
    /// timestamp 0: waits for the first camera frame (or a render request or release), then latches one
    /// frame; otherwise latches one frame. 0, or -6 for type 4.
    VEX_EXPORT int updateTexImage(long long timestamp);
    /// The catch-up frames owed for the time since the last latch; updates the last latch time.
    VEX_EXPORT int checkFrameDelay();
    /// Owes kFlushFrames more catch-up passes. 0.
    VEX_EXPORT int flushTexImage();
    /// Type 4: false once the window's consumer is gone. False for other types.
    VEX_EXPORT bool checkSurfaceWorking();
    /// A packed CPU view of the current frame (the buffer's own memory when rows are not padded; then valid
    /// until the next latch). Null with a log when there is none. Free with PxImage_destroy.
    VEX_EXPORT PxImage* getImageData();
    VEX_EXPORT void getTransformMatrix(float* m);
    VEX_EXPORT int64_t getTimeStamp();
    VEX_EXPORT int getCurrentTransform();
    /// Wakes a render thread in (or about to enter) the waiting updateTexImage.
    VEX_EXPORT void requestRender();
    VEX_EXPORT void setSize(int width, int height);
    VEX_EXPORT void setTimeStamp(long long ns);
    VEX_EXPORT void setCrop(int width, int height);
    VEX_EXPORT int getWidth();
    VEX_EXPORT int getHeight();
    VEX_EXPORT android::sp<ANativeWindow> getANativeWindow();

  private:
    enum : bool { kFedByCaller = false, kWaitsForFrames = true };
    // waitsForFrames: the window has a frame waiter and starts its latch clock now.
    SurfaceWrapper(WINDOW_TYPE type, int id, int width, int height, int halFormat,
                   const android::sp<android::GLConsumer>& consumer,
                   const android::sp<android::IGraphicBufferProducer>& producer, bool waitsForFrames);
    int initialize_l();
    void release_l();
    int latchInternal(const android::sp<android::GLConsumer>& consumer, const android::sp<SurfaceWaiter>& waiter,
                      GLuint texture);
    int latchExternal(const android::sp<android::GLConsumer>& consumer);
    // Caller holds mLock.
    int64_t catchUpFrames();
    bool takeDrainTurn(int frameDelay);
    // Begins the trace section "VX-updateTexImage[<id>]<suffix>" (ended with ATRACE_END).
    void beginTrace(const char* suffix);
    // The consumer, read under the lock.
    android::sp<android::GLConsumer> currentConsumer();

    const WINDOW_TYPE mType;
    int mWidth;
    int mHeight;
    const int mHalFormat;
    GLuint mTexture = 0;
    android::sp<android::GLConsumer> mConsumer;
    android::sp<android::IGraphicBufferProducer> mProducer;
    android::sp<ANativeWindow> mWindow;
    android::sp<SurfaceWaiter> mWaiter;
    bool mInitialized = false;
    /// A CPU producer's connection waits for the wrapper of the same queue that this one replaces.
    bool mConnectOwed = false;
    const int mId;
    int mPendingFrames = 0;   // guarded by mLock
    int mToggle = 0;          // guarded by mLock
    int64_t mLastUpdateTime;  // guarded by mLock
    uint64_t mLastFrameNumber = 0;
    char mTraceName[52];
    android::Mutex mLock;
};
