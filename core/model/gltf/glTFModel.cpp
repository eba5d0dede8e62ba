// Loads a model.gltf from an asset package and draws it with OpenGL ES. initialize parses the
// document through file hooks, has it checked and turns its nodes and primitives into records
// keyed by node number. onDrawFrame lets the animator update these records and then walks the tree
// from the roots, setting up and drawing each primitive. GL buffers are made at first use while
// drawing and cached, so mModel must keep its bytes after loading. setAvatarWeights and
// setAnimation store state that the next frame picks up, and release hands the buffers to mRelease
// and stops further drawing until the model is initialized again.
#define LOG_TAG "VEXIMAGING"
#include "model/gltf/glTFModel.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <stdexcept>

#define GLM_ENABLE_EXPERIMENTAL
#include <GLES3/gl3.h>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <glm/gtx/matrix_decompose.hpp>
#include <log/log.h>
#include <picojson.h>

#include "model/gltf/glTFDocument.h"
#include "platform/Status.h"
#include "platform/asset/AssetHelper.h"
#include "platform/math/ByteBuffer.h"

using android::sp;
using android::String8;

namespace {

// Texture units above the caller's first unit, and the indices of the two usage arrays.
enum TextureSlot : unsigned {
    // Counting starts at 1, so the caller's first unit itself stays free: with first unit 2, the
    // base colour uses unit 3 and the alpha sequence unit 8.
    kUnitBaseColor = 1,
    kUnitMetallicRoughness = 2,
    kUnitNormal = 3,
    kUnitOcclusion = 4,
    kUnitEmissive = 5,
    kUnitAlphaSequence = 6,
};
enum PrimitiveUsage : int {
    // The values are positions in the array sent as u_primitive_usage, so the order is an
    // agreement with the shader, and the size entry has to stay one past the last.
    IDX_MORPH_TARGET_POSITION = 0,
    IDX_MORPH_TARGET_NORMAL = 1,
    IDX_PRIMITIVE_NORMAL_MAP = 2,
    IDX_SKINNING = 3,
    kPrimitiveUsageSize = 4,
};
enum SamplerUsage : int {
    // Positions in the array sent as u_sampler_usage, under the same agreement with the shader. An
    // entry left at 0 tells it that the texture is not in use.
    IDX_BASE_COLOR = 0,
    IDX_METAL_ROUGHNESS = 1,
    IDX_NORMAL_MAP = 2,
    IDX_OCCLUSION_MAP = 3,
    IDX_EMISSIVE_MAP = 4,
    IDX_ALPHA_SEQUENCE = 5,
    IDX_PREVIEW_BLEND = 6,
    kSamplerUsageSize = 7,
};
// The occlusion entry takes three values: 0 for no texture, 1 for one on its own unit and 2 when
// the metallic-roughness texture serves for both.
constexpr int kOcclusionOwnTexture = 1;
constexpr int kOcclusionInMetallicRoughness = 2;
constexpr int kPreviewUnit = 1;  // the camera image of the sticker filter
// Alpha is not negative, so no fragment lies below this cutoff.
constexpr float kNoCutoff = -1.0f;

// Avatar control constants as stored.
constexpr float kDegreesPerRadian = 57.29578f;
constexpr float kRadiansPerDegree = 0.017453292f;
constexpr float kMaxHeadYaw = 45.0f;

// Null means that the shader has no input for the type; bindAttributeBuffer then sets up no
// attribute for it. Both texture coordinate types lead to the same input.
const char* inputOf(ModelAttribute::ATTRIBUTE_TYPE type) {
    switch (type) {
        case ModelAttribute::ATTRIBUTE_POSITION:
            return "a_position";
        case ModelAttribute::ATTRIBUTE_NORMAL:
            return "a_normal";
        case ModelAttribute::ATTRIBUTE_TANGENT:
            return "a_tangent";
        case ModelAttribute::ATTRIBUTE_TEXCOORD_0:
        case ModelAttribute::ATTRIBUTE_TEXCOORD:
            return "a_texcoord";
        case ModelAttribute::ATTRIBUTE_JOINTS_0:
            return "a_joint";
        case ModelAttribute::ATTRIBUTE_WEIGHTS_0:
            return "a_weight";
        default:
            return nullptr;
    }
}

// drawMesh unbinds this whole list after each primitive, so that one without, say, joints does not
// inherit the arrays of the one before. An input added to inputOf belongs here too.
constexpr const char* kInputs[] = {"a_position", "a_texcoord", "a_normal",           "a_tangent",
                                   "a_joint",    "a_weight",   "a_morph_position_0", "a_morph_normal_0"};

// The cast drops the fraction, so anything strictly between INT_MIN - 1 and INT_MAX + 1 fits:
// 2147483647.5 becomes 2147483647. Beyond that the cast would be undefined. On failure, NaN
// included, out keeps its value.
bool toInt(double value, int& out) {
    if (!std::isfinite(value) || value <= static_cast<double>(INT_MIN) - 1.0 ||
        value >= static_cast<double>(INT_MAX) + 1.0)
        return false;
    out = static_cast<int>(value);
    return true;
}

// ---- the parser's file hooks ------------------------------------------------------------------------

// The external buffer files of the document being parsed, found by a first look at its JSON: the parser
// reads these (and only these) through the package; image files are not read while parsing.
struct BufferFile {
    std::string path;  // the model folder joined with the decoded uri, as the parser forms it
    unsigned int byteLength = 0;
    // Set once the entry has been handed out, so that a file named by two buffers is matched to
    // each of them in turn.
    bool read = false;
};
struct ParseFiles {
    std::string package;
    std::vector<BufferFile> buffers;
    // False when the first look could not read the document: then every file of the package that the
    // parser asks for is read whole, and the parser checks its length itself.
    bool listed = true;
};

// UTF-8 byte-order mark, which some writers put before the document.
constexpr char kByteOrderMark[] = {'\xEF', '\xBB', '\xBF'};
// Levels of nesting that the first look at a document follows; picojson recurses once per level.
constexpr size_t kFirstLookDepth = 512;

// Finds the first entry for the path that has not been read. If two buffers name one file with
// lengths 100 and 400, the first request gets 100 and the second 400. The pointer holds as long as
// the list does not grow.
BufferFile* nextBuffer(ParseFiles& files, const std::string& path) {
    for (BufferFile& file : files.buffers) {
        if (!file.read && file.path == path) return &file;
    }
    return nullptr;
}

// Does not mark the entry as read: asking whether a file exists must leave it there for the read
// that follows.
bool bufferExists(const std::string& path, void* user) {
    ParseFiles& files = *static_cast<ParseFiles*>(user);
    return files.listed ? nextBuffer(files, path) != nullptr : gltfdoc::isPackageRelative(path);
}

std::string samePath(const std::string& path, void*) {
    return path;
}

bool readBuffer(std::vector<unsigned char>* out, std::string* err, const std::string& path, void* user) {
    ParseFiles& files = *static_cast<ParseFiles*>(user);
    if (!files.listed) {
        char* data = nullptr;
        size_t length = 0;
        const bool loaded =
            gltfdoc::isPackageRelative(path) &&
            AssetHelper::getInstance()->loadDataFile(files.package.c_str(), path.c_str(), &data, &length);
        // Owns the loaded bytes from here on, so each return below frees them; free accepts null
        // when nothing was loaded.
        std::unique_ptr<char, decltype(&free)> held(data, free);
        if (!loaded || data == nullptr) {
            if (err) *err += "File not load : " + path + "\n";
            return false;
        }
        out->assign(data, data + length);
        return true;
    }
    BufferFile* file = nextBuffer(files, path);
    if (file == nullptr) {
        if (err) *err += "not a buffer of the document";
        return false;
    }
    // Marked before loading, so a failed read uses the entry up as well.
    file->read = true;
    // The base folder is empty because path already includes the model's folder.
    return tinygltf::LoadExternalFile(out, err, path, std::string(), file->byteLength, true, files.package.c_str());
}

bool writeNothing(std::string*, const std::string&, const std::vector<unsigned char>&, void*) {
    return false;
}

// Images are loaded later, by file name, from the texture cache.
bool keepImageUnread(tinygltf::Image*, const int, std::string*, std::string*, int, int, const unsigned char*, int,
                     void*) {
    // Reporting success lets the parse go on without pixels; the image keeps its uri, which
    // textureFile turns into a file name.
    return true;
}

std::string joinPath(const std::string& dir, const std::string& file) {
    if (dir.empty()) return file;
    return dir.back() == '/' ? dir + file : dir + "/" + file;
}

// What the parser reports that does not fail a load: the images it was not given to read, and a skin
// without inverse bind matrices (which the rest pose completes). Everything else is returned.
std::string unexpectedMessages(const std::string& err, const std::string& warn) {
    std::string out;
    // Goes through the text line by line and collects the lines that match nothing expected. With
    // prefix set, a line needs only to begin with an expected text, since those messages go on
    // with a name.
    auto scan = [&out](const std::string& text, const std::vector<std::string>& expected, bool prefix) {
        size_t start = 0;
        while (start < text.size()) {
            size_t end = text.find('\n', start);
            // The last line may lack its newline and then ends with the text.
            if (end == std::string::npos) end = text.size();
            const std::string line = text.substr(start, end - start);
            start = end + 1;
            if (line.empty()) continue;
            const bool known = std::any_of(expected.begin(), expected.end(), [&](const std::string& e) {
                return prefix ? line.compare(0, e.size(), e) == 0 : line == e;
            });
            if (!known) out += line + "\n";
        }
    };
    // loadglTF fails on any line returned from here, so a harmless parser message that is not in
    // these lists makes the whole model fail to load.
    scan(err, {"'inverseBindMatrices' property is missing in Skin."}, false);
    scan(warn, {"File not found : ", "File read error : ", "Failed to load external 'uri' for image["}, true);
    return out;
}

// A number array of a picojson object member, when the member is an array of numbers.
bool numbersOf(const picojson::object& object, const char* name, std::vector<double>& out) {
    // When the member is missing or is no array, out is left as it was; a non-number part way
    // through leaves it empty.
    const auto found = object.find(name);
    if (found == object.end() || !found->second.is<picojson::array>()) return false;
    out.clear();
    for (const picojson::value& v : found->second.get<picojson::array>()) {
        if (!v.is<double>()) {
            out.clear();
            return false;
        }
        out.push_back(v.get<double>());
    }
    return true;
}

// A vector of any length other than three is dropped whole; its values are not mixed with the
// fallback.
glm::vec3 vec3Of(const std::vector<double>& v, glm::vec3 fallback) {
    return v.size() == 3 ? glm::vec3(v[0], v[1], v[2]) : fallback;
}

// Up to four numbers of an "avatar_control" member into out; a short array keeps the defaults after it.
void readControlVector(const tinygltf::Value& control, const char* name, float (&out)[4]) {
    if (!control.Has(name)) return;
    const tinygltf::Value& v = control.Get(name);
    // Values are collected in a copy and written back at the end, so a bad element leaves all four
    // numbers of out as they were.
    float read[4] = {out[0], out[1], out[2], out[3]};
    // Something that is not an array counts as length 0, passes over the loop and is reported
    // after it. Numbers past the fourth are ignored.
    const size_t n = v.IsArray() ? std::min<size_t>(v.ArrayLen(), 4) : 0;
    for (size_t i = 0; i < n; ++i) {
        const tinygltf::Value& e = v.Get(static_cast<int>(i));
        if (!e.IsNumber()) {
            ALOGW("gltf: avatar_control %s is not an array of numbers; ignored", name);
            return;
        }
        read[i] = static_cast<float>(e.GetNumberAsDouble());
    }
    if (!v.IsArray()) {
        ALOGW("gltf: avatar_control %s is not an array of numbers; ignored", name);
        return;
    }
    if (n < 4) ALOGW("gltf: avatar_control %s has %zu of four numbers; the rest keep their defaults", name, n);
    std::copy(read, read + 4, out);
}

// The node nearest the joints that has all of them in its subtree; for joints under several roots of
// the scene, the root of the first joint (the others then follow their own global matrices).
int commonRoot(const std::map<int, ModelNode>& nodes, const std::vector<int>& joints) {
    auto chainOf = [&nodes](int node) {  // the node, its parent, ..., its root
        std::vector<int> chain;
        // A chain longer than the number of nodes can only be going round in a circle, so the
        // length test ends it.
        for (int n = node; n >= 0 && chain.size() <= nodes.size();) {
            chain.push_back(n);
            const auto found = nodes.find(n);
            if (found == nodes.end()) break;
            n = found->second.parent;
        }
        return chain;
    };
    // joints must not be empty. buildSubModelNode marks a node as skinned only when its skin has
    // joints, and only such nodes get here.
    const std::vector<int> first = chainOf(joints.front());
    size_t common = 0;  // first[common] is the lowest node shared so far
    // common only climbs: an ancestor of a shared node is shared too. If node 1 under root 0 has
    // the children 2 and 3, the joints 2 and 3 give the chains 2, 1, 0 and 3, 1, 0; node 2 is not
    // in the second, so the answer is node 1.
    for (size_t j = 1; j < joints.size(); ++j) {
        const std::vector<int> chain = chainOf(joints[j]);
        const std::set<int> above(chain.begin(), chain.end());
        while (common < first.size() && above.count(first[common]) == 0) ++common;
        if (common == first.size()) return first.back();
    }
    return first[common];
}

glm::mat4 rotationAbout(float radians, glm::vec3 axis) {
    const float length = glm::length(axis);
    // A zero axis has no direction and would divide by zero below, so it means no rotation. The
    // negated comparison catches NaN as well.
    if (!(length > 0.0f) || !std::isfinite(length) || !std::isfinite(radians)) return glm::mat4(1.0f);
    // The axis is brought to unit length, so its size does not change the angle.
    return glm::rotate(glm::mat4(1.0f), radians, axis / length);
}

}  // namespace

// ---- external files --------------------------------------------------------------------------------

bool tinygltf::LoadExternalFile(std::vector<unsigned char>* out, std::string* err, const std::string& filename,
                                const std::string& baseDir, unsigned int requiredBytes, bool /*checkSize*/,
                                const char* assetRoot) {
    // Cleared first, so that a failure leaves no bytes from before.
    out->clear();
    const std::string path = joinPath(baseDir, filename);
    if (filename.empty() || path.empty()) {
        if (err) *err += "File not found : " + filename + "\n";
        return false;
    }
    char* data = nullptr;
    size_t length = 0;
    bool loaded = false;
    // With an asset root, the path must stay inside that package; without one, it is passed on as
    // it stands.
    if (assetRoot != nullptr) {
        loaded = gltfdoc::isPackageRelative(path) &&
                 AssetHelper::getInstance()->loadDataFile(assetRoot, path.c_str(), &data, &length);
    } else {
        loaded = AssetHelper::getInstance()->loadDataFile(path.c_str(), &data, &length);
    }
    std::unique_ptr<char, decltype(&free)> held(data, free);
    if (!loaded || data == nullptr) {
        if (err) *err += "File not load : " + path + "\n";
        return false;
    }
    // Only a file that is too short is an error. With 1024 bytes required, one of 1020 fails and
    // one of 1030 is cut to 1024 below.
    if (length < requiredBytes) {
        if (err) {
            *err += "File size mismatch : " + path + ", requestedBytes " + std::to_string(requiredBytes) +
                    ", but got " + std::to_string(length) + "\n";
        }
        return false;
    }
    out->assign(data, data + requiredBytes);
    return true;
}

// ---- lifecycle -------------------------------------------------------------------------------------

glTFModel::glTFModel(const String8& root, const String8& modelPath, IModel::ModelType type)
    : IModel(type == MODEL_TYPE_AVATAR ? MODEL_TYPE_AVATAR : MODEL_TYPE_CHARACTER, root, modelPath),
      mMaterial(new AssetMaterial(root)) {}

// Does the work of release() without asking mLoaded, because the material exists from construction
// on, even if nothing was loaded. After release() the pointer is null and the maps are empty, so
// nothing is handed over twice.
glTFModel::~glTFModel() {
    if (mMaterial != nullptr) {
        mMaterial->attachRelease(mRelease);
        mMaterial->release();
        mMaterial = nullptr;
    }
    for (auto& entry : mBuffers) mRelease.releaseBuffer(entry.second);
    for (auto& entry : mMorphBuffers) mRelease.releaseBuffer(entry.second);
}

int glTFModel::initialize() {
    if (mLoaded) return kOk;
    // Whatever code loadglTF gives, the caller gets kErrorGL. mLoaded stays false, so a later call
    // tries again.
    if (loadglTF() != kOk) return kErrorGL;
    mLoaded = true;
    return kOk;
}

int glTFModel::release() {
    if (!mLoaded) return 0;
    if (mMaterial != nullptr) {
        mMaterial->attachRelease(mRelease);
        mMaterial->release();
        mMaterial = nullptr;
    }
    for (auto& entry : mBuffers) mRelease.releaseBuffer(entry.second);
    for (auto& entry : mMorphBuffers) mRelease.releaseBuffer(entry.second);
    // The keys are view and accessor numbers of this document; kept entries would be taken for
    // those of the next one loaded.
    mBuffers.clear();
    mMorphBuffers.clear();
    // From here on onDrawFrame returns at once, and initialize loads afresh.
    mLoaded = false;
    mMorphFrozen = false;
    return 0;
}

// ---- loading ---------------------------------------------------------------------------------------

int glTFModel::loadglTF() {
    ALOGD("%s : [%s] [%s]", "loadglTF", mRootPath.c_str(), mModelPath.c_str());
    sp<AssetHelper> assets = AssetHelper::getInstance();
    // Not used beyond the call, which serves to find out whether the package can be opened at all.
    AAssetManager* manager = nullptr;
    if (!assets->getAssetManager(mRootPath.c_str(), &manager)) {
        ALOGE("load gltf failed");
        return kErrorGL;
    }
    char* text = nullptr;
    const std::string modelPath = mModelPath.c_str();
    // Folder and name are joined without a separator, so mModelPath has to bring its own trailing
    // slash.
    if (!assets->loadDataFile(mRootPath.c_str(), (modelPath + "model.gltf").c_str(), &text) || text == nullptr) {
        free(text);
        return kErrorGL;
    }
    std::unique_ptr<char, decltype(&free)> held(text, free);
    // The document ends at its first zero byte, both for the first look and for the parser.
    const size_t length = strlen(text);

    // A first look at the JSON: the external buffer files the parser may read, and the translation,
    // rotation and scale of nodes that also have a "matrix" (the parser keeps only the matrix then).
    ParseFiles files;
    files.package = mRootPath.c_str();
    // A model can be loaded again after release, and entries from the earlier load would be taken
    // for nodes of this one.
    mHiddenTransforms.clear();
    picojson::value json;
    std::string jsonError;
    try {
        // The parser passes over a byte-order mark; so does this look.
        const char* begin =
            length >= sizeof kByteOrderMark && std::memcmp(text, kByteOrderMark, sizeof kByteOrderMark) == 0
                ? text + sizeof kByteOrderMark
                : text;
        picojson::default_parse_context context(&json, kFirstLookDepth);
        picojson::_parse(context, begin, static_cast<const char*>(text + length), &jsonError);
    } catch (const std::exception& e) {
        jsonError = e.what();
    }
    if (!jsonError.empty() || !json.is<picojson::object>()) {
        // Nested deeper than the look goes: the parser decides alone, and reads each buffer file whole.
        ALOGD("gltf: a first look at %s failed (%s); external files are read whole", modelPath.c_str(),
              jsonError.c_str());
        files.listed = false;
    } else {
        const picojson::object& top = json.get<picojson::object>();
        const auto buffers = top.find("buffers");
        if (buffers != top.end() && buffers->second.is<picojson::array>()) {
            const picojson::array& list = buffers->second.get<picojson::array>();
            for (size_t i = 0; i < list.size(); ++i) {
                if (!list[i].is<picojson::object>()) continue;
                const picojson::object& b = list[i].get<picojson::object>();
                const auto uri = b.find("uri");
                const auto byteLength = b.find("byteLength");
                // A buffer without a uri has no file to list. One that is skipped for another
                // reason below is not listed either, and bufferExists then denies it to the
                // parser.
                if (uri == b.end() || !uri->second.is<std::string>()) continue;
                const std::string& name = uri->second.get<std::string>();
                // The bytes are inside the uri itself, so there is no file to read.
                if (name.compare(0, 5, "data:") == 0) continue;
                const std::string decoded = gltfdoc::decodeUri(name);
                // Both forms are tested, since decoding can bring out path parts that the escapes
                // hide: "%2e%2e/a.bin" becomes "../a.bin".
                if (!gltfdoc::isPackageRelative(name) || !gltfdoc::isPackageRelative(decoded)) {
                    ALOGW("gltf: buffer %zu names a file outside the package: %s", i, name.c_str());
                    continue;
                }
                if (byteLength == b.end() || !byteLength->second.is<double>()) continue;
                const double bytes = byteLength->second.get<double>();
                // The first test also refuses NaN. Together they keep the value within what
                // unsigned int holds, as the cast below requires.
                if (!(bytes >= 0.0) || bytes > static_cast<double>(UINT_MAX)) continue;
                // The path has to equal, character for character, the one the parser asks for, or
                // nextBuffer does not find it.
                files.buffers.push_back(
                    BufferFile{joinPath(modelPath, decoded), static_cast<unsigned int>(bytes), false});
            }
        }
        const auto nodes = top.find("nodes");
        if (nodes != top.end() && nodes->second.is<picojson::array>()) {
            const picojson::array& list = nodes->second.get<picojson::array>();
            for (size_t i = 0; i < list.size(); ++i) {
                if (!list[i].is<picojson::object>()) continue;
                const picojson::object& n = list[i].get<picojson::object>();
                if (n.count("matrix") == 0) continue;
                HiddenTransform hidden;
                // True as soon as one of the three members exists, even if it is malformed;
                // numbersOf then leaves its vector without usable values and getNodeTransform
                // falls back to the default for it.
                hidden.present = n.count("translation") || n.count("rotation") || n.count("scale");
                numbersOf(n, "translation", hidden.translation);
                numbersOf(n, "rotation", hidden.rotation);
                numbersOf(n, "scale", hidden.scale);
                if (hidden.present) mHiddenTransforms[static_cast<int>(i)] = hidden;
            }
        }
    }

    tinygltf::TinyGLTF parser;
    // The hooks keep a pointer to files, a local variable; that works because the parser is local
    // too and does its reading within this function.
    parser.SetFsCallbacks(tinygltf::FsCallbacks{bufferExists, samePath, readBuffer, writeNothing, &files});
    parser.SetImageLoader(keepImageUnread, nullptr);
    // buildPrimitive needs the raw JSON of the material extensions, which the parser would
    // otherwise not keep.
    parser.SetStoreOriginalJSONForExtrasAndExtensions(true);
    std::string err;
    std::string warn;
    mModel = tinygltf::Model();
    const bool parsed = parser.LoadASCIIFromString(&mModel, &err, &warn, text, static_cast<unsigned int>(length),
                                                   modelPath, tinygltf::REQUIRE_ALL);
    // The text is no longer needed, and freeing it now keeps it from adding to the memory used
    // while the records are built.
    held.reset();

    // Looked at before parsed, so an unexpected message fails the load even when the parser
    // reports success. kErrorIncomplete is left for a failure without such a message.
    const std::string report = unexpectedMessages(err, warn);
    if (!report.empty()) {
        ALOGE("%s", report.c_str());
        mModel = tinygltf::Model();
        return kErrorFileLoad;
    }
    if (!parsed) {
        ALOGE("Failed to parse glTF");
        mModel = tinygltf::Model();
        return kErrorIncomplete;
    }
    // The build steps below index accessors, views, skins and meshes without testing the range
    // again, so they must not run on a document that has not passed.
    if (!gltfdoc::checkDocument(mModel)) {
        mModel = tinygltf::Model();
        return kErrorFileLoad;
    }

    // release() drops the material, so a second load needs a new one.
    if (mMaterial == nullptr) mMaterial = new AssetMaterial(mRootPath);
    mMaterial->attachRelease(mRelease);
    mMaterial->release();
    buildAvatarControl();
    buildModelNode();
    buildGestureAnimations();
    // getNodeTransform was the one to use these, and it has run for each node by now.
    mHiddenTransforms.clear();
    mAnimator.play("idle", true);
    return kOk;
}

void glTFModel::buildAvatarControl() {
    const auto found = mModel.extensions.find("avatar_control");
    if (found == mModel.extensions.end() || !found->second.IsObject()) return;
    const tinygltf::Value& control = found->second;
    readControlVector(control, "eye", mAvatarControl.mEye);
    readControlVector(control, "head", mAvatarControl.mHead);
    readControlVector(control, "body", mAvatarControl.mBody);
    if (control.Has("eye_type") && control.Get("eye_type").IsString()) {
        // A string other than "plane" means 0. With 1, drawMesh moves the eye by shifting its
        // texture coordinates.
        mAvatarControl.mEyeType = control.Get("eye_type").Get<std::string>() == "plane" ? 1 : 0;
    }
}

void glTFModel::buildGestureAnimations() {
    const auto found = mModel.extensions.find("gesture_animations");
    if (found == mModel.extensions.end() || !found->second.IsObject()) return;
    const tinygltf::Value& sections = found->second;
    for (const std::string& name : sections.Keys()) {
        const tinygltf::Value& section = sections.Get(name);
        // A section needs two leading numbers, such as [1.5, 3.0] for a loop from 1.5 to 3.0;
        // further elements are ignored. A bad section is skipped without affecting the others.
        if (!section.IsArray() || section.ArrayLen() < 2 || !section.Get(0).IsNumber() || !section.Get(1).IsNumber()) {
            ALOGW("gltf: gesture section %s is not [start, end]; ignored", name.c_str());
            continue;
        }
        const float start = static_cast<float>(section.Get(0).GetNumberAsDouble());
        const float end = static_cast<float>(section.Get(1).GetNumberAsDouble());
        ALOGD("%s:[%f,%f]", name.c_str(), start, end);
        mAnimator.setGestureLoopSectionTime(name, start, end);
    }
}

void glTFModel::buildModelNode() {
    mAnimator.buildAnimation(mModel);
    mRoots.clear();
    mNodes.clear();
    mSequenceFrames.clear();
    // A document without a default scene has -1 here and shows scene 0.
    const int scene = std::max(mModel.defaultScene, 0);
    // With no scene to show, the lists stay empty and the model draws nothing.
    if (scene >= static_cast<int>(mModel.scenes.size())) return;
    for (int root : mModel.scenes[static_cast<size_t>(scene)].nodes) {
        mRoots.push_back(root);
        buildSubModelNode(root, -1, glm::mat4(1.0f), 0);
    }
    // This waits until the whole tree stands, because commonRoot climbs through parent records and
    // a parent is stored after its children.
    for (auto& entry : mNodes) {
        ModelNode& node = entry.second;
        if ((node.flags & ModelNode::kFlagSkinned) && node.skeleton < 0)
            node.skeleton = commonRoot(mNodes, node.joints);
    }
    for (int root : mRoots) mAnimator.buildSubConstantAnimationParameter(mNodes, root);
}

// Records a node and, depth first, everything below it. Global matrices are passed down as parent
// times local, while an index that is out of range, too deep or already recorded is ignored.
void glTFModel::buildSubModelNode(int node, int parent, glm::mat4 parentMatrix, int depth) {
    // The document check has made the tree finite; these guards only keep a bad call from recursing.
    if (node < 0 || node >= static_cast<int>(mModel.nodes.size()) || depth > gltfdoc::kMaxNodeDepth ||
        mNodes.count(node) != 0)
        return;
    const tinygltf::Node& source = mModel.nodes[static_cast<size_t>(node)];
    ModelNode out;
    out.index = node;
    out.name = source.name;
    out.parent = parent;
    const auto control = mAvatarControl.mControlTypes.find(out.name);
    out.controlType = control == mAvatarControl.mControlTypes.end() ? CONTROL_TYPE_NONE : control->second;
    // One head node anywhere is enough to make onDrawFrame apply the body rotation to the whole
    // model.
    if (out.controlType == CONTROL_TYPE_HEAD) mAvatarControl.mHasHead = true;

    if (source.skin >= 0) {
        const tinygltf::Skin& skin = mModel.skins[static_cast<size_t>(source.skin)];
        // A skin without joints is treated as no skin, so a node marked as skinned has at least
        // one joint.
        if (!skin.joints.empty()) {
            out.flags |= ModelNode::kFlagSkinned;
            out.skeleton = skin.skeleton;  // without one, the joints' common root once the tree stands
            const tinygltf::Accessor* matrices = skin.inverseBindMatrices >= 0
                                                     ? &mModel.accessors[static_cast<size_t>(skin.inverseBindMatrices)]
                                                     : nullptr;
            for (size_t i = 0; i < skin.joints.size(); ++i) {
                const int joint = skin.joints[i];
                out.joints.push_back(joint);
                // The joint stays in the list but gets no entry in inverseBindMatrices.
                if (matrices == nullptr) continue;
                const tinygltf::BufferView& view = mModel.bufferViews[static_cast<size_t>(matrices->bufferView)];
                const tinygltf::Buffer& buffer = mModel.buffers[static_cast<size_t>(view.buffer)];
                ByteBuffer reader(buffer.data.data() + view.byteOffset, static_cast<uint32_t>(view.byteLength));
                // A matrix is 16 floats of 4 bytes, so matrix i lies 64 * i bytes after the
                // accessor's start: joint 2 begins at byte 128. The offset counts from the start
                // of the view, where the reader begins.
                reader.skipBytes(static_cast<uint32_t>(matrices->byteOffset + 64 * i));
                glm::mat4 m;
                float* values = glm::value_ptr(m);
                // glTF and glm both store matrices column by column, so the values go across in
                // file order.
                for (int k = 0; k < 16; ++k) values[k] = reader.getFloat();
                // Stored under the joint's node number, not its place in the skin.
                out.inverseBindMatrices[joint] = m;
            }
        }
    }

    if (source.mesh >= 0) {
        out.mesh = source.mesh;
        const tinygltf::Mesh& mesh = mModel.meshes[static_cast<size_t>(source.mesh)];
        for (const tinygltf::Primitive& primitive : mesh.primitives) {
            // Passes the node as well, since a primitive with morph targets sets the node's flag
            // and weight count.
            out.primitives.push_back(buildPrimitive(mesh, primitive, out));
        }
    }

    // Has to come before the next line, which needs the local matrix, and before the children,
    // which build on the global one.
    getNodeTransform(node, out);
    out.globalMatrix = parentMatrix * out.localMatrix;
    for (int child : source.children) {
        out.children.push_back(child);
        buildSubModelNode(child, node, out.globalMatrix, depth + 1);
    }
    // Stored only after the subtree is done; until then the children know their parent by number
    // but cannot find it in the map.
    mNodes[node] = std::move(out);
}

// Joins an accessor with its view in one record. Two offsets are kept apart: byteOffset counts
// from the view and suits GL, whose buffers hold one view each, while reading the bytes directly
// takes viewByteOffset on top. A stride of 0 means tightly packed.
ModelAttribute glTFModel::attributeOf(int accessor) const {
    const tinygltf::Accessor& a = mModel.accessors[static_cast<size_t>(accessor)];
    const tinygltf::BufferView& view = mModel.bufferViews[static_cast<size_t>(a.bufferView)];
    ModelAttribute out;
    out.accessor = accessor;
    out.count = static_cast<int>(a.count);
    out.components = gltfdoc::componentCount(a);
    out.bufferView = a.bufferView;
    out.target = static_cast<GLenum>(view.target);
    out.buffer = view.buffer;
    out.byteOffset = static_cast<int>(a.byteOffset);
    out.componentType = static_cast<GLenum>(a.componentType);
    out.normalized = a.normalized;
    out.byteLength = static_cast<int>(view.byteLength);
    out.byteStride = static_cast<int>(view.byteStride);
    out.viewByteOffset = static_cast<int>(view.byteOffset);
    return out;
}

ModelPrimitive glTFModel::buildPrimitive(const tinygltf::Mesh& mesh, const tinygltf::Primitive& source,
                                         ModelNode& node) {
    ModelPrimitive out;
    out.indices = source.indices;
    out.mode = source.mode;
    for (const auto& [name, accessor] : source.attributes) {
        if (accessor < 0) break;
        const int type = gltfdoc::attributeTypeOf(name);
        // Type 0 marks a name that the models do not read.
        if (type != 0) out.attributes[static_cast<ModelAttribute::ATTRIBUTE_TYPE>(type)] = attributeOf(accessor);
    }

    if (!source.targets.empty()) {
        node.flags |= ModelNode::kFlagMorphTargets;
        node.weightAnimation.count = static_cast<int>(source.targets.size());
        const auto names = mesh.extensions.find("avatar_shape_names");
        if (names != mesh.extensions.end() && names->second.IsObject()) {
            for (const std::string& shape : names->second.Keys()) {
                const tinygltf::Value& v = names->second.Get(shape);
                int target = 0;
                // The file maps names to target numbers and this turns it round: {"smile": 2}
                // becomes shapeNames[2] = "smile". A target without a name here gets no weight
                // later. If two names give one number, the one read last stays.
                if (v.IsNumber() && toInt(v.GetNumberAsDouble(), target)) out.shapeNames[target] = shape;
            }
        }
        for (const auto& target : source.targets) {
            ModelAttributeMap map;
            for (const auto& [name, accessor] : target) {
                if (accessor < 0) break;
                const int type = gltfdoc::targetAttributeTypeOf(name);
                if (type != 0) map[static_cast<ModelAttribute::ATTRIBUTE_TYPE>(type)] = attributeOf(accessor);
            }
            // Added even if empty, because a target's position in the list is its number.
            out.targets.push_back(std::move(map));
        }
    }

    // Without a material the primitive keeps the default factors and no textures.
    if (source.material < 0) return out;
    const tinygltf::Material& m = mModel.materials[static_cast<size_t>(source.material)];
    auto slot = [](int index, int texCoord) {
        ModelTextureInfo info;
        // A negative index leaves the record at its defaults, texture coordinate set included.
        if (index >= 0) {
            info.index = index;
            info.texCoord = texCoord;
        }
        return info;
    };
    const tinygltf::PbrMetallicRoughness& pbr = m.pbrMetallicRoughness;
    out.baseColorTexture = slot(pbr.baseColorTexture.index, pbr.baseColorTexture.texCoord);
    out.metallicRoughnessTexture = slot(pbr.metallicRoughnessTexture.index, pbr.metallicRoughnessTexture.texCoord);
    out.normalTexture = slot(m.normalTexture.index, m.normalTexture.texCoord);
    out.normalTexture.scale = static_cast<float>(m.normalTexture.scale);
    out.occlusionTexture = slot(m.occlusionTexture.index, m.occlusionTexture.texCoord);
    out.occlusionTexture.strength = static_cast<float>(m.occlusionTexture.strength);
    out.emissiveTexture = slot(m.emissiveTexture.index, m.emissiveTexture.texCoord);
    // The shorter of the two lengths counts, so a list with fewer than four factors keeps the
    // defaults for the rest.
    for (size_t i = 0; i < std::min<size_t>(4, pbr.baseColorFactor.size()); ++i)
        out.baseColorFactor[i] = static_cast<float>(pbr.baseColorFactor[i]);
    for (size_t i = 0; i < std::min<size_t>(3, m.emissiveFactor.size()); ++i)
        out.emissiveFactor[i] = static_cast<float>(m.emissiveFactor[i]);
    out.metallicFactor = static_cast<float>(pbr.metallicFactor);
    out.roughnessFactor = static_cast<float>(pbr.roughnessFactor);
    out.alphaCutoff = static_cast<float>(m.alphaCutoff);
    // An unknown mode is drawn as opaque.
    out.alphaMode = m.alphaMode == "MASK"    ? ALPHA_MODE_MASK
                    : m.alphaMode == "BLEND" ? ALPHA_MODE_BLEND
                                             : ALPHA_MODE_OPAQUE;
    out.doubleSided = m.doubleSided;

    // The program's own material keys, read from the extensions' own JSON (the parser keeps only the
    // object-valued ones).
    if (m.extensions_json_string.empty()) return out;
    picojson::value json;
    std::string jsonError;
    try {
        jsonError = picojson::parse(json, m.extensions_json_string);
    } catch (const std::exception& e) {
        jsonError = e.what();
    }
    // Unreadable extension JSON costs the primitive these extra keys and nothing else; what was
    // read above stands.
    if (!jsonError.empty() || !json.is<picojson::object>()) return out;
    const picojson::object& extensions = json.get<picojson::object>();
    const auto sequence = extensions.find("materials_alphaSequenceTexture");
    if (sequence != extensions.end() && sequence->second.is<picojson::object>()) {
        const picojson::object& s = sequence->second.get<picojson::object>();
        // Returns false and leaves its output alone when the key is missing or not a number, so
        // each of the keys below is optional.
        auto number = [&s](const char* name, double& out) {
            const auto found = s.find(name);
            if (found == s.end() || !found->second.is<double>()) return false;
            out = found->second.get<double>();
            return true;
        };
        double value = 0.0;
        int integer = 0;
        ModelTextureInfo& info = out.alphaSequenceTexture;
        if (number("index", value) && toInt(value, integer)) info.index = integer;
        if (number("texCoord", value) && toInt(value, integer)) info.texCoord = integer;
        if (number("count", value) && toInt(value, integer)) info.count = integer;
        if (number("scale", value)) info.scale = static_cast<float>(value);
        // -1 passes, as it stands for no sequence. Any other number outside the texture list
        // becomes -1, which drawMesh tests for.
        if (info.index < -1 || info.index >= static_cast<int>(mModel.textures.size())) {
            ALOGW("gltf: alpha sequence texture %d of material %d does not exist", info.index, source.material);
            info.index = -1;
        }
        if (info.count < 1) {
            ALOGW("gltf: alpha sequence of material %d has %d frames; one is shown", source.material, info.count);
            info.count = 1;
        }
        // A negative step would run the counter below frame 0, and NaN would spoil it. A step of 0
        // is allowed and holds the first frame.
        if (!std::isfinite(info.scale) || info.scale < 0.0f) {
            ALOGW("gltf: alpha sequence of material %d advances by %f frames; one is used", source.material,
                  static_cast<double>(info.scale));
            info.scale = 1.0f;
        }
    }
    const auto preview = extensions.find("materials_alphaBlendPreview");
    if (preview != extensions.end() && preview->second.is<bool>()) out.alphaBlendPreview = preview->second.get<bool>();
    const auto category = extensions.find("materials_category");
    if (category != extensions.end() && category->second.is<std::string>())
        out.isHair = category->second.get<std::string>() == "HAIR";
    return out;
}

void glTFModel::getNodeTransform(int node, ModelNode& out) {
    const tinygltf::Node& source = mModel.nodes[static_cast<size_t>(node)];
    const std::vector<double>* translation = &source.translation;
    const std::vector<double>* rotation = &source.rotation;
    const std::vector<double>* scale = &source.scale;
    bool present = !translation->empty() || !rotation->empty() || !scale->empty();
    const auto hidden = mHiddenTransforms.find(node);
    // Here the three vectors replace the parser's as a set: one that the file did not give is
    // empty and falls back to its default below.
    if (hidden != mHiddenTransforms.end()) {
        translation = &hidden->second.translation;
        rotation = &hidden->second.rotation;
        scale = &hidden->second.scale;
        present = hidden->second.present;
    }
    out.restTranslation = vec3Of(*translation, glm::vec3(0.0f));
    // The file stores x, y, z, w, while glm takes w first. [0, 0, 0.7071, 0.7071] becomes
    // quat(0.7071, 0, 0, 0.7071), a quarter turn about z.
    out.restRotation = rotation->size() == 4
                           ? glm::quat(static_cast<float>((*rotation)[3]), static_cast<float>((*rotation)[0]),
                                       static_cast<float>((*rotation)[1]), static_cast<float>((*rotation)[2]))
                           : glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    out.restScale = vec3Of(*scale, glm::vec3(1.0f));
    // The matrix counts only when the node gives no translation, rotation or scale at all.
    if (!present && source.matrix.size() == 16) {
        glm::mat4 m;
        float* values = glm::value_ptr(m);
        for (int i = 0; i < 16; ++i) values[i] = static_cast<float>(source.matrix[static_cast<size_t>(i)]);
        out.fileMatrix = m;
        // The matrix is used for drawing exactly as given; the parts split off below serve as the
        // rest pose.
        out.localMatrix = m;
        glm::vec3 t, s, skew;
        glm::vec4 perspective;
        glm::quat r;
        if (glm::decompose(m, s, r, t, skew, perspective)) {
            out.restTranslation = t;
            out.restRotation = glm::normalize(r);
            out.restScale = s;
        } else {
            // A matrix that cannot be split keeps the default rotation and scale, takes its
            // translation from the last column and is flagged, so that its rest pose can be told
            // from a real split.
            out.restIsMatrix = true;
            out.restTranslation = glm::vec3(m[3]);
        }
        return;
    }
    out.fileMatrix = glm::mat4(1.0f);
    // Applied from right to left: scale first, then rotation, then translation.
    out.localMatrix = glm::translate(glm::mat4(1.0f), out.restTranslation) * glm::mat4_cast(out.restRotation) *
                      glm::scale(glm::mat4(1.0f), out.restScale);
}

// ---- textures --------------------------------------------------------------------------------------

bool glTFModel::textureFile(int texture, std::string& file, int& wrap, int& filter) const {
    // Goes from the texture to its image and then its sampler. A false return means there is no
    // file to load, and the callers then go without the texture.
    if (texture < 0 || texture >= static_cast<int>(mModel.textures.size())) return false;
    const tinygltf::Texture& t = mModel.textures[static_cast<size_t>(texture)];
    if (t.source < 0 || t.source >= static_cast<int>(mModel.images.size())) return false;
    const std::string& uri = mModel.images[static_cast<size_t>(t.source)].uri;
    // An image stored in a buffer view has no uri and so no file name.
    if (uri.empty()) return false;
    wrap = GL_REPEAT;
    filter = 0;
    if (t.sampler >= 0 && t.sampler < static_cast<int>(mModel.samplers.size())) {
        const tinygltf::Sampler& s = mModel.samplers[static_cast<size_t>(t.sampler)];
        // Just the horizontal mode is looked at, and mirrored repeat becomes plain repeat.
        wrap = s.wrapS == GL_CLAMP_TO_EDGE ? GL_CLAMP_TO_EDGE : GL_REPEAT;
        // Only the four filters that use mipmaps are passed on; any other, or no sampler, gives 0.
        switch (s.minFilter) {
            case GL_NEAREST_MIPMAP_NEAREST:
            case GL_LINEAR_MIPMAP_NEAREST:
            case GL_NEAREST_MIPMAP_LINEAR:
            case GL_LINEAR_MIPMAP_LINEAR:
                filter = s.minFilter;
                break;
            default:
                filter = 0;
        }
    }
    file = std::string(mModelPath.c_str()) + gltfdoc::decodeUri(uri);
    return true;
}

sp<EglImage> glTFModel::getMaterial(int texture) {
    std::string file;
    int wrap = 0;
    int filter = 0;
    // -1 for no texture fails inside textureFile, so callers can pass a slot's index without
    // testing it.
    if (mMaterial == nullptr || !textureFile(texture, file, wrap, filter)) return nullptr;
    return mMaterial->getMaterial(String8(file.c_str()), EglImage::IMAGE_TYPE_TEXTURE, wrap, filter);
}

sp<EglImage> glTFModel::getSequenceMaterial(int node, int texture, int frameCount, float& progress, float step) {
    if (texture == -1) return nullptr;
    const float last = static_cast<float>(std::max(frameCount, 1) - 1);
    // The position in the sequence is kept per node and outlives the frame. The first call starts
    // it at 0 and shows that frame without advancing.
    auto counter = mSequenceFrames.find(node);
    if (counter == mSequenceFrames.end()) {
        counter = mSequenceFrames.emplace(node, 0.0f).first;
    } else {
        // With 3 frames and a step of 0.5 the counter runs 0, 0.5, 1, 1.5, 2 and then stays at 2,
        // while progress goes from 0 by quarters to 1.
        counter->second = std::min(counter->second + step, last);
    }
    // A one-frame sequence never counts as finished.
    progress = last > 0.0f ? counter->second / last : 0.0f;
    std::string file;
    int wrap = 0;
    int filter = 0;
    if (mMaterial == nullptr || !textureFile(texture, file, wrap, filter)) return nullptr;
    char frame[16];
    // The fraction is dropped, so 1.5 still shows frame 1. The suffix is added to the image's uri
    // as it stands: "blink" becomes "blink_1.png".
    snprintf(frame, sizeof frame, "_%d.png", static_cast<int>(counter->second));
    // Takes the wrap mode from the sampler but not the filter.
    return mMaterial->getMaterial(String8((file + frame).c_str()), EglImage::IMAGE_TYPE_TEXTURE, wrap, 0);
}

// ---- avatar control --------------------------------------------------------------------------------

int glTFModel::setAvatarWeights(std::map<std::string, float>& weights, glm::vec4 angle, float yawDegrees,
                                bool trackingValid, bool reinitializing) {
    AvatarControl& c = mAvatarControl;
    // The caller may hand back the very map that is kept here, and then there is nothing to copy.
    if (&weights != &c.mWeights) c.mWeights = weights;
    // While this is set, the morph buffers are filled with zeros and the model shows its unmorphed
    // shape.
    mMorphFrozen = reinitializing;
    c.mTrackingValid = trackingValid;

    const float eyeAngle = c.mEye[3] * angle.w * kDegreesPerRadian;
    c.mEyeMatrix = rotationAbout(eyeAngle, glm::vec3(c.mEye[0] * angle.x, c.mEye[1] * angle.y, c.mEye[2] * angle.z));

    // Halved because a quaternion holds the cosine and sine of half the angle. A yaw of 90 degrees
    // is first limited to 45, so h is 22.5 degrees; about the axis (0, 1, 0) the result is
    // quat(0.924, 0, 0.383, 0). It has unit length only if the first three head constants do.
    const float h = std::clamp(yawDegrees, -kMaxHeadYaw, kMaxHeadYaw) * kRadiansPerDegree * 0.5f;
    const float s = std::sin(h);
    c.mHeadRotation = glm::quat(std::cos(h), c.mHead[0] * s, c.mHead[1] * s, c.mHead[2] * s);

    // The body takes the full yaw, without the limit set for the head: at 70 degrees the body
    // matrix turns by 70 and the head rotation by 45.
    c.mBodyMatrix = rotationAbout(yawDegrees * kRadiansPerDegree, glm::vec3(c.mBody[0], c.mBody[1], c.mBody[2]));

    // The axes change places: a turn about y slides the eye texture sideways, and a turn about x
    // slides it up or down. drawMesh uses this for eyes of type 1.
    c.mEyeTexcoordOffset = glm::vec2(-(kDegreesPerRadian * angle.w * c.mEye[1] * angle.y),
                                     -(kDegreesPerRadian * angle.w * c.mEye[0] * angle.x));
    return 0;
}

void glTFModel::setAnimation(SceneCodes::TriggerType trigger, SceneCodes::SceneType scene) {
    if (trigger == SceneCodes::TRIGGER_ANIMATION) {
        mAnimator.setCurrentGesture(scene);
    } else if (trigger == SceneCodes::TRIGGER_MORPHING) {
        // Starts the sequence only while tracking is valid. Repeated triggers change nothing,
        // since this method does not switch it off again.
        if (!mAlphaSequencePlaying && mAvatarControl.mTrackingValid) mAlphaSequencePlaying = true;
    }
}

// ---- drawing ---------------------------------------------------------------------------------------

void glTFModel::onDrawFrame(const sp<EglProgram>& program, unsigned int textureUnit, const glm::mat4& viewProjection,
                            const glm::mat4& model) {
    // A released model draws nothing: whatever it made now would outlive its release.
    if (!mLoaded || program == nullptr) return;
    if (mMaterial != nullptr) mMaterial->attachRelease(mRelease);
    glm::mat4 m = model;
    // The body turns inside the caller's model matrix, about the model's own origin.
    if (mAvatarControl.mHasHead) m = model * mAvatarControl.mBodyMatrix;
    // Has to run before the walk, which reads the local and joint matrices of the records.
    mAnimator.buildAnimationParameter(mRoots, mNodes, mAvatarControl);
    for (int root : mRoots) drawNode(program, root, textureUnit, viewProjection, m);
    // A gesture set by setAnimation thus counts for a single frame's update.
    mAnimator.resetCurrentGesture();
}

void glTFModel::drawNode(const sp<EglProgram>& program, int node, unsigned int unit, const glm::mat4& viewProjection,
                         const glm::mat4& parentMatrix) {
    const auto found = mNodes.find(node);
    if (found == mNodes.end()) return;
    // Built up afresh from local matrices on the way down, so that the caller's model matrix and
    // the body rotation reach every node drawn.
    const glm::mat4 matrix = parentMatrix * found->second.localMatrix;
    if (!found->second.primitives.empty()) drawMesh(program, node, unit, viewProjection, matrix);
    for (int child : found->second.children) drawNode(program, child, unit, viewProjection, matrix);
}

void glTFModel::drawMesh(const sp<EglProgram>& program, int node, unsigned int unit, const glm::mat4& viewProjection,
                         const glm::mat4& modelMatrix) {
    const ModelNode& record = mNodes.at(node);
    // Asked once, on the first draw, because it needs a current GL context.
    if (mMaxTextureUnits == 0) glGetIntegerv(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, &mMaxTextureUnits);
    // Without room for all six material units, the primitive draws with its factors only.
    const bool texturesFit = static_cast<long>(unit) + kUnitAlphaSequence < static_cast<long>(mMaxTextureUnits);

    for (const ModelPrimitive& primitive : record.primitives) {
        // Both arrays start at zero for each primitive and are raised only for what gets set up,
        // so nothing carries over from the previous one.
        int primitiveUsage[kPrimitiveUsageSize] = {0, 0, 0, 0};
        int samplerUsage[kSamplerUsageSize] = {0, 0, 0, 0, 0, 0, 0};

        bool hasTangents = false;
        for (const auto& entry : primitive.attributes) {
            bindAttributeBuffer(program, entry);
            if (entry.first == ModelAttribute::ATTRIBUTE_TANGENT) hasTangents = true;
        }
        // Targets past kMaxMorphTargets have no effect.
        const unsigned targetCount =
            static_cast<unsigned>(std::min<size_t>(primitive.targets.size(), static_cast<size_t>(kMaxMorphTargets)));
        if (targetCount > 0) {
            if (bindPreComputedMorphTargetBuffer(program, ModelAttribute::ATTRIBUTE_POSITION, targetCount, primitive))
                primitiveUsage[IDX_MORPH_TARGET_POSITION] = 1;
            // Morphed normals are worked out for avatars alone; other models keep their stored
            // normals while positions morph.
            if (mModelType == MODEL_TYPE_AVATAR &&
                bindPreComputedMorphTargetBuffer(program, ModelAttribute::ATTRIBUTE_NORMAL, targetCount, primitive))
                primitiveUsage[IDX_MORPH_TARGET_NORMAL] = 1;
        }
        bool indexed = false;
        // Unlike the vertex buffers, the index buffer must stay bound until the draw call, which
        // reads through the binding.
        if (primitive.indices >= 0) indexed = bindIndexBuffer(primitive.indices);

        // The order has to follow the name of the uniform they go into.
        const float factors[3] = {primitive.occlusionTexture.strength, primitive.roughnessFactor,
                                  primitive.metallicFactor};
        // Every material sampler names its own unit on every draw, bound or not, so that no sampler of
        // another type is left pointing at a unit it shares.
        auto bind = [&](unsigned k, const ModelTextureInfo& slot, const char* sampler, int usage, int value) {
            program->setUniformi(sampler, static_cast<int>(unit + k));
            if (!texturesFit) return;
            sp<EglImage> image = getMaterial(slot.index);
            // A texture that cannot be had leaves its usage entry at 0, so the shader is told to
            // do without it.
            if (image == nullptr) return;
            glActiveTexture(GL_TEXTURE0 + unit + k);
            image->bindTexture();
            samplerUsage[usage] = value;
        };
        bind(kUnitBaseColor, primitive.baseColorTexture, "baseColorSampler", IDX_BASE_COLOR, 1);
        bind(kUnitMetallicRoughness, primitive.metallicRoughnessTexture, "metallicRoughnessSampler",
             IDX_METAL_ROUGHNESS, 1);
        // A normal map is expressed relative to the tangents and is useless without them; the
        // sampler still gets its own unit.
        if (hasTangents) {
            bind(kUnitNormal, primitive.normalTexture, "normalSampler", IDX_NORMAL_MAP, 1);
            if (samplerUsage[IDX_NORMAL_MAP] == 1) primitiveUsage[IDX_PRIMITIVE_NORMAL_MAP] = 1;
        } else {
            program->setUniformi("normalSampler", static_cast<int>(unit + kUnitNormal));
        }
        // glTF allows both maps to share one image, with occlusion in red, roughness in green and
        // metalness in blue. The texture is then not bound a second time.
        if (primitive.occlusionTexture.index != -1 &&
            primitive.occlusionTexture.index == primitive.metallicRoughnessTexture.index) {
            samplerUsage[IDX_OCCLUSION_MAP] = kOcclusionInMetallicRoughness;
            program->setUniformi("occlusionSampler", static_cast<int>(unit + kUnitOcclusion));
        } else {
            bind(kUnitOcclusion, primitive.occlusionTexture, "occlusionSampler", IDX_OCCLUSION_MAP,
                 kOcclusionOwnTexture);
        }
        bind(kUnitEmissive, primitive.emissiveTexture, "emissiveSampler", IDX_EMISSIVE_MAP, 1);

        program->setUniformfv("u_basecolor_factor", 4, 1, primitive.baseColorFactor);
        program->setUniformfv("u_emissive_factor", 3, 1, primitive.emissiveFactor);
        program->setUniformfv("u_occlusion_roughness_metallic_factor", 3, 1, factors);

        float progress = 0.0f;
        program->setUniformi("alphaSampler", static_cast<int>(unit + kUnitAlphaSequence));
        const ModelTextureInfo& sequence = primitive.alphaSequenceTexture;
        if (sequence.index != -1 && texturesFit) {
            glActiveTexture(GL_TEXTURE0 + unit + kUnitAlphaSequence);
            // Until the sequence plays, a frame count of 1 holds the counter at 0, so the first
            // frame shows and playing later starts from there.
            sp<EglImage> image = mAlphaSequencePlaying ? getSequenceMaterial(node, sequence.index, sequence.count,
                                                                             progress, sequence.scale)
                                                       : getSequenceMaterial(node, sequence.index, 1, progress, 1.0f);
            if (image != nullptr) {
                image->bindTexture();
                samplerUsage[IDX_ALPHA_SEQUENCE] = 1;
            }
        }
        // Leaves unit 0 active, whatever the binds above selected, for code that binds without
        // choosing a unit.
        glActiveTexture(GL_TEXTURE0);

        // A masked primitive shows the preview until its sequence reaches the end, where progress
        // is 1; the other modes show it throughout. With a single frame progress stays 0, so the
        // preview stays too.
        if (primitive.alphaBlendPreview && (primitive.alphaMode != ALPHA_MODE_MASK || progress != 1.0f)) {
            samplerUsage[IDX_PREVIEW_BLEND] = 1;
            program->setUniformi("texSampler", kPreviewUnit);
        } else {
            program->setUniformi("texSampler", static_cast<int>(unit + kUnitBaseColor));
        }

        if (primitive.alphaMode == ALPHA_MODE_MASK) {
            // Masked surfaces are either kept or cut away, so they need no blending. It is
            // switched on again after the draw, which means callers are expected to have it
            // enabled.
            glDisable(GL_BLEND);
            program->setUniformf("u_alpha_cutoff", primitive.alphaCutoff);
        } else {
            program->setUniformf("u_alpha_cutoff", kNoCutoff);
        }
        // A double-sided primitive relies on culling being off already, which is why it is
        // switched off after each draw that turned it on.
        if (!primitive.doubleSided) {
            glEnable(GL_CULL_FACE);
            glCullFace(GL_BACK);
        }

        constexpr size_t kJointFloats = static_cast<size_t>(kJointRows) * 4;  // one joint's rows
        // Sent in full even for a primitive without a skin, so no joints of an earlier one remain
        // in the program.
        std::vector<float> joints(kMaxJoints * kJointFloats, 0.0f);
        if (record.flags & ModelNode::kFlagSkinned) {
            primitiveUsage[IDX_SKINNING] = 1;
            // Joints past kMaxJoints have no room in the uniform and are left out.
            const size_t n = std::min(record.joints.size(), static_cast<size_t>(kMaxJoints));
            for (size_t i = 0; i < n; ++i) {
                // The matrices are stored by node number, but the shader looks joints up by their
                // place in the skin, so i decides the slot. A joint without a matrix gets the
                // identity.
                const auto found = record.jointMatrices.find(record.joints[i]);
                const glm::mat4 m = found == record.jointMatrices.end() ? glm::mat4(1.0f) : found->second;
                // glm stores columns; after transposing, each former row lies in one piece and the
                // first kJointRows of them can be copied at once.
                const glm::mat4 rows = glm::transpose(m);
                std::memcpy(&joints[i * kJointFloats], glm::value_ptr(rows), kJointFloats * sizeof(float));
            }
        }
        program->setUniformfv("u_JointMatrix", 4, kMaxJoints * kJointRows, joints.data());

        const glm::mat4 mvp = viewProjection * modelMatrix;
        // The inverse transpose keeps normals perpendicular to a surface under uneven scaling: a
        // scale of (2, 1, 1) multiplies normals by (0.5, 1, 1). Taking the 3 by 3 part first
        // removes the translation.
        const glm::mat4 normal = glm::transpose(glm::inverse(glm::mat4(glm::mat3(modelMatrix))));
        program->setUniformMatrixfv("u_MVPMatrix", 4, 1, glm::value_ptr(mvp));
        program->setUniformMatrixfv("u_NormalMatrix", 4, 1, glm::value_ptr(normal));
        program->setUniformiv("u_primitive_usage", 1, kPrimitiveUsageSize, primitiveUsage);
        program->setUniformiv("u_sampler_usage", 1, kSamplerUsageSize, samplerUsage);
        // Sent for each primitive, as zero unless it belongs to an eye of type 1, so that an eye's
        // shift does not stay behind.
        const glm::vec2 offset = record.controlType == CONTROL_TYPE_EYE && mAvatarControl.mEyeType == 1
                                     ? mAvatarControl.mEyeTexcoordOffset
                                     : glm::vec2(0.0f);
        program->setUniformfv("u_texcoord_offset", 2, 1, glm::value_ptr(offset));

        // One draw call, twice for hair: first depth only, with culling and the cutoff.
        auto draw = [&]() {
            if (primitive.indices >= 0) {
                const tinygltf::Accessor& a = mModel.accessors[static_cast<size_t>(primitive.indices)];
                // With an index buffer bound, the last argument is an offset into it, not an
                // address. The buffer starts at the view, so the accessor's own offset is enough.
                glDrawElements(static_cast<GLenum>(primitive.mode), static_cast<GLsizei>(a.count),
                               static_cast<GLenum>(a.componentType),
                               reinterpret_cast<const void*>(static_cast<uintptr_t>(a.byteOffset)));
            } else {
                const auto position = primitive.attributes.find(ModelAttribute::ATTRIBUTE_POSITION);
                glDrawArrays(static_cast<GLenum>(primitive.mode), 0, position->second.count);
            }
        };
        // Without a bound index buffer GL would take that offset for a memory address, so such a
        // primitive is skipped; one without indices needs positions to know its vertex count.
        const bool drawable =
            primitive.indices >= 0 ? indexed : primitive.attributes.count(ModelAttribute::ATTRIBUTE_POSITION) != 0;
        if (drawable) {
            if (primitive.isHair) {
                glEnable(GL_CULL_FACE);
                glDepthFunc(GL_LESS);
                // With colour off, this pass lays down the depth of the strands whose alpha passes
                // the cutoff, and the coloured pass is then tested against it.
                glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
                program->setUniformf("u_alpha_cutoff", primitive.alphaCutoff);
                draw();
                glDisable(GL_CULL_FACE);
                glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
                // The second pass meets its own depth from the first, so equal values must pass.
                // With depth writes off, its faint edges do not hide hair drawn after them, and
                // without culling both sides of the strands appear.
                glDepthFunc(GL_LEQUAL);
                glDepthMask(GL_FALSE);
                program->setUniformf("u_alpha_cutoff", kNoCutoff);
                draw();
                glDepthMask(GL_TRUE);
            } else {
                draw();
            }
        }
        // Undoes bindIndexBuffer, so that the binding does not reach the next primitive or other
        // code.
        if (indexed)
            mBuffers.at({mModel.accessors[static_cast<size_t>(primitive.indices)].bufferView, GL_ELEMENT_ARRAY_BUFFER})
                ->unbindBuffer();

        if (!primitive.doubleSided) glDisable(GL_CULL_FACE);
        if (primitive.alphaMode == ALPHA_MODE_MASK) glEnable(GL_BLEND);
        for (const char* input : kInputs) program->unBindVertexAttrib(input);
    }
}

bool glTFModel::bindAttributeBuffer(const sp<EglProgram>& program,
                                    const std::pair<const ModelAttribute::ATTRIBUTE_TYPE, ModelAttribute>& attribute) {
    const ModelAttribute& a = attribute.second;
    // Vertex data always goes to GL_ARRAY_BUFFER, whatever target the file gives its view.
    const sp<EglBuffer> buffer = viewBuffer(a.bufferView, GL_ARRAY_BUFFER);
    // An empty view gives no buffer, and the input is left unset.
    if (buffer == nullptr) return false;
    buffer->bindBuffer();
    if (const char* input = inputOf(attribute.first)) {
        program->bindVertexAttrib(input, a.components, a.componentType, a.normalized ? GL_TRUE : GL_FALSE, a.byteStride,
                                  reinterpret_cast<const void*>(static_cast<uintptr_t>(a.byteOffset)));
    }
    // GL noted the buffer when the attribute was set up, so unbinding it now does not affect the
    // draw.
    buffer->unbindBuffer();
    return true;
}

// Adds up the weighted targets on the CPU and uploads the sum, so the shader needs one input per
// type however many targets there are. Offsets 0.2 at weight 0.5 and 0.1 at weight 1 give 0.2.
bool glTFModel::bindPreComputedMorphTargetBuffer(const sp<EglProgram>& program, ModelAttribute::ATTRIBUTE_TYPE type,
                                                 unsigned int targetCount, const ModelPrimitive& primitive) {
    if (primitive.targets.empty()) return false;
    // The first target decides: if it lacks the type, nothing is bound, and if it has it, its
    // count and component number set the size of the buffer.
    const auto first = primitive.targets[0].find(type);
    if (first == primitive.targets[0].end()) return false;
    const size_t c = static_cast<size_t>(first->second.count);
    const size_t n = static_cast<size_t>(first->second.components);
    std::vector<float> deltas(c * n, 0.0f);
    // Frozen morphing skips the sum but still uploads, so zeros replace the offsets of the last
    // frame.
    if (!mMorphFrozen) {
        const size_t targets = std::min<size_t>(targetCount, primitive.targets.size());
        for (size_t t = 0; t < targets; ++t) {
            const auto attribute = primitive.targets[t].find(type);
            const auto name = primitive.shapeNames.find(static_cast<int>(t));
            // Weights are looked up by shape name, so a target without a name cannot take part.
            if (attribute == primitive.targets[t].end() || name == primitive.shapeNames.end()) continue;
            const auto weight = mAvatarControl.mWeights.find(name->second);
            const float w = weight == mAvatarControl.mWeights.end() ? 0.0f : weight->second;
            if (w == 0.0f) continue;
            const ModelAttribute& a = attribute->second;
            // Reads the document's own bytes, so both offsets are added. The values are taken as
            // tightly packed floats.
            const unsigned char* source =
                mModel.buffers[static_cast<size_t>(a.buffer)].data.data() + a.viewByteOffset + a.byteOffset;
            // Targets may differ in length; taking the smaller size keeps both reading and writing
            // inside their arrays.
            const size_t values = std::min(deltas.size(), static_cast<size_t>(a.count) * a.components);
            for (size_t j = 0; j < values; ++j) {
                float v;
                std::memcpy(&v, source + j * sizeof(float), sizeof v);
                if (v != 0.0f) deltas[j] += w * v;
            }
        }
    }
    // Keyed by the first target's accessor. Primitives that share it share the buffer too, which
    // works because the contents are written again just before each draw.
    auto found = mMorphBuffers.find(first->second.accessor);
    if (found == mMorphBuffers.end()) {
        sp<EglBuffer> buffer = EglBuffer::create(GL_ARRAY_BUFFER);
        buffer->initialize();
        found = mMorphBuffers.emplace(first->second.accessor, buffer).first;
    }
    found->second->bindBuffer();
    found->second->setData(deltas.data(), static_cast<int>(deltas.size() * sizeof(float)), GL_DYNAMIC_DRAW);
    program->bindVertexAttrib(type == ModelAttribute::ATTRIBUTE_POSITION ? "a_morph_position_0" : "a_morph_normal_0",
                              static_cast<int>(n), static_cast<int>(n * sizeof(float)), nullptr);
    found->second->unbindBuffer();
    return true;
}

bool glTFModel::bindIndexBuffer(int accessor) {
    // Leaves the buffer bound on success; drawMesh unbinds it after the draw.
    const sp<EglBuffer> buffer =
        viewBuffer(mModel.accessors[static_cast<size_t>(accessor)].bufferView, GL_ELEMENT_ARRAY_BUFFER);
    if (buffer == nullptr) return false;
    buffer->bindBuffer();
    return true;
}

sp<EglBuffer> glTFModel::viewBuffer(int view, GLenum target) {
    // The target is part of the key, so a view used for both vertices and indices gets a buffer
    // for each.
    const auto key = std::make_pair(view, target);
    const auto found = mBuffers.find(key);
    if (found != mBuffers.end()) return found->second;
    const tinygltf::BufferView& v = mModel.bufferViews[static_cast<size_t>(view)];
    const std::vector<unsigned char>& data = mModel.buffers[static_cast<size_t>(v.buffer)].data;
    // Nothing is cached for an empty view, and callers have to expect null.
    if (data.empty() || v.byteLength == 0) return nullptr;
    sp<EglBuffer> buffer = EglBuffer::create(target);
    buffer->initialize();
    // Uploads the view alone, so that accessor offsets, which count from its start, can go to GL
    // unchanged.
    buffer->setData(data.data() + v.byteOffset, static_cast<int>(v.byteLength), GL_STATIC_DRAW);
    buffer->unbindBuffer();
    mBuffers.emplace(key, buffer);
    return buffer;
}
