// The thumbnail effect of one index: its kind, its program, and what the kind needs beside it (a colour
// table or an external library). The smart-filter values are shared by every thumbnail of the process.
// Thread: as ThumbnailEffect (the caller's GL thread; setOption any thread).
#pragma once
#include <utils/StrongPointer.h>

#include "egl/EglImage.h"
#include "egl/EglProgram.h"
#include "filter/catalog/VexBuiltInFilterCatalog.h"
#include "filter/external/ExternalFilterLibrary.h"
#include "filter/thumbnail/ThumbnailEffect.h"
#include "filter/tone/SmartFilterRecord.h"

class ThumbnailEffectImpl : public ThumbnailEffect {
  public:
    /// What an effect name chose; the words are those the log lines print.
    enum ThumbnailEffectKind : int {
        INTERNAL = 0,           // no effect (pass-through)
        EXTERNAL = 1,           // a library that the external-library catalogue does not list
        EXTERNAL_3RDPARTY = 2,  // a library that the external-library catalogue lists
        BUILTIN = 3,            // a name of the thumbnail catalogue
    };

    /// The filter id of an external library that no catalogue lists.
    static constexpr int kExternalFilterId = 2000;
    /// The built-in id drawn by the smart-filter program.
    static constexpr int kSmartFilterId = 509;
    /// The first texture unit an external library may use (the camera is on unit 0).
    static constexpr int kLibraryTextureUnit = 1;

    ThumbnailEffectImpl();
    ~ThumbnailEffectImpl() override;

    int initialize(const char* name, const char* package) override;
    void release() override;
    int setOption(const unsigned char* record, int size) override;
    void onDrawFrame(int surfaceWidth, int surfaceHeight, float* mvpMatrix, float* vertices, float* texcoords,
                     float* stMatrix) override;

    bool isInitialized() const { return mInitialized; }
    int filterId() const { return mFilterId; }
    ThumbnailEffectKind kind() const { return mKind; }
    bool hasProgram() const { return mProgram != nullptr; }
    /// The values every smart-filter thumbnail draws with now.
    static SmartFilterValues smartFilterValues() { return sSmartFilter.get(); }

  private:
    // Builds mProgram from the thumbnail vertex shader and fragmentShader (a compiled shader; 0 or all
    // bits set means none) and registers the five common names; false on any failure.
    bool buildProgram(GLuint fragmentShader);
    bool buildPassThrough();
    bool buildColourTable();
    bool buildSmartFilter();
    bool openExternal(const char* name, const char* package);
    // Frees the program, the colour table and the library.
    void releaseObjects();
    const char* externalWord() const;

    bool mInitialized = false;
    const android::sp<VexBuiltInFilterCatalog> mThumbnailCatalog;
    const android::sp<VexBuiltInFilterCatalog> mExternalCatalog;
    int mFilterId = 0;
    ThumbnailEffectKind mKind = INTERNAL;
    android::sp<EglProgram> mProgram;
    ExternalFilterLibrary mLibrary;
    android::sp<EglImage> mColourTable;
    float mLevel = 0.0f;
    float mSaturate = 0.0f;
    float mFade = 0.0f;
    float mBw = 0.0f;

    static SmartFilterState sSmartFilter;
};
