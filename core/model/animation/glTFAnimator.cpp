/*
 * Turns the animations of a glTF model into tracks per node, and on each frame turns these into
 * node matrices, morph weights and joint matrices. buildAnimation() reads the channels through
 * AccessorData and drops those that cannot be played. buildAnimationParameter() advances the
 * clocks, walks the nodes from the roots down, and then computes the skins from the finished
 * matrices. Tracks find their clock by animation name. buildSubConstantAnimationParameter() fills
 * in missing inverse bind matrices from the node matrices as they stand when it is called. The
 * visited sets keep the recursive walks from running in circles.
 */
#include "model/animation/glTFAnimator.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <utility>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/geometric.hpp>
#include <glm/matrix.hpp>
#include <log/log.h>
#include <tiny_gltf.h>

#include "platform/math/ByteBuffer.h"

namespace {

using Track = glTFAnimator::AnimationTrack;
using Weights = glTFAnimator::MORPH_WEIGHT;

constexpr const char* kNoGesture = "none";

struct GestureRow {
    SceneCodes::SceneType scene;
    const char* animation;
};
// These are the animation names a model must use to react to a gesture. A scene without a row here
// clears the current gesture in setCurrentGesture().
constexpr GestureRow kGestures[] = {
    {SceneCodes::SCENE_THUMBUP, "thumbup"}, {SceneCodes::SCENE_VICTORY, "victory"}, {SceneCodes::SCENE_FIST, "fist"},
    {SceneCodes::SCENE_POINTER, "pointer"}, {SceneCodes::SCENE_HEART, "heart"},
};

struct NamedCode {
    const char* name;
    int32_t code;
};
constexpr NamedCode kPaths[] = {
    {"translation", glTFAnimator::PATH_TRANSLATION},
    {"rotation", glTFAnimator::PATH_ROTATION},
    {"scale", glTFAnimator::PATH_SCALE},
    {"weights", glTFAnimator::PATH_WEIGHTS},
};
constexpr NamedCode kInterpolations[] = {
    {"LINEAR", glTFAnimator::INTERPOLATION_LINEAR},
    {"STEP", glTFAnimator::INTERPOLATION_STEP},
    {"CATMULLROMSPLINE", glTFAnimator::INTERPOLATION_CATMULLROMSPLINE},
    {"CUBICSPLINE", glTFAnimator::INTERPOLATION_CUBICSPLINE},
};

// Matches the exact spelling, case included. An unlisted name is no error but yields the fallback,
// so an interpolation written "step" is played as LINEAR.
template <size_t N>
int32_t codeOf(const NamedCode (&table)[N], const std::string& name, int32_t fallback) {
    for (const NamedCode& row : table) {
        if (name == row.name) return row.code;
    }
    return fallback;
}

// A cubic spline stores in-tangent, value and out-tangent for every key.
constexpr size_t kCubicElementsPerKey = 3;

// The factor between keys and stored elements: 4 keys need 12 elements for a cubic spline and 4
// for the other kinds.
size_t elementsPerKey(int32_t interpolation) {
    return interpolation == glTFAnimator::INTERPOLATION_CUBICSPLINE ? kCubicElementsPerKey : 1;
}

// The elements of an accessor, checked to lie within its buffer view and buffer. Elements are tightly
// packed; components are read little-endian at their own width.
class AccessorData {
  public:
    // An empty string when the accessor can be read; otherwise why not.
    std::string open(const tinygltf::Model& model, int index) {
        char text[96];
        if (index < 0 || static_cast<size_t>(index) >= model.accessors.size()) {
            snprintf(text, sizeof text, "accessor %d does not exist", index);
            return text;
        }
        const tinygltf::Accessor& accessor = model.accessors[index];
        if (accessor.sparse.isSparse) return "a sparse accessor is not read";
        if (accessor.bufferView < 0 || static_cast<size_t>(accessor.bufferView) >= model.bufferViews.size()) {
            snprintf(text, sizeof text, "buffer view %d does not exist", accessor.bufferView);
            return text;
        }
        const tinygltf::BufferView& view = model.bufferViews[accessor.bufferView];
        if (view.buffer < 0 || static_cast<size_t>(view.buffer) >= model.buffers.size()) {
            snprintf(text, sizeof text, "buffer %d does not exist", view.buffer);
            return text;
        }
        const std::vector<unsigned char>& bytes = model.buffers[view.buffer].data;
        if (bytes.empty()) return "its buffer holds no bytes";
        // Compares by subtraction because offset + length could wrap around for huge values in the
        // file. The first test keeps the subtraction itself from going below zero.
        if (view.byteOffset > bytes.size() || view.byteLength > bytes.size() - view.byteOffset) {
            return "its buffer view reaches past its buffer";
        }
        mComponentType = accessor.componentType;
        switch (mComponentType) {
            case TINYGLTF_COMPONENT_TYPE_BYTE:
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
            case TINYGLTF_COMPONENT_TYPE_SHORT:
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT:
            case TINYGLTF_COMPONENT_TYPE_INT:
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT:
            case TINYGLTF_COMPONENT_TYPE_FLOAT:
                break;
            default:
                snprintf(text, sizeof text, "component type %d is not read", mComponentType);
                return text;
        }
        mComponents = tinygltf::GetNumComponentsInType(static_cast<uint32_t>(accessor.type));
        if (mComponents <= 0) {
            snprintf(text, sizeof text, "element type %d is not read", accessor.type);
            return text;
        }
        mComponentSize = tinygltf::GetComponentSizeInBytes(static_cast<uint32_t>(mComponentType));
        // For a VEC3 of floats this is 4 x 3 = 12 bytes. It cannot be 0 here, since unknown
        // component and element types have returned above, so the division below is defined.
        mElementSize = static_cast<size_t>(mComponentSize) * static_cast<size_t>(mComponents);
        // Example: a view of 100 bytes with an accessor offset of 4 has room for 96 / 12 = 8
        // elements of 12 bytes; a count of 9 is refused.
        if (accessor.byteOffset > view.byteLength ||
            accessor.count > (view.byteLength - accessor.byteOffset) / mElementSize) {
            return "its elements reach past its buffer view";
        }
        // Points into the model's own buffer without copying, so the model must stay alive and
        // unchanged while this object is read. On a fresh object a refused accessor leaves the
        // count at 0.
        mData = bytes.data() + view.byteOffset + accessor.byteOffset;
        mCount = accessor.count;
        mType = accessor.type;
        mNormalized = accessor.normalized;
        return std::string();
    }

    size_t count() const { return mCount; }
    int type() const { return mType; }
    int components() const { return mComponents; }

    // Component c of element i; normalised integers as glTF 2.0 defines them (signed: max(c / max, -1)),
    // other integers by their value.
    float component(size_t i, int c) const {
        // No bounds are checked here: i must be below count() and c below components(), and open()
        // must have succeeded.
        const uint8_t* at = mData + i * mElementSize + static_cast<size_t>(c) * mComponentSize;
        ByteBuffer bytes(at, static_cast<uint32_t>(mComponentSize));
        switch (mComponentType) {
            case TINYGLTF_COMPONENT_TYPE_BYTE: {
                const float v = static_cast<float>(static_cast<int8_t>(at[0]));
                // A signed byte reaches -128, and -128 / 127 is about -1.008; the lower bound
                // brings it back to -1.
                return mNormalized ? std::max(v / 127.0f, -1.0f) : v;
            }
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: {
                const float v = static_cast<float>(at[0]);
                return mNormalized ? v / 255.0f : v;
            }
            case TINYGLTF_COMPONENT_TYPE_SHORT: {
                const float v = static_cast<float>(bytes.getShort());
                return mNormalized ? std::max(v / 32767.0f, -1.0f) : v;
            }
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
                // The mask drops the sign: the bits 0xffff read as 65535, not as -1.
                const float v = static_cast<float>(bytes.getShort() & 0xffff);
                return mNormalized ? v / 65535.0f : v;
            }
            case TINYGLTF_COMPONENT_TYPE_INT:
                return static_cast<float>(bytes.getInt());
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT:
                return static_cast<float>(static_cast<uint32_t>(bytes.getInt()));
            // Only floats arrive here, because open() refuses every component type without a case
            // of its own.
            default:
                return bytes.getFloat();
        }
    }

  private:
    const uint8_t* mData = nullptr;
    size_t mCount = 0;
    size_t mElementSize = 0;
    int mType = 0;
    int mComponentType = 0;
    int mComponentSize = 0;
    int mComponents = 0;
    bool mNormalized = false;
};

// Fills track from one channel; an empty string when it can be played, otherwise why not.
std::string buildTrack(const tinygltf::Model& model, const tinygltf::Animation& animation,
                       const tinygltf::AnimationChannel& channel, Track& track) {
    char text[128];
    // Node and sampler indices come straight from the file and are used as subscripts later, so
    // both are checked before anything is read through them.
    if (channel.target_node < 0 || static_cast<size_t>(channel.target_node) >= model.nodes.size()) {
        snprintf(text, sizeof text, "target node %d does not exist", channel.target_node);
        return text;
    }
    if (channel.sampler < 0 || static_cast<size_t>(channel.sampler) >= animation.samplers.size()) {
        snprintf(text, sizeof text, "sampler %d does not exist", channel.sampler);
        return text;
    }
    const tinygltf::AnimationSampler& sampler = animation.samplers[channel.sampler];
    track.node = channel.target_node;
    track.path = codeOf(kPaths, channel.target_path, glTFAnimator::PATH_TRANSLATION);
    track.interpolation = codeOf(kInterpolations, sampler.interpolation, glTFAnimator::INTERPOLATION_LINEAR);

    AccessorData input;
    std::string fault = input.open(model, sampler.input);
    if (!fault.empty()) return "key times: " + fault;
    if (input.count() == 0) return "no key times";
    track.times.resize(input.count());
    for (size_t i = 0; i < input.count(); ++i) {
        const float t = input.component(i, 0);
        // glTF 2.0: from 0 on and increasing. Equal neighbours are let through as a jump.
        if (!std::isfinite(t) || t < 0.0f || (i > 0 && t < track.times[i - 1])) {
            return "key times do not ascend from 0";
        }
        track.times[i] = t;
    }

    AccessorData output;
    fault = output.open(model, sampler.output);
    if (!fault.empty()) return "key values: " + fault;
    // At least 1, since an empty list of key times has returned above; the division for weights
    // relies on that.
    const size_t entries = track.times.size() * elementsPerKey(track.interpolation);

    if (track.path == glTFAnimator::PATH_WEIGHTS) {
        if (output.type() != TINYGLTF_TYPE_SCALAR) return "weights are not scalars";
        // The number of targets is not stored with the channel but follows from the counts: 10
        // LINEAR keys with 520 scalars give 52 weights per key. A cubic spline has 30 entries for
        // 10 keys and needs 1560 scalars for the same 52. A remainder is ignored.
        const size_t perKey = output.count() / entries;
        if (perKey == 0) {
            snprintf(text, sizeof text, "%zu keys need at least as many weights, the output has %zu",
                     track.times.size(), output.count());
            return text;
        }
        const size_t kept = std::min(perKey, static_cast<size_t>(kMaxMorphTargets));
        track.weights.resize(entries);
        for (size_t e = 0; e < entries; ++e) {
            Weights& key = track.weights[e];
            // Holds the number of weights in the file, which may exceed the kMaxMorphTargets that
            // are stored. It is therefore no bound for reading weightValues.
            key.weightCount = static_cast<int32_t>(std::min(perKey, static_cast<size_t>(INT32_MAX)));
            // The weights of one entry lie side by side: with 52 per key, weight 3 of entry 2 is
            // scalar 2 x 52 + 3 = 107.
            for (size_t k = 0; k < kept; ++k) key.weightValues[k] = output.component(e * perKey + k, 0);
        }
        return std::string();
    }

    // The sampling functions index the values by key without a check, so a short output must be
    // refused here. Surplus values are stored but not reached by any key.
    if (output.count() < entries) {
        snprintf(text, sizeof text, "%zu keys need %zu key values, the output has %zu", track.times.size(), entries,
                 output.count());
        return text;
    }
    // Each element gives its first four components (all that a translation, rotation or scale has);
    // what an element lacks stays 0.
    const int read = std::min(output.components(), 4);
    track.values.assign(output.count(), glm::vec4(0.0f));
    for (size_t i = 0; i < output.count(); ++i) {
        for (int c = 0; c < read; ++c) track.values[i][c] = output.component(i, c);
    }
    return std::string();
}

// The keys around a track time: a and b, and how far between them (f in [0, 1]) over span seconds.
struct KeyPair {
    size_t a = 0;
    size_t b = 0;
    float f = 0.0f;
    float span = 0.0f;
};

// Finds the interval by a linear search; times must not be empty. A time at or before the first
// key gives key 0 twice, one after the last key gives the last key twice. With keys at 0, 0.5 and
// 2, time 0.8 gives a = 1, b = 2, span = 1.5 and f = 0.3 / 1.5 = 0.2.
KeyPair keyPair(const std::vector<float>& times, float t) {
    KeyPair key;
    const size_t last = times.size() - 1;
    if (t <= times[0]) return key;
    key.a = key.b = last;
    for (size_t i = 0; i < last; ++i) {
        // With equal neighbours the first one matches: for keys at 0, 1, 1 and 2, time 1 gives key
        // 1, and any time just after it lies between keys 2 and 3. That is how the value jumps.
        if (t == times[i]) {
            key.a = key.b = i;
            break;
        }
        if (t > times[i] && t < times[i + 1]) {
            key.a = i;
            key.b = i + 1;
            break;
        }
    }
    if (key.a != key.b) {
        key.span = times[key.b] - times[key.a];
        key.f = key.span > 0.0f ? std::clamp((t - times[key.a]) / key.span, 0.0f, 1.0f) : 0.0f;
    }
    return key;
}

// The cubic Hermite spline of glTF 2.0 between value v0 with out-tangent b0 and value v1 with
// in-tangent a1, at s in [0, 1] of a key interval of span seconds.
template <typename T>
T hermite(const T& v0, const T& b0, const T& a1, const T& v1, float s, float span) {
    // At s = 0 the factors leave v0 alone, at s = 1 v1 alone. At s = 0.5 both values count 0.5 and
    // the tangents 0.125 and -0.125 times span. The tangents are given per second, hence the
    // scaling by the length of the interval.
    const float s2 = s * s;
    const float s3 = s2 * s;
    return (2.0f * s3 - 3.0f * s2 + 1.0f) * v0 + span * (s3 - 2.0f * s2 + s) * b0 + (-2.0f * s3 + 3.0f * s2) * v1 +
           span * (s3 - s2) * a1;
}

// The track's value at its key pair: x, y, z (and w for rotations, which the caller slerps itself
// for LINEAR).
glm::vec4 sampleValue(const Track& track, const KeyPair& key) {
    const std::vector<glm::vec4>& v = track.values;
    if (track.interpolation == glTFAnimator::INTERPOLATION_CUBICSPLINE) {
        const size_t a = key.a * kCubicElementsPerKey;
        const size_t b = key.b * kCubicElementsPerKey;
        // The value is the middle one of the key's three elements: key 2 starts at element 6, so
        // its value is element 7.
        if (key.a == key.b) return v[a + 1];
        // Between keys 1 and 2 this reads elements 4 and 5 (value and out-tangent of key 1) and 6
        // and 7 (in-tangent and value of key 2).
        return hermite(v[a + 1], v[a + 2], v[b], v[b + 1], key.f, key.span);
    }
    // STEP holds the earlier key's value over the whole interval, whatever f says.
    if (track.interpolation == glTFAnimator::INTERPOLATION_STEP || key.a == key.b) return v[key.a];
    return v[key.a] + key.f * (v[key.b] - v[key.a]);
}

// glTF stores a rotation as x, y, z, w, while this glm constructor takes w first.
glm::quat toQuat(const glm::vec4& v) {
    return glm::quat(v.w, v.x, v.y, v.z);
}

glm::quat sampleRotation(const Track& track, const KeyPair& key) {
    if (track.interpolation == glTFAnimator::INTERPOLATION_CUBICSPLINE ||
        track.interpolation == glTFAnimator::INTERPOLATION_STEP || key.a == key.b) {
        glm::quat q = toQuat(sampleValue(track, key));
        if (track.interpolation == glTFAnimator::INTERPOLATION_CUBICSPLINE) {
            const float length = glm::length(q);
            // A spline through unit quaternions leaves the unit sphere between keys, and mat4_cast
            // expects unit length; without this step the node would be distorted. A zero
            // quaternion is left as it is, to avoid dividing by 0.
            if (length > 0.0f) q = q / length;
        }
        return q;
    }
    // Slerp turns at constant speed along the shorter arc and keeps unit length, which blending
    // the four components one by one would not.
    return glm::slerp(toQuat(track.values[key.a]), toQuat(track.values[key.b]), key.f);
}

// Follows the same key layout as sampleValue(), for one morph target. k must be below
// kMaxMorphTargets, the number buildTrack() stores at most.
float sampleWeight(const Track& track, const KeyPair& key, int k) {
    const std::vector<Weights>& w = track.weights;
    if (track.interpolation == glTFAnimator::INTERPOLATION_CUBICSPLINE) {
        const size_t a = key.a * kCubicElementsPerKey;
        const size_t b = key.b * kCubicElementsPerKey;
        if (key.a == key.b) return w[a + 1].weightValues[k];
        return hermite(w[a + 1].weightValues[k], w[a + 2].weightValues[k], w[b].weightValues[k],
                       w[b + 1].weightValues[k], key.f, key.span);
    }
    const float va = w[key.a].weightValues[k];
    if (track.interpolation == glTFAnimator::INTERPOLATION_STEP || key.a == key.b) return va;
    return va + key.f * (w[key.b].weightValues[k] - va);
}

// The key pair of a track at its animation's current time; false when the animation is unknown or
// stopped. Asking may stop a one-shot run or move its loop section (AnimationStatus).
bool trackKeys(std::map<std::string, AnimationStatus>& statuses, const Track& track, bool gestureActive, KeyPair& key) {
    const auto status = statuses.find(track.animationName);
    if (status == statuses.end() || status->second.isStopped() || track.times.empty()) return false;
    // Each track wraps at its own last key, not at the longest of the animation: in a looped run
    // at 2.5 s, a track of 2 s reads 0.5 while a track of 3 s reads 2.5.
    const float duration = track.times.back();
    float t = 0.0f;
    // A track whose only key time is 0 has no length to divide by. It stays at t = 0 and does not
    // touch the play state.
    if (duration != 0.0f) status->second.calculateAnimationTime(duration, t, gestureActive);
    key = keyPair(track.times, t);
    return true;
}

// The inverse, or the identity for a matrix without one (a node scaled to 0), so that no NaN reaches
// the skin.
glm::mat4 inverseOrIdentity(const glm::mat4& m) {
    const float det = glm::determinant(m);
    if (!std::isfinite(det) || det == 0.0f) return glm::mat4(1.0f);
    return glm::inverse(m);
}

}  // namespace

glTFAnimator::glTFAnimator() = default;
glTFAnimator::~glTFAnimator() = default;

void glTFAnimator::buildAnimation(const tinygltf::Model& model) {
    // Starting empty makes a second call replace the tracks and clocks instead of adding to them;
    // all play states are lost with it.
    mTracks.clear();
    mAnimationStatus.clear();
    mAnimationCount = static_cast<int32_t>(model.animations.size());
    mCurrentGesture = kNoGesture;
    for (size_t i = 0; i < model.animations.size(); ++i) {
        const tinygltf::Animation& animation = model.animations[i];
        std::string name = animation.name;
        if (name.empty()) {
            char text[32];
            // The index counts all animations, not just the unnamed ones: an unnamed third
            // animation becomes "animation_2", whatever the first two are called.
            snprintf(text, sizeof text, "animation_%zu", i);
            name = text;
        }
        // An existing entry stays, so animations of the same name run on one clock and start
        // together. The entry is made before the channels are read, so the name can be played even
        // if all its channels are dropped.
        mAnimationStatus.emplace(name, AnimationStatus());
        for (size_t c = 0; c < animation.channels.size(); ++c) {
            Track track;
            track.animationName = name;
            const std::string fault = buildTrack(model, animation, animation.channels[c], track);
            if (!fault.empty()) {
                ALOGW("animation %s, channel %zu: %s; the channel is dropped", name.c_str(), c, fault.c_str());
                continue;
            }
            mTracks[track.node].push_back(std::move(track));
        }
    }
}

void glTFAnimator::play(const std::string& name, bool loop) {
    const auto status = mAnimationStatus.find(name);
    if (status != mAnimationStatus.end()) status->second.play(loop);
}

void glTFAnimator::setGestureLoopSectionTime(const std::string& name, float start, float end) {
    const auto status = mAnimationStatus.find(name);
    if (status != mAnimationStatus.end()) status->second.setGestureLoopSectionTime(start, end);
}

void glTFAnimator::setCurrentGesture(SceneCodes::SceneType scene) {
    for (const GestureRow& row : kGestures) {
        if (row.scene != scene) continue;
        // Set even if the model has no such animation. While it names a running animation,
        // getCurrentAnimation() lets the loop section of that animation repeat.
        mCurrentGesture = row.animation;
        const auto status = mAnimationStatus.find(mCurrentGesture);
        if (status != mAnimationStatus.end()) {
            // Does nothing while the animation runs, so reporting the same gesture on every frame
            // does not restart it.
            status->second.checkGestureAnimationStart();
        } else {
            ALOGD("gesture : %s is detected, but no animation for that gesture.", row.animation);
        }
        return;
    }
    mCurrentGesture = kNoGesture;
    ALOGD("gesture is not defined for this scene type(%d). please check.", static_cast<int>(scene));
}

void glTFAnimator::resetCurrentGesture() {
    // The animation is not stopped. It merely no longer returns to the start of its loop section
    // and plays on from there.
    mCurrentGesture = kNoGesture;
}

// Multiplies the node's animated local transform onto m, so the caller passes the identity to get
// the transform alone. False means that the node has no tracks, and m is then unchanged. A node
// whose tracks are all stopped still yields true, with its rest transform.
bool glTFAnimator::getCurrentAnimation(std::map<int, ModelNode>& nodes, int node, glm::mat4& m) {
    const auto tracks = mTracks.find(node);
    if (tracks == mTracks.end()) return false;
    glm::vec3 translation(0.0f);
    glm::quat rotation(1.0f, 0.0f, 0.0f, 0.0f);
    glm::vec3 scale(1.0f);
    bool hasTranslation = false;
    bool hasRotation = false;
    bool hasScale = false;
    // Tracks are applied in the order they were read: if two running animations move the same part
    // of a node, the later track wins.
    for (const Track& track : tracks->second) {
        KeyPair key;
        if (!trackKeys(mAnimationStatus, track, track.animationName == mCurrentGesture, key)) continue;
        switch (track.path) {
            case PATH_TRANSLATION:
                translation = glm::vec3(sampleValue(track, key));
                hasTranslation = true;
                break;
            case PATH_ROTATION:
                rotation = sampleRotation(track, key);
                hasRotation = true;
                break;
            case PATH_SCALE:
                scale = glm::vec3(sampleValue(track, key));
                hasScale = true;
                break;
            // Weight tracks move no matrix; getCurrentMorphWeight() reads them.
            default:
                break;
        }
    }
    const auto rest = nodes.find(node);
    if (rest != nodes.end()) {
        // Each part falls back on its own: a node with just a rotation track keeps the translation
        // and scale of its rest pose.
        if (!hasTranslation) translation = rest->second.restTranslation;
        if (!hasRotation) rotation = rest->second.restRotation;
        if (!hasScale) scale = rest->second.restScale;
        if (rest->second.restIsMatrix && !hasRotation && !hasScale) {
            // The matrix keeps its upper 3 x 3; only a translation track moves it.
            glm::mat4 local = rest->second.fileMatrix;
            local[3] = glm::vec4(translation, 1.0f);
            m = m * local;
            return true;
        }
    }
    const glm::mat4 identity(1.0f);
    // Read from the right: scale, then rotate, then translate, the order glTF prescribes for a
    // node.
    m = m * glm::translate(identity, translation) * glm::mat4_cast(rotation) * glm::scale(identity, scale);
    return true;
}

void glTFAnimator::getCurrentMorphWeight(int node, WeightAnimation& animated) {
    const auto tracks = mTracks.find(node);
    if (tracks == mTracks.end()) return;
    for (const Track& track : tracks->second) {
        KeyPair key;
        if (!trackKeys(mAnimationStatus, track, false, key) || track.path != PATH_WEIGHTS) continue;
        // Bounded twice, by the weights the node has and by those a key can store. Targets without
        // a running track keep their previous weight, as nothing is reset here.
        for (int k = 0; k < animated.count && k < kMaxMorphTargets; ++k) {
            animated.weights[k] = sampleWeight(track, key, k);
        }
    }
}

void glTFAnimator::buildSubConstantAnimationParameter(std::map<int, ModelNode>& nodes, int node) {
    // Cleared here and not in the recursive function, which would otherwise forget the nodes it
    // has come through.
    mVisitedNodes.clear();
    buildConstantSkins(nodes, node);
}

void glTFAnimator::buildConstantSkins(std::map<int, ModelNode>& nodes, int node) {
    const auto it = nodes.find(node);
    if (it == nodes.end()) return;
    if (!mVisitedNodes.insert(node).second) {
        ALOGW("node %d is reached twice: not followed again", node);
        return;
    }
    const ModelNode& record = it->second;
    if (record.skeleton >= 0) {
        mVisitedJoints.clear();
        // Starts at the identity, so these bind matrices leave out whatever stands above the
        // skeleton root.
        buildSubConstantSkinAnimationParameter(nodes, node, record.skeleton, glm::mat4(1.0f));
        ModelNode& skinned = nodes.at(node);
        for (int joint : record.joints) {
            const auto found = nodes.find(joint);
            // Joints met by the walk from the skeleton root already have their matrix; the rest
            // are not below that root and take the inverse of their global matrix instead.
            if (found == nodes.end() || mVisitedJoints.count(joint) != 0) continue;
            skinned.inverseBindMatrices.emplace(joint, inverseOrIdentity(found->second.globalMatrix));
        }
    }
    for (int child : record.children) buildConstantSkins(nodes, child);
}

void glTFAnimator::buildSubConstantSkinAnimationParameter(std::map<int, ModelNode>& nodes, int skinnedNode, int joint,
                                                          const glm::mat4& parent) {
    const auto skinned = nodes.find(skinnedNode);
    const auto it = nodes.find(joint);
    if (skinned == nodes.end() || it == nodes.end()) return;
    if (!mVisitedJoints.insert(joint).second) {
        ALOGW("joint %d of the skin of node %d is reached twice: not followed again", joint, skinnedNode);
        return;
    }
    // The rest position is built up along the chain: a root moved by 1 and a child by 2 along x
    // put the child at 3, and its inverse bind matrix moves by -3.
    const glm::mat4 m = parent * it->second.localMatrix;
    // Matrices read from the file stay; emplace adds only what the skin lacks.
    skinned->second.inverseBindMatrices.emplace(joint, inverseOrIdentity(m));
    for (int child : it->second.children) buildSubConstantSkinAnimationParameter(nodes, skinnedNode, child, m);
}

void glTFAnimator::buildAnimationParameter(const std::vector<int>& roots, std::map<int, ModelNode>& nodes,
                                           const AvatarControl& control) {
    // Done once, before any node is visited, so that all tracks of the frame are sampled from the
    // same reading of the clock.
    for (auto& status : mAnimationStatus) status.second.updateTime();
    const glm::mat4 identity(1.0f);
    mVisitedNodes.clear();
    for (int root : roots) buildSubNodeAnimationParameter(nodes, root, identity, control);
    // Without clearing, the second walk would stop at each root, as the first has marked them all.
    // The skins wait until every root is done because a joint may lie under a different root than
    // its mesh.
    mVisitedNodes.clear();
    for (int root : roots) buildSkinAnimationParameter(nodes, root);
}

void glTFAnimator::buildSubNodeAnimationParameter(std::map<int, ModelNode>& nodes, int node, glm::mat4 parent,
                                                  const AvatarControl& control) {
    const auto it = nodes.find(node);
    if (it == nodes.end() || !mVisitedNodes.insert(node).second) return;
    ModelNode& record = it->second;
    const glm::mat4 identity(1.0f);
    const glm::mat4 r = glm::mat4_cast(record.restRotation);
    const glm::mat4 t = glm::translate(identity, record.restTranslation);
    const glm::mat4 s = glm::scale(identity, record.restScale);
    // The rest transform T x R x S; a matrix that does not decompose stands for it unchanged.
    const glm::mat4 rest = record.restIsMatrix ? record.fileMatrix : t * r * s;
    // Must be the identity, since getCurrentAnimation() multiplies onto it.
    glm::mat4 local(1.0f);
    // Nodes under control do not ask for their tracks here: eye and head follow the tracked face
    // even while an animation moves the rest of the model.
    if (record.controlType == CONTROL_TYPE_EYE || record.controlType == CONTROL_TYPE_HEAD) {
        // The control's rotation goes between the rest translation and the rest rotation:
        // T x turn x R x S = T x turn x inverse(T) x rest.
        glm::mat4 turn(1.0f);
        if (record.controlType == CONTROL_TYPE_HEAD) {
            turn = glm::mat4_cast(glm::inverse(control.mHeadRotation));
        } else if (control.mEyeType == 0) {
            turn = control.mEyeMatrix;
        }
        // Turns the node about its own rest position instead of its parent's origin. Written with
        // the whole rest matrix, it also works for a matrix that cannot be split into rotation and
        // scale.
        local = t * turn * glm::translate(identity, -record.restTranslation) * rest;
    } else if (!getCurrentAnimation(nodes, node, local)) {
        local = rest;
    }
    record.localMatrix = local;
    // Must be set before the children are visited, since they receive it as their parent matrix.
    record.globalMatrix = parent * local;
    if (record.flags & ModelNode::kFlagMorphTargets) getCurrentMorphWeight(node, record.weightAnimation);
    for (int child : record.children) buildSubNodeAnimationParameter(nodes, child, record.globalMatrix, control);
}

void glTFAnimator::buildSkinAnimationParameter(std::map<int, ModelNode>& nodes, int node) {
    const auto it = nodes.find(node);
    if (it == nodes.end() || !mVisitedNodes.insert(node).second) return;
    const ModelNode& record = it->second;
    if (record.skeleton >= 0) {
        const auto root = nodes.find(record.skeleton);
        if (root != nodes.end()) {
            glm::mat4 p(1.0f);
            const auto parent = root->second.parent == -1 ? nodes.end() : nodes.find(root->second.parent);
            // The parent of the skeleton root need not be a joint, yet its movement carries the
            // whole skeleton. A root without a known parent starts from the identity.
            if (parent != nodes.end()) p = parent->second.globalMatrix;
            // Takes the skinned node's own transform out again, so that the joint matrices are
            // expressed in the space of that node.
            const glm::mat4 n = inverseOrIdentity(record.globalMatrix);
            mVisitedJoints.clear();
            buildSubSkinAnimationParameter(nodes, node, record.skeleton, p, n);
            // Joints outside the skeleton's subtree (under another root of the scene) follow their own
            // global matrices.
            ModelNode& skinned = nodes.at(node);
            for (int joint : record.joints) {
                const auto found = nodes.find(joint);
                // Skips the joints that the walk from the skeleton root has just computed, so that
                // they are not overwritten.
                if (found == nodes.end() || mVisitedJoints.count(joint) != 0) continue;
                const glm::mat4& inverseBind =
                    skinned.inverseBindMatrices.emplace(joint, glm::mat4(1.0f)).first->second;
                skinned.jointMatrices[joint] = n * found->second.globalMatrix * inverseBind;
            }
        }
    }
    // Runs for nodes with and without a skin, as further skinned meshes may hang below either.
    for (int child : record.children) buildSkinAnimationParameter(nodes, child);
}

void glTFAnimator::buildSubSkinAnimationParameter(std::map<int, ModelNode>& nodes, int skinnedNode, int joint,
                                                  const glm::mat4& parent, const glm::mat4& inverseNodeGlobal) {
    const auto skinned = nodes.find(skinnedNode);
    const auto it = nodes.find(joint);
    if (skinned == nodes.end() || it == nodes.end() || !mVisitedJoints.insert(joint).second) return;
    const glm::mat4 m = parent * it->second.localMatrix;
    // A joint still without a bind matrix gets the identity, which then stays in the map for later
    // frames.
    const glm::mat4& inverseBind = skinned->second.inverseBindMatrices.emplace(joint, glm::mat4(1.0f)).first->second;
    // From the right: out of the bind pose, to the joint's current place, into the node's space.
    // With shifts along x, an inverse bind of -2, a joint at 7 and a node at 5 add up to 0, so the
    // vertex stays where it was modelled; a joint at 8 moves it by 1.
    skinned->second.jointMatrices[joint] = inverseNodeGlobal * m * inverseBind;
    for (int child : it->second.children) {
        buildSubSkinAnimationParameter(nodes, skinnedNode, child, m, inverseNodeGlobal);
    }
}
