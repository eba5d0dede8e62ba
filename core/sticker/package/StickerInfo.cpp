/*
 * Holds the description of a loaded sticker package and hands it out as snapshots that are not
 * changed after publishing. Writers build a complete new Package and swap it in with publish();
 * readers take a shared pointer through getPackage() and can go on using it after a swap. The
 * parse methods turn package words into enum values through tables, each with a fallback.
 */
#include "sticker/package/StickerInfo.h"

#include <cstring>

#include "sticker/package/StickerWords.h"

namespace {

constexpr int kDivisorFilterId = 5014;  // the sticker filter of the live processors counts at 12 per second
constexpr float kDivisor5014 = 12.0f;
constexpr float kDivisorOther = 24.0f;

// Compares exactly, including case, and the first matching row wins. A null or unknown word gives
// the fallback, so callers cannot tell it from a word that really means that value.
template <typename E, size_t Count>
E lookUp(const sticker::WordRow<E> (&table)[Count], const char* word, E fallback) {
    if (!word) return fallback;
    for (const auto& row : table) {
        if (strcmp(row.word, word) == 0) return row.value;
    }
    return fallback;
}

}  // namespace

// An initial package is set here so that getPackage() has an object to give before anything is
// published; the getters dereference it without a null check.
StickerInfo::StickerInfo(int filterId)
    : mFrameRateDivisor(filterId == kDivisorFilterId ? kDivisor5014 : kDivisorOther) {
    auto fresh = std::make_shared<Package>();
    fresh->effect = noEffect();
    mPackage = std::move(fresh);
}

StickerInfo::~StickerInfo() = default;

EffectTableParms StickerInfo::noEffect() {
    EffectTableParms e;
    // The zero fill also sets points[0] of each curve to (0, 0), so only the end point (255, 255)
    // is written below. It requires EffectTableParms to stay a plain struct.
    memset(&e, 0, sizeof(e));
    for (EffectTableCurve* c : {&e.master, &e.red, &e.green, &e.blue}) {
        c->count = 2;
        c->points[1].x = 255;
        c->points[1].y = 255;
    }
    e.filterId = 400;
    return e;
}

bool StickerInfo::isSafeName(const std::string& name) {
    if (name.empty() || name[0] == '/') return false;
    size_t start = 0;
    // Runs one step past the last character so that the final segment is checked as well: "a/.."
    // is refused at i = 4 with start = 2. Only a segment of exactly two dots counts, so "a/..b"
    // passes.
    for (size_t i = 0; i <= name.size(); ++i) {
        // The unsigned cast keeps bytes from 0x80 up, as in UTF-8 names, from turning negative and
        // being refused as control characters.
        if (i < name.size() && static_cast<unsigned char>(name[i]) < 0x20) return false;
        if (i == name.size() || name[i] == '/') {
            if (i - start == 2 && name[start] == '.' && name[start + 1] == '.') return false;
            start = i + 1;
        }
    }
    return true;
}

void StickerInfo::publish(std::shared_ptr<const Package> package) {
    std::lock_guard<std::mutex> lock(mLock);
    mPackage.swap(package);
    // The previous package is freed here, after the lock, when nobody else holds it.
}

void StickerInfo::release() {
    // Held from the copy to the publish. mLoadLock is taken before mLock, which getPackage() and
    // publish() take inside; keep that order to avoid a deadlock.
    std::lock_guard<std::mutex> load(mLoadLock);
    // Works on a copy, since readers may still hold the current package. Names, camera, sound and
    // effect survive; only the four lists are emptied.
    auto emptied = std::make_shared<Package>(*getPackage());
    emptied->transforms.clear();
    emptied->components.clear();
    emptied->sequences.clear();
    emptied->overlayFrames.clear();
    publish(std::move(emptied));
}

std::shared_ptr<const StickerInfo::Package> StickerInfo::getPackage() const {
    std::lock_guard<std::mutex> lock(mLock);
    return mPackage;
}

const char* StickerInfo::getPackageName() const {
    return getPackage()->packageName.c_str();
}

const char* StickerInfo::getName() const {
    return getPackage()->name.c_str();
}

// Each getter takes its own snapshot, so two calls may read different packages. Use one
// getPackage() result where values must belong together.
void StickerInfo::getEffect(EffectTableParms& out) const {
    out = getPackage()->effect;
}

StickerInfo::StickerType StickerInfo::getStickerType() const {
    return getPackage()->stickerType;
}

StickerInfo::SceneType StickerInfo::getSupportedSound() const {
    return getPackage()->sound;
}

void StickerInfo::getCamera(Camera& out) const {
    out = getPackage()->camera;
}

void StickerInfo::getTransformInfo(TransformList& out) const {
    out = getPackage()->transforms;
}

void StickerInfo::getComponentInfo(ComponentList& out) const {
    out = getPackage()->components;
}

void StickerInfo::getSequenceInfo(SequenceList& out) const {
    out = getPackage()->sequences;
}

void StickerInfo::getOverlayFrameInfo(OverlayFrameList& out) const {
    out = getPackage()->overlayFrames;
}

StickerInfo::Category StickerInfo::parseCategory(const char* word) const {
    return lookUp(sticker::kCategoryWords, word, CATEGORY_FACE);
}

StickerInfo::SceneType StickerInfo::parseSceneType(const char* word) const {
    return lookUp(sticker::kSceneWords, word, SCENE_DEFAULT);
}

StickerInfo::TriggerType StickerInfo::parseTriggerType(const char* word) const {
    return lookUp(sticker::kTriggerWords, word, TRIGGER_ANIMATION);
}

StickerInfo::Layer StickerInfo::parseLayer(const char* word) const {
    return lookUp(sticker::kLayerWords, word, LAYER_TOP);
}

// An unknown word does not give adaptive_face, so SequenceGroup then hides its components when the
// face is gone.
StickerInfo::CameraType StickerInfo::parseCameraType(const char* word) const {
    return lookUp(sticker::kCameraWords, word, CAMERA_ENABLE);
}

StickerInfo::LightType StickerInfo::parseLightType(const char* word) const {
    return lookUp(sticker::kLightWords, word, LIGHT_DIRECTIONAL);
}

StickerInfo::FrameType StickerInfo::parseFrameType(const char* word) const {
    return lookUp(sticker::kFrameWords, word, FRAME_PLANE);
}
