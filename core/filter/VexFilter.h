// The interface of every effect: the program manager loads a filter's shaders once after it is set and
// calls its draw every frame on the render thread; options, byte inputs and releaseGL arrive on the
// callers' threads. Owned by a raw pointer (the creator deletes it); the program manager keeps a
// second, non-owning pointer while the filter is set.
// Thread: creation, options, releaseGL and deletion on callers' threads; loadPartialShader and
// onDrawFrame on the render thread, under the manager's lock. The interface is whole in this header, so
// that the program manager needs nothing linked of the filters.
#pragma once
#include <utils/String8.h>

#include "filter/FilterIds.h"
#include "platform/Status.h"

class EglProgramManager;

class VexFilter {
  public:
    /// Key of getValue that answers the filter type.
    static constexpr int kValueFilterType = 0x101;
    /// Answer of setValue: no filter takes integer values.
    static constexpr int kValueNotSupported = kErrorInvalidSize;

    /// The filter of filterType (see the factory's table), or null when the id makes none. arg is the
    /// look-up-table name for 600 and the library name for 2000 (copied); other ids ignore it.
    static VexFilter* create(int filterType, void* arg);

    virtual ~VexFilter() {}
    /// -3: no filter takes integer values.
    virtual int setValue(int, int) { return kValueNotSupported; }
    /// Key 257: getFilterType() unless that is -1; otherwise defaultValue.
    virtual int getValue(int key, int defaultValue) {
        if (key != kValueFilterType) return defaultValue;
        const int type = getFilterType();
        return type == kFilterNone ? defaultValue : type;
    }
    /// Opens the library of an external filter; true for every other filter.
    virtual bool openExternalFilterLib() { return true; }
    virtual int getFilterType() const = 0;
    virtual void release() {}
    /// Builds the filter's GL objects (releasing directly any left from an earlier load). 0; -1 a shader
    /// failed to compile or there is nothing to load; -5 a GL object failed; -4 an invalid preview
    /// size; another non-zero value a link failure. On failure the manager draws its default shader.
    virtual int loadPartialShader(EglProgramManager& manager) = 0;
    /// Draws the camera texture through the filter into the bound target; 0. Non-zero makes the manager
    /// drop the filter.
    virtual int onDrawFrame(EglProgramManager& manager) = 0;
    /// Hands every GL object to the manager's deferred release and forgets it; 0. Base: -6.
    virtual int releaseGL(EglProgramManager&) { return kErrorUnsupported; }
    virtual const char* getPkgAndFileName() { return nullptr; }
    virtual bool isGLPictureSupported() const { return true; }
    virtual bool isGLPreviewSupported() const { return true; }
    /// Option handlers: 1 when the key was recognised and the value taken, 0 otherwise. The caller keeps
    /// ownership of strings and buffers.
    virtual int setOption(const char*, int) { return 0; }
    virtual int setOption(const char*, float) { return 0; }
    virtual int setOption(const char*, const char*) { return 0; }
    virtual int setOption(const char*, const unsigned char*, int, int) { return 0; }
    virtual bool getOptionB(const char*, bool def) const { return def; }
    virtual float getOptionF(const char*, float def) const { return def; }
    virtual int getOptionI(const char*, int def) const { return def; }
    virtual android::String8 getOptionS(const char*, const android::String8& def) const { return def; }
    virtual void vexImagingSetCallback(void (*)(const char*, void*), void*) {}
};
