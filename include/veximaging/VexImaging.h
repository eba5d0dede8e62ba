// A handle around one filter, for native callers that choose and configure an effect themselves and hand
// it to an OpenGLManager to draw. The handle owns its filter and deletes it with itself.
// Thread: no lock; options reach the filter on the caller's thread while a render thread may draw it, as
// with the processors' effect parameters. Calling order: create, configure, OpenGLManager::setFilter;
// detach it from the manager (setFilter with another handle or null) before deleting the handle.
#pragma once

#include <veximaging/Export.h>

class VexFilter;
class OpenGLManager;

class VEX_EXPORT VexImaging {
  public:
    /// Results besides the filter's own.
    enum Status : int {
        kNoFilter = -3,  // setValue and release of a handle without a filter
    };

    /// A handle owning the filter the factory makes for filterType (arg goes to the factory); null when
    /// the id makes no filter (there is no fallback to the plain effect here).
    static VexImaging* create(int filterType, void* arg);

    /// Takes filter over (null is allowed: every operation then answers as documented); arg is not read.
    VexImaging(VexFilter* filter, void* arg);
    /// Deletes the filter.
    virtual ~VexImaging();

    /// The filter's setValue; -3 without filter.
    int setValue(int key, int value);
    /// The filter's getValue (key 257 answers the filter id); defaultValue without filter.
    int getValue(int key, int defaultValue);
    /// The filter's release, then 0; -3 without filter. Frees no GL objects: the manager that drew the
    /// filter hands them back when the filter is replaced.
    int release();
    /// The filter's package and file name; null without filter.
    const char* getPkgAndFileName() const;
    /// The filter's setOption overloads; 0 without filter. key must not be null.
    int setOption(const char* key, int value);
    int setOption(const char* key, float value);
    int setOption(const char* key, const char* value);

  private:
    friend class OpenGLManager;  // draws the filter without owning it
    VexImaging(const VexImaging&) = delete;
    VexImaging& operator=(const VexImaging&) = delete;

    VexFilter* mFilter;
};
