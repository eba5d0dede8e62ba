// Filter 600: maps every camera colour through a colour table read from a ".vfl" file (a PNG or JPEG of
// 512 x 512 RGBA pixels: 8 x 8 tiles of 64 x 64, tile s = column s mod 8, row s div 8 for blue level s/63;
// red across a tile, green down it), with a strength and an optional vignette.
// Thread: construction, setOption, releaseGL and deletion on callers' threads (setOption on any thread);
// loadPartialShader and onDrawFrame on the render thread.
#pragma once
#include <atomic>
#include <string>

#include <utils/StrongPointer.h>

#include "egl/EglImage.h"
#include "egl/EglProgram.h"
#include "filter/VexFilter.h"
#include "filter/catalog/VexBuiltInFilterCatalog.h"
#include "filter/common/Vignette.h"

class lutEffects : public VexFilter {
  public:
    /// The table's size in pixels; a file of any other size is not used.
    static constexpr int kTableSize = 512;
    /// Folders of preloaded and downloaded tables (fixed device paths).
    static constexpr const char* kPreloadDir = "/system/cameradata/preloadfilters/Vfl/";
    static constexpr const char* kDownloadDir = "/data/DownFilters/";

    /// name: the effect name ("<package>,<table file>"; any string). Null counts as "" (no table).
    lutEffects(int filterType, const void* name);
    /// Releases the program and table still held.
    ~lutEffects() override;

    int getFilterType() const override { return mFilterType; }
    const char* getPkgAndFileName() override { return mPkgAndFileName.c_str(); }
    /// "parameter": "intensity" n sets the strength to n x 0.01, "vignette" n the vignette to n x 0.1; an
    /// absent key or -1 leaves its value; 1. Any other key: 0. Any thread.
    int setOption(const char* key, const char* value) override;
    int setOption(const char* key, int value) override { return VexFilter::setOption(key, value); }
    int setOption(const char* key, float value) override { return VexFilter::setOption(key, value); }
    int setOption(const char* key, const unsigned char* data, int size, int extra) override {
        return VexFilter::setOption(key, data, size, extra);
    }
    /// Builds the program and reads the table. 0; -5 when the program cannot be made; -1 when the shader
    /// does not compile; the link result otherwise. A missing, undecodable or wrongly sized table is
    /// logged and the picture then passes unchanged.
    int loadPartialShader(EglProgramManager& manager) override;
    /// Draws the camera through the table (or unchanged without one); 0.
    int onDrawFrame(EglProgramManager& manager) override;
    /// Hands program and table to the manager; 0.
    int releaseGL(EglProgramManager& manager) override;

    /// The device path of the table file of an effect name: the first ',' becomes '.', and the result is a
    /// file of the preload folder when the catalogue lists it, else of the download folder. "" when the
    /// name cannot be one file of a folder ("/", "." or "..", or empty).
    std::string tablePath() const;
    /// True while a table is loaded (after loadPartialShader).
    bool hasTable() const { return mTable != nullptr; }
    float level() const { return mLevel.load(std::memory_order_relaxed); }
    float vignetteAmount() const { return mVignette.amount(); }

  private:
    /// Reads the table file into mTable; false (and a log line) when there is no usable table.
    bool loadTable();

    android::sp<EglProgram> mLUTProgrm;
    android::sp<EglImage> mTable;
    android::sp<VexBuiltInFilterCatalog> mCatalog;
    std::atomic<float> mLevel{1.0f};
    EdgeVignette mVignette;
    std::string mPkgAndFileName;
    int mFilterType;
};
