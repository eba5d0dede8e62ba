// The EglProgramManager of the engine. Thread: see EglProgramManager.h.
#pragma once
#include <atomic>
#include <mutex>

#include "egl/EglGarbageCollector.h"
#include "egl/EglProgramManager.h"

// Holds the state behind the drawing: sizes, the current filter, the primary program, texture
// units and coordinate tables. Setters store values here, and onDrawFrame turns them into GL
// calls. initialize, release, onDrawFrame and the setters for sizes, geometry types and filter
// take mLock, as does the destructor; the other public methods run without it. A filter is called
// with the lock held and gets this object, so its callbacks can use just the methods that do not
// lock.
class EglProgramManagerImpl : public EglProgramManager {
  public:
    explicit EglProgramManagerImpl(int previewSurfaceType);
    ~EglProgramManagerImpl() override;

    int initialize(int cameraMode, bool texture2DInput) override;
    void release() override;
    int setCameraGeometry(int width, int height, int width2, int height2) override;
    int setPreviewGeometry(int width, int height, DrawType type) override;
    void setRecordingHint(bool hint) override { mRecordingHint = hint; }
    bool getRecordingHint() override { return mRecordingHint; }
    void setFilter(VexFilter* filter) override;
    void setCameraGeometryType(GeometryType type, int camera) override;
    GeometryType getCameraGeometryType(int camera) const override { return mGeometryTypes[camera == 0 ? 0 : 1]; }
    int onDrawFrame() override;
    GLuint getProgramID() const override;
    int getCameraWidth(int camera) const override;
    int getCameraHeight(int camera) const override;
    int getPreviewWidth() const override { return mPreviewWidth; }
    int getPreviewHeight() const override { return mPreviewHeight; }
    DrawType getDrawType() const override { return mDrawType; }
    void setSaveAsFlipped(bool flipped) override { mSaveAsFlipped = flipped; }
    // The wish is reported only in CAMERA_MODE_SINGLE_FRONT; in other modes it is kept but reads
    // as false.
    bool getSaveAsFlipped() const override { return mSaveAsFlipped && mCameraMode == CAMERA_MODE_SINGLE_FRONT; }
    GLuint loadFragmentShader(const char* source, bool raw) override;
    int bindFragmentShader(GLuint shader) override;
    int getNextAvailableTexture() override;
    void resetAvailableTextures() override;
    void setUsePrimaryProgram(bool use) override { mUsePrimaryProgram = use; }
    bool getUsePrimaryProgram() const override { return mUsePrimaryProgram; }
    void setPreviewSurfaceType(int type) override { mPreviewSurfaceType = type; }
    int getPreviewSurfaceType() override { return mPreviewSurfaceType; }
    void setPreviewTransformMatrix(float* matrix) override;
    void getPreviewTransformMatrix(float* out) override;
    int getCameraMode() override { return mCameraMode; }
    // The tens of the mode are the number of cameras: integer division makes 2 of any mode from 20
    // to 29.
    int getNumberOfCameras() const override { return mCameraMode / 10; }
    android::sp<EglProgram> getPrimaryProgram() const override { return mPrimaryProgram; }
    void enableClipping() override { mClipping = true; }
    void disableClipping() override { mClipping = false; }
    void initClippingCoordinate() override;
    int setClippingCoordinate(float ratio, int rotate, int direction, int frame, int recordingWidth,
                              int recordingHeight) override;
    void releaseTexture(GLuint texture) override;
    void releaseEglImage(const android::sp<EglImage>& image) override;
    void releaseEglProgram(const android::sp<EglProgram>& program) override;
    void releaseEglBuffer(const android::sp<EglBuffer>& buffer) override;

  private:
    static constexpr int kGeometryTypes = 4;
    static constexpr int kTableFloats = 8;
    static constexpr int kMatrixFloats = 16;

    int loadEffectShader();          // lock held
    int initShaderIndexer();         // lock held
    const float* cameraTexcoords();  // lock held; the table of camera 0, through its crop
    int dropFailedFilter(int code);  // lock held

    android::sp<EglGarbageCollector> mGarbageCollector;
    android::sp<EglProgram> mPrimaryProgram;
    int mNextTexture = 0;
    int mReservedTexture = 1;  // units up to this one were taken while loading and stay taken
    bool mDrawing = false;     // inside the filter's onDrawFrame
    // Zero until initialize asks GL, so getNextAvailableTexture fails before that.
    int mTextureLimit = 0;
    // Not owned: nothing here deletes it. The caller keeps it alive until another filter replaces
    // it or this object is gone, since both call its releaseGL.
    VexFilter* mFilter = nullptr;
    bool mFilterLoadFailed = false;
    int mPreviewSurfaceType;
    int mCameraMode = CAMERA_MODE_SINGLE;
    float mPreviewTransform[kMatrixFloats];
    int mCameraWidth = 0;
    int mCameraHeight = 0;
    int mCameraWidth2 = 0;
    int mCameraHeight2 = 0;
    GeometryType mGeometryTypes[2] = {GEOMETRY_TYPE_FLIP, GEOMETRY_TYPE_ROTATE_180};
    DrawType mDrawType = DRAW_TYPE_PREVIEW;
    bool mRecordingHint = false;
    int mPreviewWidth = 0;
    int mPreviewHeight = 0;
    bool mTexture2DInput = false;
    std::atomic<bool> mSaveAsFlipped{false};  // set by callers while the render thread draws
    // Asks for the fragment shader to be loaded again; without it loadEffectShader returns at
    // once.
    bool mSwitchPending = false;
    // False after a switch, so the names are registered again for the newly linked program before
    // it draws.
    bool mIndexerReady = false;
    bool mUsePrimaryProgram = true;
    bool mClipping = false;
    float mClipTables[kGeometryTypes][kTableFloats];
    float mCameraTexcoords[kTableFloats] = {};
    // Not recursive: a method that takes it must not be called from a filter callback or from the
    // private methods above, or the thread blocks on itself.
    std::mutex mLock;
};
