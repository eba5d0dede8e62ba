// The built-in filter catalogue: turns the effect names callers use ("<provider package>,<file>" or
// "<provider package>.<file>") into filter type ids, and tells the loaders of external filter libraries
// and look-up-table files where their files live. Built once in one of four flavours and read-only after
// create returns.
// Thread: any; no lock, since nothing is written after construction.
#pragma once

#include <utils/RefBase.h>
#include <utils/StrongPointer.h>

class VexBuiltInFilterCatalog : public virtual android::RefBase {
  protected:
    // Declared first: the two destructors take the first slots of the table.
    ~VexBuiltInFilterCatalog() override {}

  public:
    /// What the name table of a catalogue holds; any other value makes a catalogue without rows.
    enum BuiltInFitlerType : int {
        /// The built-in effect names the processors resolve: "<package>,<file>" -> filter type id.
        BUILT_IN_FILTER_VEXLO = 0,
        /// The same names in the thumbnail form "<package>.<file>".
        BUILT_IN_FILTER_VEXLO_THUMBNAIL = 1,
        /// The external filter libraries preinstalled with the system (ids 1 to 12 only mark rows).
        BUILT_IN_FILTER_3RDPARTY = 2,
        /// The preinstalled look-up-table files, answered by getBuiltInLUTFilterId.
        BUILT_IN_FILTER_LUT_PRELOAD = 3,
    };

    /// A complete catalogue of the flavour; any other value has empty tables. The library remap and the
    /// texture-package map are filled in every flavour.
    static android::sp<VexBuiltInFilterCatalog> create(BuiltInFitlerType flavour);

    /// The id of the name-table row whose name equals name exactly (case-sensitive); -1 for null or no row.
    virtual int getBuiltInFilterId(const char* name) = 0;
    /// The id of the look-up-table row of name after its first ',' (if any) became '.'; 400 for null,
    /// -1 for no row.
    virtual int getBuiltInLUTFilterId(const char* name) = 0;
    /// *path = a new heap string (free it with free()) "/system/lib/" + the installed file name of the
    /// library name; true when name has a remap row, false with "/system/lib/" + name otherwise. A null
    /// name or path gives false and *path (when path is not null) becomes null.
    virtual bool remapping_3rdparty(char** path, const char* name) = 0;
    /// *package = a new heap copy (free it with free()) of the texture package of the library name, true;
    /// false with *package untouched when name has no row, is null, or package is null.
    virtual bool getTexPkgName(char** package, const char* name) = 0;
};
