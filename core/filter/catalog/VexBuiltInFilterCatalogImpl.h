// The only catalogue implementation: two sorted tables searched by bisection and two hash maps.
// Thread: building on the creating thread; the lookups on any thread once built.
#pragma once

#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "filter/catalog/VexBuiltInFilterCatalog.h"

class VexBuiltInFilterCatalogImpl : public VexBuiltInFilterCatalog {
  public:
    /// Adds the rows of the flavour (none for a value outside 0 to 3), then the remap and texture-package
    /// rows.
    explicit VexBuiltInFilterCatalogImpl(int flavour);

    int getBuiltInFilterId(const char* name) override;
    int getBuiltInLUTFilterId(const char* name) override;
    bool remapping_3rdparty(char** path, const char* name) override;
    bool getTexPkgName(char** package, const char* name) override;

    /// The flavour the catalogue was built with.
    int getFlavour() const { return mFlavour; }

    /// Adds a name-table row; false (nothing added) for a null name or a name already present: the first
    /// row of a name wins.
    bool addBuiltInFilter(const char* name, int id);
    /// Adds a look-up-table row, replacing a row of the same name: the last row of a name wins. False
    /// only for a null name.
    bool addBuiltInLUTFilter(const char* name, int id);

  private:
    using Table = std::vector<std::pair<std::string, int>>;

    void initialize_vexlo();
    void initialize_vexlo_thumbnail();
    void initialize_3rdparty();
    void initialize_lut_preload();
    void initializeLibraryMaps();

    Table mNames;     // sorted by name, no duplicates
    Table mLutNames;  // sorted by name, no duplicates
    std::unordered_map<std::string, std::string> mTexturePackages;
    std::unordered_map<std::string, std::string> mLibraryRemap;
    int mFlavour;
};
