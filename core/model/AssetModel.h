// The model cache of one sticker draw context: every model of the current package is made and loaded
// on its first request and kept until the package changes or the draw context is released. The cache
// holds the only lasting strong pointers to its models; a component keeps its pointer for one draw.
//
// Thread: the render thread of the sticker filter; release() also on the thread that replaces it, where
// the models' GL objects go to the deferred release attached with attachRelease().
#pragma once

#include <map>
#include <string>

#include <utils/RefBase.h>
#include <utils/String8.h>
#include <utils/StrongPointer.h>

#include "egl/DeferredRelease.h"
#include "egl/EglProgramManager.h"
#include "model/IModel.h"

class AssetModel : public virtual android::RefBase {
  public:
    AssetModel();

    /// Does nothing; 0.
    int initialize();
    /// The model of folder dir/name/ of package root, made and loaded on its first request; null when
    /// format names no model kind (nothing is cached; the next request tries again). A request under
    /// another root/dir than the previous one first releases every cached model. A cached model is
    /// returned whatever format and type are asked for now, and whatever its load result.
    android::sp<IModel> getModel(int format, const android::String8& root, const android::String8& dir,
                                 const android::String8& name, IModel::ModelType type);
    /// Releases every cached model and empties the cache.
    void release();
    /// The manager whose deferred release frees the models' GL objects (also those made later).
    void attachRelease(EglProgramManager& manager);

  protected:
    /// Drops the entries without releasing the models; the draw context calls release() first.
    ~AssetModel() override;

  private:
    android::sp<IModel> addModel(int format, const android::String8& root, const android::String8& dir,
                                 const android::String8& name, IModel::ModelType type);

    std::map<std::string, android::sp<IModel>> mModels;  // by root/dir/name/
    android::String8 mPackageDir;                        // root/dir of the latest request
    DeferredRelease mRelease;
};
