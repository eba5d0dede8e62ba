// The per-pipeline draw manager every filter receives: owns the primary program (pass-through vertex
// shader plus the current filter's fragment snippet, or a default fragment shader), holds a non-owning
// pointer to the current filter, the camera and preview geometry, the purpose of the draw, the texture
// units, the texture-coordinate tables and the deferred release of GL objects.
//
// Thread: create anywhere; initialize, onDrawFrame, release and destruction on the GL thread; setFilter,
// the geometry setters and the release* operations on any thread. Operations marked (L) take the
// manager's lock; a filter's loadPartialShader, onDrawFrame and releaseGL run under it and may call
// only the unmarked operations.
//
// Filter ownership: the manager never deletes a filter and keeps only a plain pointer. An owner calls
// setFilter(newFilter) or setFilter(nullptr) before deleting the filter it had set; the manager's
// destructor calls releaseGL only on a filter that is still set, so an owner either clears its filter
// first or outlives the manager.
#pragma once
#include <GLES2/gl2.h>

#include <utils/RefBase.h>
#include <utils/StrongPointer.h>

#include "egl/EglBuffer.h"
#include "egl/EglImage.h"
#include "egl/EglProgram.h"

class VexFilter;

class EglProgramManager : public virtual android::RefBase {
  protected:
    // Declared first: the two destructors take the first slots of the table.
    virtual ~EglProgramManager() {}

  public:
    /// Orientation of a camera texture; each has a table of texture coordinates for the quad
    /// (-1,-1), (1,-1), (-1,1), (1,1). Other values draw with the table of GEOMETRY_TYPE_FLIP.
    enum GeometryType : int {
        GEOMETRY_TYPE_FLIP = 0,
        GEOMETRY_TYPE_NORMAL = 1,
        GEOMETRY_TYPE_ROTATE_180 = 2,
        GEOMETRY_TYPE_MIRROR = 3,
    };

    /// Purpose of the current draw, set by the caller with setPreviewGeometry and read by filters.
    enum DrawType : int {
        DRAW_TYPE_PREVIEW = 0,
        DRAW_TYPE_SNAPSHOT = 1,
        DRAW_TYPE_SNAP_CAPTURE = 2,
        DRAW_TYPE_PICTURE = 3,
        DRAW_TYPE_COPY = 4,
    };

    /// Camera modes: the tens digit is the number of cameras.
    enum CameraMode {
        CAMERA_MODE_SINGLE = 10,
        CAMERA_MODE_SINGLE_FRONT = 11,
        CAMERA_MODE_DUAL = 20,
    };

    /// Texture units: 0 the camera ("texSampler"), 1 the second camera ("texSampler2"); filters get 2 and up.
    enum TextureUnit {
        TEXTURE_UNIT_CAMERA = 0,
        TEXTURE_UNIT_CAMERA2 = 1,
    };

    /// A manager with no GL objects; previewSurfaceType is the processor's output-surface type.
    static android::sp<EglProgramManager> create(int previewSurfaceType);

    /// The quad of every full-screen draw: 4 vertices of 3 floats (a triangle strip, z 0).
    static const float* getQuadVertices();
    /// The texture coordinates of a geometry type: 4 pairs of floats; GEOMETRY_TYPE_FLIP's for other values.
    static const float* getGeometryTable(GeometryType type);

    /// (L) GL set-up: texture units, primary program, and the shader of the filter set so far (or the
    /// default one). texture2DInput: the camera input is a 2D texture and no filter is used. 0, -5 when
    /// the primary program cannot be made, or the result of loading the shader.
    virtual int initialize(int cameraMode, bool texture2DInput) = 0;
    /// (L) Releases and drops the primary program; nothing is drawn through it afterwards.
    virtual void release() = 0;
    /// (L) Camera texture sizes in pixels; width2/height2 below 1 mean the first size. -3 (nothing
    /// stored) when width or height is below 1.
    virtual int setCameraGeometry(int width, int height, int width2, int height2) = 0;
    /// (L) Viewport size of every draw in pixels and the purpose of the draw; -3 (nothing stored) when
    /// width or height is below 1.
    virtual int setPreviewGeometry(int width, int height, DrawType type) = 0;
    virtual void setRecordingHint(bool hint) = 0;
    virtual bool getRecordingHint() = 0;
    /// (L) Replaces the filter (null for none): the previous one gets releaseGL at once, on this thread,
    /// and the new one is loaded at the next onDrawFrame. Ignored in texture-2D mode. Never deletes.
    virtual void setFilter(VexFilter* filter) = 0;
    /// (L) camera 0 sets the first camera's type, any other value the second's.
    virtual void setCameraGeometryType(GeometryType type, int camera) = 0;
    virtual GeometryType getCameraGeometryType(int camera) const = 0;
    /// (L) Frees the GL objects queued for release, loads a newly set filter, then draws the camera
    /// texture (unit 0) through the filter into the bound frame buffer. A filter whose shaders failed to
    /// load is not drawn: the plain camera is shown. A filter whose draw fails is dropped (after its
    /// releaseGL) and its code returned; the plain camera is shown from the next call on. GL thread.
    virtual int onDrawFrame() = 0;
    /// The primary program's GL name; 0 without one.
    virtual GLuint getProgramID() const = 0;
    /// camera 0: the first width; otherwise the second width when at least 1, else the first.
    virtual int getCameraWidth(int camera) const = 0;
    virtual int getCameraHeight(int camera) const = 0;
    virtual int getPreviewWidth() const = 0;
    virtual int getPreviewHeight() const = 0;
    virtual DrawType getDrawType() const = 0;
    virtual void setSaveAsFlipped(bool flipped) = 0;
    /// True only when set and the camera mode is 11 (one front camera).
    virtual bool getSaveAsFlipped() const = 0;
    /// Compiles a fragment shader: raw sources unchanged, otherwise the snippet (defining doEffect(), or
    /// doEffect2() with two cameras) inside the manager's template. 0 for a null source, no primary
    /// program or a compile failure; -5 as GLuint when the text cannot be built.
    virtual GLuint loadFragmentShader(const char* source, bool raw) = 0;
    /// Attaches and links the shader into the primary program; the link result, -1 without a program.
    virtual int bindFragmentShader(GLuint shader) = 0;
    /// The next free texture unit index (2, 3, ... after a reset), or -5 when none is left. Units taken
    /// while loading shaders stay taken; units taken while drawing are handed out again next frame.
    virtual int getNextAvailableTexture() = 0;
    /// Hands all filter units back: the next unit handed out is 2.
    virtual void resetAvailableTextures() = 0;
    /// True when the filter draws through the primary program, false when only with its own programs.
    virtual void setUsePrimaryProgram(bool use) = 0;
    virtual bool getUsePrimaryProgram() const = 0;
    virtual void setPreviewSurfaceType(int type) = 0;
    virtual int getPreviewSurfaceType() = 0;
    /// Copies 16 floats in / out; stored for filters only.
    virtual void setPreviewTransformMatrix(float* matrix) = 0;
    virtual void getPreviewTransformMatrix(float* out) = 0;
    virtual int getCameraMode() = 0;
    /// Camera mode / 10.
    virtual int getNumberOfCameras() const = 0;
    /// Null after release().
    virtual android::sp<EglProgram> getPrimaryProgram() const = 0;
    /// The one-camera draw uses the clip tables while clipping is on.
    virtual void enableClipping() = 0;
    virtual void disableClipping() = 0;
    /// The clip tables become copies of the static tables.
    virtual void initClippingCoordinate() = 0;
    /// Makes the clip tables of types 1 and 3 a centred horizontal band of height
    /// min(1, (previewW x recordingH) / (previewH x recordingW)), so that the recorded frame shows what the
    /// preview shows. Call after setPreviewGeometry. ratio, rotate, direction and frame are only logged.
    /// 0; -3 (tables unchanged) when a preview or recording size is below 1.
    virtual int setClippingCoordinate(float ratio, int rotate, int direction, int frame, int recordingWidth,
                                      int recordingHeight) = 0;
    /// Deferred release, any thread: the objects are freed on the GL thread at the start of the next
    /// onDrawFrame (or when the manager is destroyed). Texture 0 and null objects are ignored.
    virtual void releaseTexture(GLuint texture) = 0;
    virtual void releaseEglImage(const android::sp<EglImage>& image) = 0;
    virtual void releaseEglProgram(const android::sp<EglProgram>& program) = 0;
    virtual void releaseEglBuffer(const android::sp<EglBuffer>& buffer) = 0;

    /// For filters that draw with programs of their own: binds the program, activates unit 0 and sets
    /// "texSampler" to 0. Call inside the filter's onDrawFrame, before its uniforms.
    static void beginDraw(const android::sp<EglProgram>& program);
    /// Binds "a_position" to the quad and "a_texcoord" to the table of camera 0's geometry type, draws
    /// the triangle strip and unbinds both attributes.
    static void endDraw(const android::sp<EglProgram>& program, EglProgramManager& manager);
};
