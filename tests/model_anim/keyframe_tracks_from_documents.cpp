// Building the keyframe tracks of a parsed document: names and codes, key values as they are stored,
// weights per key, normalised integer outputs, and channels that cannot be read, which are dropped with
// a warning instead of being followed.
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <android/log.h>
#include <gtest/gtest.h>
#include <vexhost/TestHooks.h>

#include "AnimatedModel.h"

namespace {

using animtest::ModelBuilder;
using Track = glTFAnimator::AnimationTrack;

// The single track of a node; a failure, and an empty track, when the node has none or several.
const Track& onlyTrack(const glTFAnimator& animator, int node) {
    // The empty track is static because the function returns a reference, which must outlive the
    // call.
    static const Track kNone;
    const auto it = animator.tracks().find(node);
    if (it == animator.tracks().end() || it->second.size() != 1) {
        // ADD_FAILURE records the failure and carries on. The fatal ASSERT macros return without a
        // value, so they can't be used in a function that returns a track.
        ADD_FAILURE() << "node " << node << " has no single track";
        return kNone;
    }
    return it->second.front();
}

// Statuses are kept per name and tracks per channel. Four animations on one node therefore give
// four tracks but only three statuses, because both "wave" animations share one.
TEST(KeyframeTracks, AnUnnamedAnimationIsNamedByItsIndexAndOneNameSharesOneStatus) {
    ModelBuilder b;
    const int node = b.node();
    const int times = b.floats({0.0f, 1.0f});
    const int values = b.floats({0, 0, 0, 1, 0, 0}, TINYGLTF_TYPE_VEC3);
    // The empty name is third in the list, at index 2, which gives "animation_2". All four
    // channels read the same two accessors, so the tracks differ only by animation.
    for (const char* name : {"idle", "wave", "", "wave"})
        b.channel(b.animation(name), node, "translation", times, values);

    glTFAnimator animator;
    animator.buildAnimation(b.model);
    std::vector<std::string> names;
    for (const auto& s : animator.statuses()) names.push_back(s.first);
    // The expected names are in alphabetical order, as the status map yields them, and not in file
    // order. The tracks below keep file order.
    EXPECT_EQ((std::vector<std::string>{"animation_2", "idle", "wave"}), names);
    for (const auto& s : animator.statuses()) EXPECT_TRUE(s.second.isStopped());

    const std::vector<Track>& tracks = animator.tracks().at(node);
    ASSERT_EQ(4u, tracks.size());  // in file order of their animations
    EXPECT_EQ("idle", tracks[0].animationName);
    EXPECT_EQ("wave", tracks[1].animationName);
    EXPECT_EQ("animation_2", tracks[2].animationName);
    EXPECT_EQ("wave", tracks[3].animationName);
    EXPECT_EQ("none", animator.currentGesture());
}

TEST(KeyframeTracks, PathsAndInterpolationsMapToTheirCodesWithTranslationAndLinearForAnyOther) {
    struct Case {
        const char* path;
        const char* interpolation;
        int32_t pathCode;
        int32_t interpolationCode;
    };
    // Each known path and interpolation appears in one row. The last row has an unknown path and a
    // lower-case "step", so it also shows that the match is case-sensitive: "step" becomes LINEAR,
    // not STEP.
    const Case cases[] = {
        {"translation", "LINEAR", glTFAnimator::PATH_TRANSLATION, glTFAnimator::INTERPOLATION_LINEAR},
        {"rotation", "STEP", glTFAnimator::PATH_ROTATION, glTFAnimator::INTERPOLATION_STEP},
        {"scale", "CATMULLROMSPLINE", glTFAnimator::PATH_SCALE, glTFAnimator::INTERPOLATION_CATMULLROMSPLINE},
        {"weights", "CUBICSPLINE", glTFAnimator::PATH_WEIGHTS, glTFAnimator::INTERPOLATION_CUBICSPLINE},
        {"pointer", "step", glTFAnimator::PATH_TRANSLATION, glTFAnimator::INTERPOLATION_LINEAR},
    };
    for (const Case& c : cases) {
        ModelBuilder b;
        const int node = b.node();
        // One key needs one value, or three for a cubic spline, so twelve scalars are enough for
        // every row. The surplus must not cause the channel to be dropped, or onlyTrack would
        // fail.
        b.channel(b.animation("a"), node, c.path, b.floats({0.0f}), b.floats({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}),
                  c.interpolation);
        glTFAnimator animator;
        animator.buildAnimation(b.model);
        const Track& track = onlyTrack(animator, node);
        EXPECT_EQ(c.pathCode, track.path) << c.path;
        EXPECT_EQ(c.interpolationCode, track.interpolation) << c.interpolation;
        EXPECT_EQ(node, track.node);
    }
}

TEST(KeyframeTracks, KeyValuesAreStoredOnePerElementWithWhatTheElementLacksAtZero) {
    ModelBuilder b;
    const int node = b.node();
    const int a = b.animation("a");
    // Nine floats make three VEC3 elements, one per key. The fourth component of each stored vec4
    // has no source and must be 0, so the first key is (1, 2, 3, 0).
    b.channel(a, node, "translation", b.floats({0.0f, 0.5f, 1.0f}),
              b.floats({1, 2, 3, 4, 5, 6, 7, 8, 9}, TINYGLTF_TYPE_VEC3));
    // A rotation fills all four components in the order x, y, z, w, as they stand in the buffer.
    // No reordering for a quaternion type happens at this stage.
    b.channel(a, node, "rotation", b.floats({0.0f, 1.0f}),
              b.floats({0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f}, TINYGLTF_TYPE_VEC4));
    glTFAnimator animator;
    animator.buildAnimation(b.model);
    const std::vector<Track>& tracks = animator.tracks().at(node);
    ASSERT_EQ(2u, tracks.size());
    EXPECT_EQ((std::vector<float>{0.0f, 0.5f, 1.0f}), tracks[0].times);
    EXPECT_EQ((std::vector<glm::vec4>{{1, 2, 3, 0}, {4, 5, 6, 0}, {7, 8, 9, 0}}), tracks[0].values);
    EXPECT_EQ((std::vector<glm::vec4>{{0.1f, 0.2f, 0.3f, 0.4f}, {0.5f, 0.6f, 0.7f, 0.8f}}), tracks[1].values);
    EXPECT_TRUE(tracks[0].weights.empty());
}

// The weights per key aren't stored in the document. They follow from the output count divided by
// the entries, where the entries are the keys, or three times the keys for a cubic spline. With 2
// keys and 5 weights each, a spline has 30 outputs in 6 entries.
TEST(KeyframeTracks, AWeightsTrackHoldsOneEntryPerKeyAndKeepsTheFirst75Weights) {
    struct Case {
        size_t keys;
        size_t perKey;
        const char* interpolation;
        size_t entries;  // cubic splines hold in-tangent, value and out-tangent per key
    };
    const Case cases[] = {{4, 3, "LINEAR", 4}, {2, 100, "LINEAR", 2}, {2, 5, "CUBICSPLINE", 6}, {3, 75, "STEP", 3}};
    for (const Case& c : cases) {
        ModelBuilder b;
        const int node = b.node();
        std::vector<float> times;
        for (size_t k = 0; k < c.keys; ++k) times.push_back(static_cast<float>(k));
        std::vector<float> weights;
        // Each weight equals its own index in the output, so a wrong value shows which position
        // was read instead. With 3 per key, weight 2 of entry 1 is 5.
        for (size_t i = 0; i < c.entries * c.perKey; ++i) weights.push_back(static_cast<float>(i));
        b.channel(b.animation("a"), node, "weights", b.floats(times), b.floats(weights), c.interpolation);
        glTFAnimator animator;
        animator.buildAnimation(b.model);
        const Track& track = onlyTrack(animator, node);
        ASSERT_EQ(c.entries, track.weights.size()) << c.perKey << " per key";
        EXPECT_TRUE(track.values.empty());
        for (size_t e = 0; e < c.entries; ++e) {
            const glTFAnimator::MORPH_WEIGHT& w = track.weights[e];
            // The count stays at what the document holds, even beyond the capacity of the array:
            // the row with 100 per key reports 100 although only the first kMaxMorphTargets are
            // kept. Code that loops over weightValues has to limit the count itself.
            EXPECT_EQ(static_cast<int32_t>(c.perKey), w.weightCount);
            for (size_t k = 0; k < static_cast<size_t>(kMaxMorphTargets); ++k) {
                // The step from entry to entry is the full count per key, not the number kept.
                // With 100 per key, entry 1 starts at output 100, so the weights cut off from
                // entry 0 must be skipped. Slots past the count hold 0.
                const float expected = k < c.perKey ? static_cast<float>(e * c.perKey + k) : 0.0f;
                ASSERT_EQ(expected, w.weightValues[k]) << "entry " << e << ", weight " << k;
            }
        }
    }
}

TEST(KeyframeTracks, NormalisedIntegerOutputsAreReadAtTheirWidthAndNormalised) {
    struct Case {
        int componentType;
        std::vector<int> raw;
        std::vector<float> expected;
    };
    // Signed values are divided by 32767 or 127 and limited at -1. Without that limit -32768 would
    // give slightly less than -1, so it and -32767 both give -1. Unsigned values are divided by
    // 65535 or 255: 13107 and 51 both give 0.2.
    const Case cases[] = {
        {TINYGLTF_COMPONENT_TYPE_SHORT, {32767, -32768, 16384, -32767}, {1.0f, -1.0f, 16384 / 32767.0f, -1.0f}},
        {TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT, {65535, 0, 13107, 32768}, {1.0f, 0.0f, 0.2f, 32768 / 65535.0f}},
        {TINYGLTF_COMPONENT_TYPE_BYTE, {127, -128, 64, -127}, {1.0f, -1.0f, 64 / 127.0f, -1.0f}},
        {TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE, {255, 0, 51, 128}, {1.0f, 0.0f, 0.2f, 128 / 255.0f}},
    };
    for (const Case& c : cases) {
        ModelBuilder b;
        const int node = b.node();
        const int a = b.animation("a");
        // The same four integers are read once as a single VEC4 and once as four scalars for one
        // key. Both the values path and the weights path must therefore convert them alike.
        b.channel(a, node, "rotation", b.floats({0.0f}), b.integers(c.raw, c.componentType, TINYGLTF_TYPE_VEC4, true));
        b.channel(a, node, "weights", b.floats({0.0f}), b.integers(c.raw, c.componentType, TINYGLTF_TYPE_SCALAR, true));
        glTFAnimator animator;
        animator.buildAnimation(b.model);
        const std::vector<Track>& tracks = animator.tracks().at(node);
        ASSERT_EQ(2u, tracks.size()) << c.componentType;
        for (int i = 0; i < 4; ++i) {
            EXPECT_FLOAT_EQ(c.expected[i], tracks[0].values[0][i]) << c.componentType << " component " << i;
            EXPECT_FLOAT_EQ(c.expected[i], tracks[1].weights[0].weightValues[i]) << c.componentType << " weight " << i;
        }
    }
}

TEST(KeyframeTracks, AnOutputOfIntegersThatAreNotNormalisedGivesTheirValues) {
    ModelBuilder b;
    const int node = b.node();
    // The numbers are chosen to expose a wrong reading: -3 needs a signed type, 200 doesn't fit a
    // signed byte, and normalising would turn 7 into a tiny fraction.
    b.channel(b.animation("a"), node, "translation", b.floats({0.0f}),
              b.integers({-3, 200, 7}, TINYGLTF_COMPONENT_TYPE_SHORT, TINYGLTF_TYPE_VEC3, false));
    glTFAnimator animator;
    animator.buildAnimation(b.model);
    const Track& track = onlyTrack(animator, node);
    ASSERT_EQ(1u, track.values.size());
    EXPECT_EQ(glm::vec4(-3, 200, 7, 0), track.values[0]);
}

// A document with one good channel (to node 0) and one that a fault spoils (to node 1).
struct Spoiled {
    const char* name;
    // Runs after both channels are built and edits the model in place. The int is the index of the
    // animation that holds them.
    std::function<void(ModelBuilder&, int channelAnimation)> spoil;
    const char* reason;  // a piece of the warning
};

TEST(KeyframeTracks, AChannelThatCannotBeReadIsDroppedWithAWarning) {
    // The spoiled channel is added last, so its sampler is the last one. The reference in the
    // return type matters: without it the lambda would return a copy and the edit would not reach
    // the model.
    auto lastSampler = [](ModelBuilder& b, int a) -> tinygltf::AnimationSampler& {
        return b.model.animations[a].samplers.back();
    };
    // Goes on from the sampler to the accessor of its key times. The edit leaves the good channel
    // intact only while each translationX call makes accessors of its own.
    auto inputOf = [lastSampler](ModelBuilder& b, int a) -> tinygltf::Accessor& {
        return b.model.accessors[lastSampler(b, a).input];
    };
    auto outputOf = [lastSampler](ModelBuilder& b, int a) -> tinygltf::Accessor& {
        return b.model.accessors[lastSampler(b, a).output];
    };
    // The rows follow the chain a reader has to walk: channel, sampler, accessor, buffer view,
    // buffer, and then the contents. Each breaks one link and leaves the rest valid, so the
    // expected reason names that link. The spline row keeps 2 outputs where 2 keys with tangents
    // need 2 x 3 = 6.
    const Spoiled cases[] = {
        {"node out of range", [](ModelBuilder& b, int a) { b.model.animations[a].channels.back().target_node = 7; },
         "target node 7 does not exist"},
        {"no node", [](ModelBuilder& b, int a) { b.model.animations[a].channels.back().target_node = -1; },
         "target node -1"},
        {"sampler out of range", [](ModelBuilder& b, int a) { b.model.animations[a].channels.back().sampler = 5; },
         "sampler 5 does not exist"},
        {"input accessor out of range", [lastSampler](ModelBuilder& b, int a) { lastSampler(b, a).input = 99; },
         "key times: accessor 99 does not exist"},
        {"output accessor negative", [lastSampler](ModelBuilder& b, int a) { lastSampler(b, a).output = -1; },
         "key values: accessor -1 does not exist"},
        {"buffer view out of range", [inputOf](ModelBuilder& b, int a) { inputOf(b, a).bufferView = 42; },
         "buffer view 42 does not exist"},
        {"buffer out of range",
         [inputOf](ModelBuilder& b, int a) { b.model.bufferViews[inputOf(b, a).bufferView].buffer = 3; },
         "buffer 3 does not exist"},
        {"buffer without bytes",
         [outputOf](ModelBuilder& b, int a) {
             // The added buffer has no data and gets index 1, next to the one buffer the builder
             // fills. The index itself is valid, so only the missing bytes can be the reason.
             b.model.buffers.emplace_back();
             b.model.bufferViews[outputOf(b, a).bufferView].buffer = 1;
         },
         "holds no bytes"},
        {"view past its buffer",
         [outputOf](ModelBuilder& b, int a) {
             tinygltf::BufferView& view = b.model.bufferViews[outputOf(b, a).bufferView];
             // From its offset, the view now runs 4 bytes past the end of the buffer, which is the
             // size of one float.
             view.byteLength = b.model.buffers[0].data.size() - view.byteOffset + 4;
         },
         "buffer view reaches past its buffer"},
        {"elements past their view", [outputOf](ModelBuilder& b, int a) { outputOf(b, a).byteOffset = 4; },
         "elements reach past its buffer view"},
        {"huge count", [inputOf](ModelBuilder& b, int a) { inputOf(b, a).count = size_t(1) << 60; },
         "elements reach past its buffer view"},
        {"sparse", [outputOf](ModelBuilder& b, int a) { outputOf(b, a).sparse.isSparse = true; }, "sparse"},
        {"unknown component type",
         [outputOf](ModelBuilder& b, int a) { outputOf(b, a).componentType = TINYGLTF_COMPONENT_TYPE_DOUBLE; },
         "component type"},
        {"no key times", [inputOf](ModelBuilder& b, int a) { inputOf(b, a).count = 0; }, "no key times"},
        {"fewer values than keys", [outputOf](ModelBuilder& b, int a) { outputOf(b, a).count = 1; },
         "2 keys need 2 key values, the output has 1"},
        {"cubic spline without tangents",
         [lastSampler](ModelBuilder& b, int a) { lastSampler(b, a).interpolation = "CUBICSPLINE"; },
         "2 keys need 6 key values, the output has 2"},
        {"descending key times",
         [inputOf](ModelBuilder& b, int a) {
             // Both times are valid by themselves and only their order is wrong.
             const float t[] = {1.0f, 0.5f};
             // Key times exist only as raw bytes in the buffer, so the two floats are copied over
             // them, 8 bytes in all. The position comes from the view alone, which is right while
             // the accessor's own offset is 0.
             memcpy(&b.model.buffers[0].data[b.model.bufferViews[inputOf(b, a).bufferView].byteOffset], t, 8);
         },
         "key times do not ascend from 0"},
        {"negative key time",
         [inputOf](ModelBuilder& b, int a) {
             // These times do ascend, so only the negative start can cause the rejection.
             const float t[] = {-1.0f, 0.5f};
             memcpy(&b.model.buffers[0].data[b.model.bufferViews[inputOf(b, a).bufferView].byteOffset], t, 8);
         },
         "key times do not ascend from 0"},
        {"key time not a number",
         [inputOf](ModelBuilder& b, int a) {
             // Any ordered comparison with NaN is false. A check that only looks for a key smaller
             // than the one before would let this pass, so the reader has to require that the
             // order holds.
             const float t[] = {0.0f, std::numeric_limits<float>::quiet_NaN()};
             memcpy(&b.model.buffers[0].data[b.model.bufferViews[inputOf(b, a).bufferView].byteOffset], t, 8);
         },
         "key times do not ascend from 0"},
    };
    for (const Spoiled& c : cases) {
        ModelBuilder b;
        const int good = b.node();
        const int bad = b.node();
        const int a = b.animation("idle");
        b.translationX(a, good, {0.0f, 1.0f}, {0.0f, 1.0f});
        b.translationX(a, bad, {0.0f, 1.0f}, {0.0f, 1.0f});
        // The fault goes in once both channels exist, because the helpers reach for the last
        // channel and sampler. Spoiling earlier would hit the good one.
        c.spoil(b, a);
        vexhost::LogCapture log;
        glTFAnimator animator;
        animator.buildAnimation(b.model);
        // A dropped channel must not leave an empty entry for its node, since the map is counted
        // by nodes.
        EXPECT_EQ(1u, animator.tracks().size()) << c.name;
        EXPECT_EQ(1u, animator.tracks().count(good)) << c.name;
        EXPECT_EQ(1u, animator.statuses().count("idle")) << c.name;
        const auto lines = log.entries();
        ASSERT_EQ(1u, lines.size()) << c.name;
        EXPECT_EQ(ANDROID_LOG_WARN, lines[0].priority) << c.name;
        // Channels are counted from 0 within their animation, so the spoiled second one is channel
        // 1.
        EXPECT_NE(std::string::npos, lines[0].text.find("animation idle, channel 1: ")) << lines[0].text;
        EXPECT_NE(std::string::npos, lines[0].text.find(c.reason)) << c.name << ": " << lines[0].text;
    }
}

TEST(KeyframeTracks, WeightsThatCannotFillEveryKeyAreDropped) {
    struct Case {
        std::vector<float> weights;
        int type;
        const char* reason;
    };
    // The output is shared out over 3 keys, so 0 or 2 weights would leave less than one per key.
    // The last row has three VEC2 elements, enough for the keys, so only the element type is at
    // fault.
    const Case cases[] = {
        {{}, TINYGLTF_TYPE_SCALAR, "3 keys need at least as many weights, the output has 0"},
        {{0.5f, 0.25f}, TINYGLTF_TYPE_SCALAR, "3 keys need at least as many weights, the output has 2"},
        {{1, 2, 3, 4, 5, 6}, TINYGLTF_TYPE_VEC2, "weights are not scalars"}};
    for (const Case& c : cases) {
        ModelBuilder b;
        const int node = b.node();
        b.channel(b.animation("a"), node, "weights", b.floats({0.0f, 1.0f, 2.0f}), b.floats(c.weights, c.type));
        vexhost::LogCapture log;
        glTFAnimator animator;
        animator.buildAnimation(b.model);
        EXPECT_TRUE(animator.tracks().empty()) << c.reason;
        EXPECT_EQ(1, log.count(c.reason)) << c.reason;
    }
}

// This takes the route through the glTF parser instead of the builder, so the defaults the parser
// fills in are covered too. The first sampler, for example, names no interpolation.
TEST(KeyframeTracks, ADocumentParsedFromTextGivesTheSameTracks) {
    // Key times (0, 1) and two VEC3 translations (1, 2, 3), (4, 5, 6): 32 bytes, little-endian floats.
    std::vector<float> floats = {0, 1, 1, 2, 3, 4, 5, 6};
    // Copies the floats as they lie in memory, which matches the little-endian layout of glTF
    // buffers only on a little-endian host.
    std::string bytes(reinterpret_cast<const char*>(floats.data()), floats.size() * 4);
    static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string base64;
    // Every 3 bytes become 4 characters of 6 bits. The 32 bytes make ten full groups and a rest of
    // 2 bytes, which gives three characters and one "=", 44 characters in all.
    for (size_t i = 0; i < bytes.size(); i += 3) {
        // The cast to uint8_t is needed where char is signed: the 0x80 byte in 1.0f would
        // otherwise be sign-extended and overwrite the bits of its neighbours.
        uint32_t v = static_cast<uint8_t>(bytes[i]) << 16;
        if (i + 1 < bytes.size()) v |= static_cast<uint8_t>(bytes[i + 1]) << 8;
        if (i + 2 < bytes.size()) v |= static_cast<uint8_t>(bytes[i + 2]);
        base64 += kAlphabet[(v >> 18) & 63];
        base64 += kAlphabet[(v >> 12) & 63];
        base64 += i + 1 < bytes.size() ? kAlphabet[(v >> 6) & 63] : '=';
        base64 += i + 2 < bytes.size() ? kAlphabet[v & 63] : '=';
    }
    // The first view covers 8 bytes for two times, the second 24 bytes for two VEC3 values,
    // together the 32 bytes of the buffer. The scale channel names sampler 3 where only sampler 0
    // exists, and the second animation has no name.
    const std::string text = R"({"asset": {"version": "2.0"}, "scene": 0, "scenes": [{"nodes": [0]}],
      "nodes": [{"name": "hips"}],
      "buffers": [{"byteLength": 32, "uri": "data:application/octet-stream;base64,)" +
                             base64 + R"("}],
      "bufferViews": [{"buffer": 0, "byteOffset": 0, "byteLength": 8},
                      {"buffer": 0, "byteOffset": 8, "byteLength": 24}],
      "accessors": [{"bufferView": 0, "componentType": 5126, "count": 2, "type": "SCALAR"},
                    {"bufferView": 1, "componentType": 5126, "count": 2, "type": "VEC3"}],
      "animations": [{"name": "idle", "samplers": [{"input": 0, "output": 1}],
                      "channels": [{"sampler": 0, "target": {"node": 0, "path": "translation"}},
                                   {"sampler": 3, "target": {"node": 0, "path": "scale"}}]},
                     {"samplers": [{"input": 0, "output": 1, "interpolation": "STEP"}],
                      "channels": [{"sampler": 0, "target": {"node": 0, "path": "translation"}}]}]})";
    tinygltf::TinyGLTF loader;
    tinygltf::Model model;
    std::string err;
    std::string warn;
    ASSERT_TRUE(loader.LoadASCIIFromString(&model, &err, &warn, text.c_str(), static_cast<unsigned>(text.size()), ""))
        << err;
    vexhost::LogCapture log;
    glTFAnimator animator;
    animator.buildAnimation(model);
    const std::vector<Track>& tracks = animator.tracks().at(0);
    // Three channels target node 0, but the one with the missing sampler is dropped, so one track
    // per animation is left.
    ASSERT_EQ(2u, tracks.size());
    EXPECT_EQ("idle", tracks[0].animationName);
    EXPECT_EQ("animation_1", tracks[1].animationName);
    EXPECT_EQ(glTFAnimator::INTERPOLATION_STEP, tracks[1].interpolation);
    EXPECT_EQ((std::vector<float>{0.0f, 1.0f}), tracks[0].times);
    EXPECT_EQ((std::vector<glm::vec4>{{1, 2, 3, 0}, {4, 5, 6, 0}}), tracks[0].values);
    EXPECT_EQ(1, log.count("animation idle, channel 1: sampler 3 does not exist"));
}

}  // namespace
