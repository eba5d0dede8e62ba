// The reader of "sticker.json" and "arbeauty.json" (StickerInfo::initialize). Its log lines carry no tag.
#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>
#include <exception>
#include <stdexcept>

#include <log/log.h>

#include "platform/Status.h"
#include "platform/asset/AssetHelper.h"
#include "sticker/package/StickerInfo.h"

namespace {

using picojson::array;
using picojson::object;
using picojson::value;

// Turns one parsed JSON document into a new Package and publishes it. The document is obtained
// first; then, under the load lock, the current package is copied, its lists are emptied and the
// sections are read in a fixed order. A wrong leaf value falls back to a default, while a
// container of the wrong type throws and ends the walk, so that order decides what a partial
// package holds. A Load record carries the start-delay alternation and the 3D and morphing flags
// between the steps, and the sticker type is computed from these flags once components and
// sequences are read.
constexpr int kMinExtraPlayTime = 500;     // a hold shorter than this is lengthened to it
constexpr int kLightArrayVersion = 20003;  // components from this version on list their lights
constexpr int kNoEffectTableId = 400;
constexpr int kEffectTableId = 500;
constexpr int kTypeError = -1;  // a container of the wrong JSON type

bool isNumber(const value& v) {
    return v.is<int64_t>() || v.is<double>();
}

// A JSON number as an int: truncated toward zero, saturated at the ends of the int range.
int toInt(const value& v) {
    // The integer form is tested first because picojson also answers is<double>() with true for an
    // integer. Clamping comes before the narrowing, so 3000000000 gives 2147483647 instead of a
    // wrapped value.
    if (v.is<int64_t>()) {
        return static_cast<int>(std::clamp<int64_t>(v.get<int64_t>(), INT_MIN, INT_MAX));
    }
    const double d = v.get<double>();
    // The ends are tested before the cast because converting a double outside the int range is
    // undefined. Inside it, 2.9 gives 2 and -2.9 gives -2.
    if (d >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (d <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(std::trunc(d));
}

// A JSON number as the nearest float; beyond the float range it saturates at the largest finite float.
float toFloat(const value& v) {
    const double d = v.is<int64_t>() ? static_cast<double>(v.get<int64_t>()) : v.get<double>();
    return static_cast<float>(std::clamp(d, -static_cast<double>(FLT_MAX), static_cast<double>(FLT_MAX)));
}

// The pointer leads into obj and lives only as long as the document does. Null means that the key
// is missing; an explicit JSON null is found and comes back as a value.
const value* find(const object& obj, const char* key) {
    const auto it = obj.find(key);
    return it == obj.end() ? nullptr : &it->second;
}

// Never throws: a quoted number such as "5" counts as no number and gives the fallback, just like
// a missing key.
int readInt(const object& obj, const char* key, int fallback) {
    const value* v = find(obj, key);
    return v && isNumber(*v) ? toInt(*v) : fallback;
}

float readFloat(const object& obj, const char* key, float fallback) {
    const value* v = find(obj, key);
    return v && isNumber(*v) ? toFloat(*v) : fallback;
}

// Only the JSON literal true counts; 1 and "true" read as false.
bool readBool(const object& obj, const char* key) {
    const value* v = find(obj, key);
    return v && v->is<bool>() && v->get<bool>();
}

// The word of key; fallback when the key is missing or not a string.
std::string readWord(const object& obj, const char* key, const char* fallback) {
    const value* v = find(obj, key);
    return v && v->is<std::string>() ? v->get<std::string>() : std::string(fallback);
}

// The container under key, or null when the key is missing; a value of another type throws the JSON
// library's type error.
const object* findObject(const object& obj, const char* key) {
    const value* v = find(obj, key);
    return v ? &v->get<object>() : nullptr;
}

// An explicit JSON null is a value of another type too, so "scene": null ends the load with a type
// error where a missing key is simply skipped.
const array* findArray(const object& obj, const char* key) {
    const value* v = find(obj, key);
    return v ? &v->get<array>() : nullptr;
}

// The leading numbers of values go into the first count fields; fields past the numbers keep their values.
template <typename T>
void fill(const std::vector<T>& values, T* fields, size_t count) {
    // The smaller of the two sizes bounds the copy, so neither side is overrun. One number 2.0 for
    // a size of {1.0, 1.0} leaves {2.0, 1.0}.
    std::copy_n(values.begin(), std::min(values.size(), count), fields);
}

// Unpacks a flat list of pairs: 0, 0, 128, 140 becomes the points (0, 0) and (128, 140) with count
// 2. An empty list gives count 0. Points past count are not written here, so the caller has to
// zero the record first.
void readCurve(const std::vector<int>& ints, EffectTableCurve& curve) {
    // Points past the record's room are dropped; an odd last number is ignored.
    curve.count = static_cast<int32_t>(std::min<size_t>(ints.size() / 2, EffectTableCurve::kMaxPoints));
    for (size_t i = 0; i < static_cast<size_t>(curve.count); ++i) {
        curve.points[i].x = ints[2 * i];
        curve.points[i].y = ints[2 * i + 1];
    }
}

bool is3DCategory(StickerInfo::Category c) {
    return c == StickerInfo::CATEGORY_3D_MODEL || c == StickerInfo::CATEGORY_3D_AVATAR ||
           c == StickerInfo::CATEGORY_3D_CHARACTER;
}

}  // namespace

// Clears out first, so one vector can serve several keys in turn. A missing key or a value that is
// no array leaves it empty without an error. Reading stops at the first element that is no number
// instead of skipping it, so later numbers never slide into the wrong place: 1, 2, "x", 4 gives 1,
// 2.
void StickerInfo::parseIntArrayProperty(const picojson::object& obj, std::vector<int>& out, const std::string& key) {
    out.clear();
    const value* v = find(obj, key.c_str());
    if (!v || !v->is<array>()) return;
    for (const value& e : v->get<array>()) {
        if (!isNumber(e)) break;
        out.push_back(toInt(e));
    }
}

// Same rules as for the ints. Together with fill this keeps defaults for whatever was not read: an
// "offset" of 0.5, "x" sets the first field and leaves the second at 0.
void StickerInfo::parseFloatArrayProperty(const picojson::object& obj, std::vector<float>& out,
                                          const std::string& key) {
    out.clear();
    const value* v = find(obj, key.c_str());
    if (!v || !v->is<array>()) return;
    for (const value& e : v->get<array>()) {
        if (!isNumber(e)) break;
        out.push_back(toFloat(e));
    }
}

namespace {

// Every picture of a package lies below its "name"; a name that is not the folder of its description
// loads but shows nothing of the folder's pictures.
void warnOfAnotherFolder(const char* name, const char* jsonPath) {
    const char* slash = std::strrchr(jsonPath, '/');
    if (slash == nullptr) return;
    // All that precedes the last slash is compared, not just the last folder: "a/cat/sticker.json"
    // gives "a/cat", so the name "cat" is warned about.
    const std::string folder(jsonPath, static_cast<size_t>(slash - jsonPath));
    if (folder == name) return;
    ALOGW(
        "StickerInfo: the package name \"%s\" is not the folder \"%s\" of its description; its pictures are "
        "read below \"%s\"",
        name, folder.c_str(), name);
}

}  // namespace

int StickerInfo::initialize(const char* packageName, const char* jsonPath) {
    ALOGD("stickerInfo initialize packageName : %s, jsonFileName : %s", packageName ? packageName : "(null)",
          jsonPath ? jsonPath : "(null)");
    value document;
    // The null tests come first, so loadJSONFile is never called with a null argument. The
    // document is read before mLoadLock is taken; a failure therefore leaves the current package
    // alone, and a slow file does not hold up another load.
    if (!packageName || !jsonPath || !AssetHelper::getInstance()->loadJSONFile(packageName, jsonPath, document)) {
        // A package that does not load shows nothing: worth a warning, not only a debug line.
        ALOGW("StickerInfo Failed : loadJSONFile");
        return kErrorFileLoad;
    }

    // Held from the copy of the current package to the publish. Without it two loads could start
    // from the same old members and the later publish would drop what the earlier one had set.
    std::lock_guard<std::mutex> oneLoad(mLoadLock);
    // The new package starts from the old members with empty lists; what the file gives replaces them.
    auto next = std::make_shared<Package>(*getPackage());
    next->transforms.clear();
    next->components.clear();
    next->sequences.clear();
    next->overlayFrames.clear();
    // Set before the walk, so a package cut short by a type error still carries the name of the
    // package it came from.
    next->packageName = packageName;
    // Load refers to the package inside next, so next may be moved away only after the walk has
    // ended.
    Load load{*next};
    int result = kOk;
    std::string error;
    // Each list loop appends an element only after reading it completely, and effect and camera
    // are assigned whole at their end. An error therefore drops the element being read but never
    // leaves half of one in the package.
    try {
        readDocument(document, load);
    } catch (const std::exception& e) {
        // Copied because the exception and its text end with the catch block, while the log line
        // follows the publish.
        error = e.what();
        result = kTypeError;
    }
    // Has to come before the publish, which moves next away.
    warnOfAnotherFolder(next->name.c_str(), jsonPath);
    // A partial package is published too: the filters go on with what was read.
    publish(std::move(next));
    if (result != kOk) ALOGE("%s: %s", "initialize", error.c_str());
    return result;
}

void StickerInfo::readDocument(const picojson::value& document, Load& load) const {
    // A root that is no object throws here, when only the package name has been set and the lists
    // emptied.
    const object& root = document.get<object>();
    Package& p = load.package;

    const value* name = find(root, "name");
    // The name becomes a folder in asset paths, so one such as "../other" is refused and replaced
    // by "none", as is a missing name. The name of the previous package is not kept.
    p.name = name && name->is<std::string>() && isSafeName(name->get<std::string>())
                 ? android::String8(name->get<std::string>().c_str())
                 : android::String8("none");

    const value* sound = find(root, "sound");
    // Only a missing or non-string sound gives SCENE_NONE; an unknown word goes through
    // parseSceneType and gets that parser's default.
    p.sound = sound && sound->is<std::string>() ? parseSceneType(sound->get<std::string>().c_str()) : SCENE_NONE;

    readEffect(root, p.effect);
    readTransforms(root, p.transforms);
    readCamera(root, p.camera);
    // May raise load.morphing, which the sticker type below depends on.
    readComponents(root, load);

    const array* sequences = findArray(root, "sequenceList");
    if (sequences) {
        for (const value& item : *sequences) {
            const object& obj = item.get<object>();
            Sequence s;
            s.order = readInt(obj, "order", 0);
            readScenes(obj, CATEGORY_FACE, s.scene, &load.has3D);
            p.sequences.push_back(std::move(s));
        }
    }
    // Reached only after all sequences were read; a type error before this line leaves the old
    // sticker type. A 3D component that stands in "componentList" but in no scene of a sequence
    // still gives STICKER_PLAIN, even with a morphing trigger.
    p.stickerType = !sequences || !load.has3D ? STICKER_PLAIN : load.morphing ? STICKER_3D_MORPHING : STICKER_3D;

    if (const array* frames = findArray(root, "overlayFrameList")) {
        for (const value& item : *frames) {
            const object& obj = item.get<object>();
            OverlayFrame f;
            f.layer = parseLayer(readWord(obj, "layer", "top").c_str());
            // The null pointer keeps 3D components of overlay frames out of the sticker type,
            // which is already settled here.
            readScenes(obj, CATEGORY_OVERLAY_FRAME, f.scene, nullptr);
            p.overlayFrames.push_back(std::move(f));
        }
    }
}

void StickerInfo::readEffect(const picojson::object& root, EffectTableParms& effect) const {
    const object* obj = findObject(root, "effect");
    if (!obj) {
        // A package without "effect" resets the record, so the look of the previous package does
        // not carry over.
        effect = noEffect();
        return;
    }
    EffectTableParms e;
    // Zeroes the fields that no line below sets and the curve points past each count. This is
    // valid only while EffectTableParms stays trivially copyable.
    memset(&e, 0, sizeof(e));
    std::vector<int> ints;
    const std::pair<const char*, EffectTableCurve*> curves[] = {
        {"curve_a", &e.master}, {"curve_r", &e.red}, {"curve_g", &e.green}, {"curve_b", &e.blue}};
    for (const auto& [key, curve] : curves) {
        // A missing curve yields an empty list and so count 0, unlike noEffect(), whose curves
        // have two points.
        parseIntArrayProperty(*obj, ints, key);
        readCurve(ints, *curve);
    }
    e.filterId = kEffectTableId;
    // The file's values are scaled down here: a contrast of 10 becomes 0.5, and a fade of 10
    // becomes 0.25 because its divisor is 40.
    e.contrast = readFloat(*obj, "contrast", 0.0f) / 20.0f;
    const float saturate = readFloat(*obj, "saturate", 0.0f);
    // The sign is turned round: 10 becomes -0.5. Zero is handled apart because 0 / -20 would give
    // negative zero.
    e.saturate = saturate == 0.0f ? 0.0f : saturate / -20.0f;
    e.exposure = readFloat(*obj, "exposure", 0.0f) / 20.0f;
    e.fade = readFloat(*obj, "fade", 0.0f) / 40.0f;
    e.level = 1.0f;
    e.bw = readFloat(*obj, "black_white", 0.0f);
    effect = e;
    static_assert(kNoEffectTableId == 400, "the no-effect record of noEffect()");
}

void StickerInfo::readTransforms(const picojson::object& root, TransformList& out) const {
    const array* items = findArray(root, "transformList");
    if (!items) return;
    for (const value& item : *items) {
        const object& obj = item.get<object>();
        // A fresh record for each item, whose own initial values serve as fallbacks, so the
        // defaults are written only in the struct and nothing leaks from one item to the next.
        Transform t;
        // Out-of-range values are pulled to the nearest limit, not rejected: position 200 becomes
        // 114, and below range -3 becomes 0 and intensity 9 becomes 5.
        t.position = std::clamp(readInt(obj, "position", t.position), 0, kMaxTransformPosition);
        t.ratio = readFloat(obj, "ratio", t.ratio);
        t.range = std::clamp(readInt(obj, "range", t.range), 0, kMaxTransformRange);
        t.intensity =
            std::clamp(readInt(obj, "intensity", t.intensity), -kMaxTransformIntensity, kMaxTransformIntensity);
        t.x_direction = readFloat(obj, "x_direction", t.x_direction);
        t.y_direction = readFloat(obj, "y_direction", t.y_direction);
        out.push_back(t);
    }
}

void StickerInfo::readCamera(const picojson::object& root, Camera& camera) const {
    const object* obj = findObject(root, "camera");
    if (!obj) {
        camera = Camera();
        return;
    }
    Camera c = camera;  // enable keeps the face_size and face_roll it had
    // Read before face_num, whose fallback depends on it: 1 for adaptive_face, 3 for the other
    // types.
    c.type = parseCameraType(readWord(*obj, "type", "enable").c_str());
    c.face_num = readInt(*obj, "face_num", c.type == CAMERA_ADAPTIVE_FACE ? 1 : 3);
    std::vector<float> values;
    // Resets the limit first, so nothing of the previous package survives. The presence of the key
    // alone sets the flag: a "face_size" of one number 0.2 gives the values 0.2 and 0, and a value
    // that is no array gives two zeros.
    const auto readLimit = [&](const char* key, Camera::Limit& limit) {
        limit = Camera::Limit();
        if (!find(*obj, key)) return;
        limit.set = true;
        parseFloatArrayProperty(*obj, values, key);
        fill(values, limit.value, 2);
    };
    // Takes a single number, not an array. A key with some other value still sets the flag, with
    // value 0.
    const auto readClipping = [&]() {
        c.face_clipping = Camera::Clipping();
        const value* v = find(*obj, "face_clipping");
        if (!v) return;
        c.face_clipping.set = true;
        c.face_clipping.value = isNumber(*v) ? toFloat(*v) : 0.0f;
    };
    // The type decides which keys count. CAMERA_DISABLE ignores all three and resets them,
    // CAMERA_ADAPTIVE_FACE reads all three, and the default case reads only the clipping, ignoring
    // any "face_size" or "face_roll" in the file.
    switch (c.type) {
        case CAMERA_DISABLE:
            c.face_size = Camera::Limit();
            c.face_roll = Camera::Limit();
            c.face_clipping = Camera::Clipping();
            break;
        case CAMERA_ADAPTIVE_FACE:
            readLimit("face_size", c.face_size);
            readLimit("face_roll", c.face_roll);
            readClipping();
            break;
        default:
            readClipping();
            break;
    }
    camera = c;
}

void StickerInfo::readComponents(const picojson::object& root, Load& load) const {
    const array* items = findArray(root, "componentList");
    if (!items) return;
    for (const value& item : *items) {
        Component c;
        readComponent(item.get<object>(), load, c);
        load.package.components.push_back(std::move(c));
    }
}

void StickerInfo::readComponent(const picojson::object& obj, Load& load, Component& c) const {
    std::vector<float> values;
    c.category = parseCategory(readWord(obj, "category", "face").c_str());
    c.version = readInt(obj, "version", c.version);
    c.index = readInt(obj, "index", c.index);
    parseFloatArrayProperty(obj, values, "size");
    fill(values, c.size, 2);
    parseFloatArrayProperty(obj, values, "offset");
    fill(values, c.offset, 2);
    parseFloatArrayProperty(obj, values, "face_bound");
    fill(values, c.face_bound, 2);
    c.intro_frames = readInt(obj, "intro_frames", c.intro_frames);
    c.total_frames = readInt(obj, "total_frames", c.total_frames);
    // Alternates the delay so that neighbouring animated components do not start on the same draw:
    // the first gets 1, the second 0, the third 1. Components with fewer than two frames keep 0
    // and do not advance the counter, which starts anew with each load.
    if (c.total_frames >= 2) {
        load.startDelayCounter = (load.startDelayCounter + 1) % 2;
        c.start_delay = load.startDelayCounter;
    }
    // With a divisor of 24, 12 fps gives 0.5, one new frame every second draw; with a divisor of
    // 12 it gives 1.
    c.frame_step = readFloat(obj, "fps", 12.0f) / mFrameRateDivisor;
    // The version selects one of two light formats, and the key of the other format is ignored.
    // The older one sets only the position of slot 0; intensities and kinds keep their defaults.
    if (c.version < kLightArrayVersion) {
        parseFloatArrayProperty(obj, values, "light_position");
        fill(values, c.light_position[0], 3);
    } else if (const array* lights = findArray(obj, "light")) {
        readLights(*lights, c);
    }
    c.frame_type = parseFrameType(readWord(obj, "frame_type", "").c_str());
    c.clip_type = readInt(obj, "clip_type", c.clip_type);
    parseFloatArrayProperty(obj, values, "clip_factor");
    fill(values, c.clip_factor, 4);
    if (const array* triggers = findArray(obj, "trigger")) {
        for (const value& t : *triggers) {
            const object& trigger = t.get<object>();
            const SceneType scene = parseSceneType(readWord(trigger, "scene", "").c_str());
            const TriggerType type = parseTriggerType(readWord(trigger, "type", "").c_str());
            // A later trigger for the same scene replaces the earlier one, which keeps one entry
            // per scene.
            c.triggers[scene] = type;
            if (type == TRIGGER_MORPHING) load.morphing = true;
        }
    }
}

void StickerInfo::readLights(const picojson::array& lights, Component& c) const {
    std::vector<float> values;
    // Counts only the lights that take a slot. The two IBL kinds have fields of their own, so
    // directional, ibl_specular, point fills slots 0 and 1.
    int slot = 0;
    for (const value& item : lights) {
        const object& light = item.get<object>();
        const LightType type = parseLightType(readWord(light, "type", "").c_str());
        // A listed light without an intensity gets 1, whereas slots 1 and 2 stay at 0 when no
        // light fills them.
        const float intensity = readFloat(light, "intensity", 1.0f);
        switch (type) {
            case LIGHT_IBL_IRRADIANCE:
                c.irradiance_intensity = intensity;
                c.customized_irradiance = readBool(light, "customized_ibl_data");
                break;
            case LIGHT_IBL_SPECULAR:
                c.specular_intensity = intensity;
                c.customized_specular = readBool(light, "customized_ibl_data");
                break;
            // When the slots are full, the break leaves only the switch, so an IBL light further
            // down the list is still read. A light without a position keeps that of its slot: (0,
            // 0, 500) for slot 0, the origin for the others.
            default:
                // Lights past the record's slots are dropped.
                if (slot >= kLightSlots) break;
                parseFloatArrayProperty(light, values, "position");
                fill(values, c.light_position[slot], 3);
                c.light_intensity[slot] = intensity;
                c.light_type[slot] = type;
                ++slot;
                break;
        }
    }
}

void StickerInfo::readScenes(const picojson::object& item, Category defaultCategory, std::vector<Scene>& out,
                             bool* has3D) const {
    const array* scenes = findArray(item, "scene");
    if (!scenes) return;
    // Used only when "category" is missing or no string. An unknown word still becomes
    // CATEGORY_FACE, in overlay frames too.
    const char* defaultWord = defaultCategory == CATEGORY_OVERLAY_FRAME ? "overlay_frame" : "face";
    for (const value& v : *scenes) {
        const object& obj = v.get<object>();
        Scene s;
        s.type = parseSceneType(readWord(obj, "type", "").c_str());
        const int extra = readInt(obj, "extra_play_time", 0);
        // Zero and negative times mean no hold; 1 to 499 become 500, and 800 stays 800.
        s.extra_play_time = extra < 1 ? 0 : std::max(extra, kMinExtraPlayTime);
        if (const array* components = findArray(obj, "component")) {
            for (const value& cv : *components) {
                const object& co = cv.get<object>();
                SceneComponent sc;
                sc.category = parseCategory(readWord(co, "category", defaultWord).c_str());
                sc.index = readInt(co, "index", 0);
                sc.zOrder = readInt(co, "z-order", 0);
                // The flag is only ever raised, so one 3D component in any sequence is enough for
                // the whole package.
                if (has3D && is3DCategory(sc.category)) *has3D = true;
                s.component.push_back(sc);
            }
        }
        out.push_back(std::move(s));
    }
}
