// Chooses the current filter of a streaming processor (by id, by name, by package specification) and
// hands it parameters. It owns the filter; the render thread's program manager draws it. A replaced
// filter gets its GL release on the caller's thread (queued for the render thread) and is deleted
// only after the program manager has let go of it.
// Thread: any; selections, parameters and the program hand-over are serialised by the selector's lock
// (lock order: selector, then program manager).
#pragma once
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>

#include <android/asset_manager.h>
#include <utils/StrongPointer.h>

#include "egl/EglProgramManager.h"
#include "filter/VexFilter.h"
#include "filter/catalog/VexBuiltInFilterCatalog.h"

class EffectSelector {
  public:
    /// A kind of package specification and the filter it selects.
    struct PackageKind {
        const char* kind;
        int filterId;
    };
    /// A typed byte parameter and the option key under which the filter receives it.
    struct ByteParameter {
        int type;
        const char* key;
    };
    /// What one processor's selection accepts.
    struct Policy {
        bool lookUpTableNames;     // a name containing ".vfl" selects the look-up-table filter
        bool keepLoaded;           // selecting the current filter again (by id or name) keeps it
        const PackageKind* kinds;  // other kinds select the no-effect filter
        size_t kindCount;
        const ByteParameter* bytes;  // other types are refused with -6
        size_t byteCount;
        bool sendMute;  // the sticker filter gets the mute value with each package
        /// Selecting by id always makes a new filter, also for the current type (keepLoaded then
        /// applies to names only).
        bool newFilterById = false;
        /// Set: the package selection logs "<packageLogName> : newFitlerId = <id>" in place of its
        /// plain line.
        const char* packageLogName = nullptr;
        /// Set: every filter comes from here in place of VexFilter::create (a processor whose caller
        /// draws with filters of its own).
        VexFilter* (*makeFilter)(int filterId, void* arg) = nullptr;
    };

    /// Filter ids the selection names.
    enum : int {
        kFilterSticker = 5014,
        kFilterStamp = 5001,
        kFilterMakeup = 5015,
        kFilterWatermarkFirst = 5002,
        kFilterWatermarkLast = 5003,
    };
    /// Typed parameters that carry a bitmap.
    enum : int {
        kBitmapPreview = 2,
        kBitmapCapture = 3,
    };

    explicit EffectSelector(const Policy& policy);
    ~EffectSelector();

    /// Always 0.
    int selectById(int filterId);
    /// name must not be null; catalog may be null. Always 0.
    int selectByName(const char* name, VexBuiltInFilterCatalog* catalog);
    /// spec: "<package>,<item>,<kind>[,...]", not null. registerPackage gets the package name once the
    /// specification was found good, before anything else changes; then the filter of the kind gets
    /// the whole specification as its option of that kind. 0; kErrorInvalidSize (-3) when the
    /// specification cannot be copied; kErrorIncomplete (-7) without package or kind.
    int selectByPackage(const char* spec, const std::function<void(const char* package)>& registerPackage);

    /// The text option "parameter" to the current filter; 0.
    int setText(const char* text);
    /// 0; -2 without a filter; -6 for a type the policy does not take.
    int setBytes(int type, const unsigned char* data, unsigned int size);
    /// 0; -7 for a bitmap type without a watermark filter current. Other types: 0, nothing happens.
    int setBitmap(int type, const unsigned char* pixels, int width, int height);
    /// The sticker sound switch; sent at once to a current sticker filter.
    void setMute(int mute);

    /// Render thread: the program now draws the current filter (and each later one).
    void attachProgram(const android::sp<EglProgramManager>& program);
    /// Render thread, before the program's GL release: the filter's GL objects go to the program.
    void detachProgram();
    /// Deletes the filter (the program must have been detached).
    void clear();
    /// The current filter's type; -1 without one.
    int currentType();
    bool hasFilter();

  private:
    void installLocked(VexFilter* filter);
    VexFilter* makeFilter(int filterId, void* arg) const;

    const Policy mPolicy;
    std::mutex mLock;
    std::unique_ptr<VexFilter> mFilter;
    android::sp<EglProgramManager> mProgram;
    int mMute = 0;
};
