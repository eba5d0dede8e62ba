// The interface of every effect: the program manager loads a filter's shaders once after it is set and
// calls its draw every frame on the render thread; options, byte inputs and releaseGL arrive on the
// callers' threads. Owned by a raw pointer (the creator deletes it); the program manager keeps a
// second, non-owning pointer while the filter is set.
// Thread: creation, options, releaseGL and deletion on callers' threads; loadPartialShader and
// onDrawFrame on the render thread, under the manager's lock.
#pragma once
#include <utils/String8.h>

class EglProgramManager;

class VexFilter {
  public:
    /// Key of getValue that answers the filter type.
    static constexpr int kValueFilterType = 0x101;
    /// Answer of setValue: no filter takes integer values.
    static constexpr int kValueNotSupported = -3;

    /// The filter of filterType (see the factory's table), or null when the id makes none. arg is the
    /// look-up-table name for 600 and the library name for 2000 (copied); other ids ignore it.
    static VexFilter* create(int filterType, void* arg);

    virtual ~VexFilter() {}
    /// -3: no filter takes integer values.
    virtual int setValue(int key, int value);
    /// Key 257: getFilterType() unless that is -1; otherwise defaultValue.
    virtual int getValue(int key, int defaultValue);
    /// Opens the library of an external filter; true for every other filter.
    virtual bool openExternalFilterLib();
    virtual int getFilterType() const = 0;
    virtual void release();
    /// Builds the filter's GL objects (releasing directly any left from an earlier load). 0; -1 a shader
    /// failed to compile or there is nothing to load; -5 a GL object failed; -4 an invalid preview
    /// size; another non-zero value a link failure. On failure the manager draws its default shader.
    virtual int loadPartialShader(EglProgramManager& manager) = 0;
    /// Draws the camera texture through the filter into the bound target; 0. Non-zero makes the manager
    /// drop the filter.
    virtual int onDrawFrame(EglProgramManager& manager) = 0;
    /// Hands every GL object to the manager's deferred release and forgets it; 0. Base: -6.
    virtual int releaseGL(EglProgramManager& manager);
    virtual const char* getPkgAndFileName();
    virtual bool isGLPictureSupported() const;
    virtual bool isGLPreviewSupported() const;
    /// Option handlers: 1 when the key was recognised and the value taken, 0 otherwise. The caller keeps
    /// ownership of strings and buffers.
    virtual int setOption(const char* key, int value);
    virtual int setOption(const char* key, float value);
    virtual int setOption(const char* key, const char* value);
    virtual int setOption(const char* key, const unsigned char* data, int size, int extra);
    virtual bool getOptionB(const char* key, bool def) const;
    virtual float getOptionF(const char* key, float def) const;
    virtual int getOptionI(const char* key, int def) const;
    virtual android::String8 getOptionS(const char* key, const android::String8& def) const;
    virtual void vexImagingSetCallback(void (*callback)(const char*, void*), void* user);
};
