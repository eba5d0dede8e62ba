// What the closed correction library of filter 448 ("libHalocast.camera.vexlo.so") exports: a factory
// and a destroyer of one correction object, whose virtual functions the filter calls in the order below
// (the order of the table is fixed). Thread: the filter's threads, as each function says.
#pragma once
#include <veximaging/Export.h>

class VexFilterInterfaceImpl;

class VEX_EXPORT HalocastCorrection {
  public:
    virtual ~HalocastCorrection() {}
    /// GLSL declarations spliced after the camera sampler; NUL-terminated, valid while the object lives.
    virtual const char* getShaderDeclaration() = 0;
    /// GLSL statements spliced after the camera colour is read into "new_color".
    virtual const char* getShaderBody() = 0;
    /// Render thread, after the program is linked; the callback object is valid during the call only.
    virtual int initialize(VexFilterInterfaceImpl* callbacks) = 0;
    /// Render thread, every frame with the program bound. textureUnit is free for the library; notPreview
    /// is 1 unless the draw is the preview; saveAsFlipped is the manager's flag.
    virtual int draw(VexFilterInterfaceImpl* callbacks, int textureUnit, int previewWidth, int previewHeight,
                     int notPreview, int saveAsFlipped) = 0;
    /// Caller's thread: every option of the filter, unchanged, before the filter reads it.
    virtual int setOption(const char* key, const char* value) = 0;
    /// Caller's thread, from releaseGL: report every GL texture made through releaseTexture.
    virtual int release(VexFilterInterfaceImpl* callbacks) = 0;
};

/// Entry points of the library, looked up by name.
extern "C" {
typedef HalocastCorrection* (*HalocastCreateFunction)();
typedef void (*HalocastDestroyFunction)(HalocastCorrection* correction);
}
