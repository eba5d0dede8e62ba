/*
 * Finds a model's texture in a map by file name and, on a miss, decodes the image through
 * AssetHelper, uploads it to a new GL texture and stores that. A name that leads out of the
 * package is refused before the loader sees it. Each failure returns before the map is written.
 */
#include "model/AssetMaterial.h"

#include <cstring>
#include <memory>

#include <PxImage.h>

#include "platform/asset/AssetHelper.h"

using android::sp;
using android::String8;

namespace {

// A file name relative to the package that stays inside it: not empty, not absolute, no ".." component.
bool staysInPackage(const char* file) {
    if (file == nullptr || file[0] == '\0' || file[0] == '/') return false;
    for (const char* part = file;;) {
        const char* end = strchr(part, '/');
        const size_t length = end != nullptr ? static_cast<size_t>(end - part) : strlen(part);
        // Compares whole components, so "a/../b" is refused at its second part, while "a/..b"
        // passes because that part has length 3.
        if (length == 2 && part[0] == '.' && part[1] == '.') return false;
        if (end == nullptr) return true;
        part = end + 1;
    }
}

}  // namespace

AssetMaterial::AssetMaterial(String8 root) : mRootPath(std::move(root)) {}

AssetMaterial::~AssetMaterial() = default;

sp<EglImage> AssetMaterial::getMaterial(const String8& file, EglImage::IMAGE_TYPE type, int wrap, int minFilter) {
    const auto found = mImages.find(file.c_str());
    if (found != mImages.end()) return found->second;
    return addMaterial(file, type, wrap, minFilter);
}

sp<EglImage> AssetMaterial::addMaterial(const String8& file, EglImage::IMAGE_TYPE type, int wrap, int minFilter) {
    if (!staysInPackage(file.c_str())) return nullptr;
    auto image = std::make_unique<PxImage>(kPxFourccRGBA);
    if (!AssetHelper::getInstance()->loadImageFile(mRootPath.c_str(), file.c_str(), *image) || image->data == nullptr)
        return nullptr;
    const int wrapMode = wrap == 0 ? GL_CLAMP_TO_EDGE : wrap;
    const int filter = minFilter == 0 ? GL_LINEAR : minFilter;
    sp<EglImage> texture =
        EglImage::create(type, image->width, image->height, kPxFourccRGBA, wrapMode, wrapMode, filter, GL_LINEAR);
    if (texture == nullptr) return nullptr;
    texture->initialize();
    texture->setImageData(*image, 0);
    // Tests the argument, not the filter derived from it: an explicit GL_LINEAR builds mipmaps
    // too, 0 does not.
    if (minFilter != 0) texture->generateMipmap();
    mImages.emplace(file.c_str(), texture);
    return texture;
}

void AssetMaterial::release() {
    // The hand-over comes before clear(), which drops this cache's references.
    for (auto& entry : mImages) mRelease.releaseImage(entry.second);
    mImages.clear();
}
