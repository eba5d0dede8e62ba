// Small builders for the animation tests: a parsed glTF document made in code (one buffer, a view and an
// accessor per array, animations with their samplers and channels), the node records that the model
// would build from it, and a driven uptime clock.
#pragma once

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <tiny_gltf.h>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>
#include <utils/SystemClock.h>
#include <vexhost/TestHooks.h>

#include "model/animation/glTFAnimator.h"
#include "model/gltf/ModelRecords.h"

namespace animtest {

constexpr int64_t kNsPerMs = 1000000;
constexpr float kPi = 3.14159265358979f;

class ModelBuilder {
  public:
    ModelBuilder() { model.buffers.emplace_back(); }

    /// A new accessor over the given floats, elements of the given type (TINYGLTF_TYPE_*); its index.
    int floats(const std::vector<float>& values, int type = TINYGLTF_TYPE_SCALAR) {
        std::vector<uint8_t> bytes(values.size() * 4);
        if (!values.empty()) memcpy(bytes.data(), values.data(), bytes.size());
        return accessor(bytes, TINYGLTF_COMPONENT_TYPE_FLOAT, type, values.size() / components(type), false);
    }
    /// A new accessor over little-endian integers of componentType (BYTE to UNSIGNED_SHORT).
    int integers(const std::vector<int>& values, int componentType, int type, bool normalized) {
        const int size = tinygltf::GetComponentSizeInBytes(componentType);
        std::vector<uint8_t> bytes;
        for (int v : values) {
            for (int b = 0; b < size; ++b) bytes.push_back(static_cast<uint8_t>((v >> (8 * b)) & 0xff));
        }
        return accessor(bytes, componentType, type, values.size() / components(type), normalized);
    }

    int node(const std::string& name = "") {
        model.nodes.emplace_back();
        model.nodes.back().name = name;
        return static_cast<int>(model.nodes.size()) - 1;
    }

    /// A new animation; its index.
    int animation(const std::string& name) {
        model.animations.emplace_back();
        model.animations.back().name = name;
        return static_cast<int>(model.animations.size()) - 1;
    }
    /// A sampler of input key times and output values and a channel to node's path, in animation.
    void channel(int animationIndex, int node, const std::string& path, int input, int output,
                 const std::string& interpolation = "LINEAR") {
        tinygltf::Animation& a = model.animations[animationIndex];
        tinygltf::AnimationSampler sampler;
        sampler.input = input;
        sampler.output = output;
        sampler.interpolation = interpolation;
        a.samplers.push_back(sampler);
        tinygltf::AnimationChannel channel;
        channel.sampler = static_cast<int>(a.samplers.size()) - 1;
        channel.target_node = node;
        channel.target_path = path;
        a.channels.push_back(channel);
    }
    /// A translation track of x values (y and z 0) over times.
    void translationX(int animationIndex, int node, const std::vector<float>& times, const std::vector<float>& xs,
                      const std::string& interpolation = "LINEAR") {
        std::vector<float> values;
        for (float x : xs) values.insert(values.end(), {x, 0.0f, 0.0f});
        const int input = floats(times);
        const int output = floats(values, TINYGLTF_TYPE_VEC3);
        channel(animationIndex, node, "translation", input, output, interpolation);
    }

    tinygltf::Model model;

  private:
    static size_t components(int type) { return static_cast<size_t>(tinygltf::GetNumComponentsInType(type)); }

    int accessor(const std::vector<uint8_t>& bytes, int componentType, int type, size_t count, bool normalized) {
        std::vector<unsigned char>& data = model.buffers[0].data;
        while (data.size() % 4 != 0) data.push_back(0);
        tinygltf::BufferView view;
        view.buffer = 0;
        view.byteOffset = data.size();
        view.byteLength = bytes.size();
        data.insert(data.end(), bytes.begin(), bytes.end());
        model.bufferViews.push_back(view);
        tinygltf::Accessor a;
        a.bufferView = static_cast<int>(model.bufferViews.size()) - 1;
        a.componentType = componentType;
        a.type = type;
        a.count = count;
        a.normalized = normalized;
        model.accessors.push_back(a);
        return static_cast<int>(model.accessors.size()) - 1;
    }
};

/// A node record as the model builds it: rest transform and its local matrix, parent, children.
inline ModelNode restNode(int index, glm::vec3 translation, glm::quat rotation = glm::quat(1, 0, 0, 0),
                          glm::vec3 scale = glm::vec3(1.0f)) {
    ModelNode n;
    n.index = index;
    n.restTranslation = translation;
    n.restRotation = rotation;
    n.restScale = scale;
    n.localMatrix =
        glm::translate(glm::mat4(1.0f), translation) * glm::mat4_cast(rotation) * glm::scale(glm::mat4(1.0f), scale);
    return n;
}

/// Links child below parent in the node records.
inline void link(std::map<int, ModelNode>& nodes, int parent, int child) {
    nodes[parent].children.push_back(child);
    nodes[child].parent = parent;
}

inline glm::quat aboutZ(float degrees) {
    return glm::angleAxis(degrees * kPi / 180.0f, glm::vec3(0, 0, 1));
}

/// The uptime clock held still, moved only by the test.
class DrivenClock : public ::testing::Test {
  protected:
    void SetUp() override { vexhost::setManualClock(true); }
    void TearDown() override { vexhost::setManualClock(false); }
    void advance(int64_t ms) { vexhost::advanceClock(ms * kNsPerMs); }
};

inline void expectMatrixNear(const glm::mat4& expected, const glm::mat4& actual, float tolerance = 1e-5f) {
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 4; ++r) {
            EXPECT_NEAR(expected[c][r], actual[c][r], tolerance) << "column " << c << ", row " << r;
        }
    }
}

}  // namespace animtest
