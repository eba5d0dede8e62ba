// Draws the camera picture with a stamp over it, using one texture for previews and another for
// captures. setOption stores the names and raises a pending flag for each picture; the next draw
// of that kind loads the file, uploads it and clears the flag. mLock guards the names and flags,
// while the placement has a lock of its own in its slot. releaseGL gives the GL objects away and
// raises both flags, so the stored names are enough to restore the pictures.
#define LOG_TAG "VEXIMAGING"
#include "filter/stamp/Stamp.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <GLES2/gl2.h>
#include <log/log.h>

#include "PxImage.h"
#include "egl/EglImage.h"
#include "egl/EglProgramManager.h"
#include "egl/CallerGlState.h"
#include "platform/Status.h"
#include "platform/asset/AssetHelper.h"
#include "platform/text/StringTokenizer.h"

namespace {

// One stamp picture per kind of draw: its bit, the suffix of its asset and its log text.
struct StampKind {
    int bit;
    const char* format;
    const char* loaded;
};
constexpr StampKind kPreviewKind = {Stamp::kMaskPreview, "/%s_01.png", "%s: load preview texture"};
constexpr StampKind kCaptureKind = {Stamp::kMaskCapture, "/%s_02.png", "%s: load capture texture"};

constexpr char kSinglePictureMarker[] = "TypeE";

// For the name "rose" the preview file is "rose/rose_01.png". A package containing the marker
// yields the same file for both kinds, which is then loaded once for each texture.
std::string assetName(const android::String8& package, const android::String8& name, const char* format) {
    std::string file = name.c_str();
    if (std::strstr(package.c_str(), kSinglePictureMarker) != nullptr) return file;
    // The first call measures and the second writes: "/rose_01.png" has 12 characters, so the
    // buffer holds 13 for the terminating zero, which resize drops again.
    const int length = std::snprintf(nullptr, 0, format, name.c_str());
    std::string suffix(static_cast<size_t>(length) + 1, '\0');
    std::snprintf(&suffix[0], suffix.size(), format, name.c_str());
    suffix.resize(static_cast<size_t>(length));
    return file + suffix;
}

// The picture as a texture; null when it cannot be read or uploaded.
android::sp<EglImage> loadStampImage(const android::String8& package, const std::string& file) {
    PxImage picture(kPxFourccRGBA);
    if (!AssetHelper::getInstance()->loadImageFile(package.c_str(), file.c_str(), picture)) return nullptr;
    if (picture.data == nullptr || picture.width < 1 || picture.height < 1) return nullptr;
    android::sp<EglImage> image =
        EglImage::create(EglImage::IMAGE_TYPE_TEXTURE, picture.width, picture.height, kPxFourccRGBA, GL_CLAMP_TO_EDGE,
                         GL_CLAMP_TO_EDGE, GL_LINEAR, GL_LINEAR);
    if (image->initialize() != kOk || image->setImageData(picture, 0) != kOk) {
        image->release();
        return nullptr;
    }
    return image;
}

void releaseImage(android::sp<EglImage>& image) {
    if (image != nullptr) image->release();
    image = nullptr;
}

}  // namespace

Stamp::Stamp() {
    ALOGD("%s", "Stamp");
}

Stamp::~Stamp() {
    ALOGD("%s", "~Stamp");
    mDraw.releaseNow();
    releaseImage(mStampPreviewImage);
    releaseImage(mStampCaptureImage);
}

int Stamp::setOption(const char* key, const char* value) {
    if (key == nullptr || value == nullptr) return 0;
    if (std::strcmp(key, "parameter") == 0) return mPlacement.setFromOption(value);
    if (std::strcmp(key, "stamp") != 0) return 0;
    // Names and flags change under one lock, so loadMaskImage cannot pair a new package with an
    // old stamp name.
    std::lock_guard<std::mutex> lock(mLock);
    android::sp<StringTokenizer> tokens = StringTokenizer::create(value, ",");
    char* token = nullptr;
    // Both names are cleared first, so a value with a package alone leaves an empty stamp name
    // instead of the previous one.
    mPackage = android::String8();
    mFileName = android::String8();
    if (tokens->nextTokenS(&token)) {
        mPackage = android::String8(token);
        // The tokenizer hands out heap strings that the caller frees, once String8 has copied the
        // text.
        std::free(token);
        token = nullptr;
        if (tokens->nextTokenS(&token)) {
            mFileName = android::String8(token);
            std::free(token);
        }
    }
    mPreviewPending = true;
    mCapturePending = true;
    return 1;
}

int Stamp::loadPartialShader(EglProgramManager& manager) {
    return mDraw.load(manager);
}

void Stamp::loadMaskImage(int which) {
    std::lock_guard<std::mutex> lock(mLock);
    for (const StampKind* kind : {&kPreviewKind, &kCaptureKind}) {
        if ((which & kind->bit) == 0) continue;
        android::sp<EglImage>& target = kind->bit == kMaskPreview ? mStampPreviewImage : mStampCaptureImage;
        android::sp<EglImage> loaded = loadStampImage(mPackage, assetName(mPackage, mFileName, kind->format));
        // The old texture goes after its replacement is ready. The flag below is cleared on
        // failure too, so an unreadable file is not tried again at each frame but after the next
        // "stamp" option or releaseGL.
        if (loaded != nullptr) {
            ALOGD(kind->loaded, "loadMaskImage");
            releaseImage(target);
            target = loaded;
        }
        (kind->bit == kMaskPreview ? mPreviewPending : mCapturePending) = false;
    }
}

int Stamp::onDrawFrame(EglProgramManager& manager) {
    const CallerGlState caller;
    if (!mDraw.ready()) return kOk;
    mDraw.drawCamera(manager);
    const bool preview = manager.getDrawType() == EglProgramManager::DRAW_TYPE_PREVIEW;
    if (!preview) ALOGD("%s, capture", "onDrawFrame");
    bool pending;
    {
        // The lock ends with this block because loadMaskImage takes the same non-recursive mutex;
        // holding it across that call would deadlock.
        std::lock_guard<std::mutex> lock(mLock);
        pending = preview ? mPreviewPending : mCapturePending;
    }
    if (pending) loadMaskImage(preview ? kMaskPreview : kMaskCapture);
    const android::sp<EglImage>& image = preview ? mStampPreviewImage : mStampCaptureImage;
    // The camera picture is already drawn here, so a missing stamp costs the overlay and not the
    // frame.
    if (image == nullptr) {
        ALOGE(preview ? "%s: mStampPreviewImage is not ready" : "%s: mStampCaptureImage is not ready", "onDrawFrame");
        return kOk;
    }
    mDraw.drawOverlay(manager, *image, mPlacement.get());
    return kOk;
}

int Stamp::releaseGL(EglProgramManager& manager) {
    mDraw.handTo(manager);
    if (mStampPreviewImage != nullptr) manager.releaseEglImage(mStampPreviewImage);
    if (mStampCaptureImage != nullptr) manager.releaseEglImage(mStampCaptureImage);
    // With the members null, the destructor has nothing left to release a second time.
    mStampPreviewImage = nullptr;
    mStampCaptureImage = nullptr;
    // Both pictures come back with the next load of the programs.
    std::lock_guard<std::mutex> lock(mLock);
    mPreviewPending = true;
    mCapturePending = true;
    return kOk;
}
