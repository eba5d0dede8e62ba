// The texture cache of one 3D model: one GL texture per file name, loaded from the model's package on
// the first request and kept until release(). Each model makes its own, so two models never share a
// texture; a model that names one file twice gets one texture.
//
// Thread: the render thread of the sticker filter; release() also on the thread that replaces it, where
// the textures go to the deferred release handed to the model.
#pragma once

#include <map>
#include <string>

#include <utils/RefBase.h>
#include <utils/String8.h>
#include <utils/StrongPointer.h>

#include "egl/DeferredRelease.h"
#include "egl/EglImage.h"

class AssetMaterial : public virtual android::RefBase {
  public:
    /// An empty cache reading files of package root (empty: only a package registered under the empty
    /// name serves them).
    explicit AssetMaterial(android::String8 root);

    /// The texture of file, made on the first request; null when the file cannot be loaded (nothing is
    /// cached then, so the next request tries again); also null for a name that is empty, absolute or
    /// has a ".." component. The first request fixes type, wrap and filter.
    /// wrap: a GL wrap mode for both axes, 0 = GL_CLAMP_TO_EDGE; minFilter: a GL minification filter,
    /// 0 = GL_LINEAR without mipmaps (a mipmap filter generates the mipmaps after the upload).
    android::sp<EglImage> getMaterial(const android::String8& file, EglImage::IMAGE_TYPE type, int wrap, int minFilter);
    /// Hands every texture, in key order, to the deferred release and empties the cache.
    void release();
    /// Where the textures go when released.
    void attachRelease(const DeferredRelease& release) { mRelease = release; }

  protected:
    /// Drops the entries without freeing their GL objects; the model calls release() first.
    ~AssetMaterial() override;

  private:
    android::sp<EglImage> addMaterial(const android::String8& file, EglImage::IMAGE_TYPE type, int wrap, int minFilter);

    std::map<std::string, android::sp<EglImage>> mImages;  // by file name as the model passed it
    android::String8 mRootPath;
    DeferredRelease mRelease;
};
