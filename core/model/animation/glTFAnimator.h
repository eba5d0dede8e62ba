// The keyframe player of a glTF model and the matrices of its node tree. After a load, buildAnimation()
// turns every animation channel into a track (key times and values, grouped by target node) and keeps one
// status per animation name, and buildSubConstantAnimationParameter() completes the inverse bind
// matrices that a skin lacks. Every frame, buildAnimationParameter() advances the clocks and writes every
// node's local and global matrix (from the avatar control for the eye and head nodes, from the tracks,
// or from the rest pose), the animated morph weights and the joint matrices of every skinned node.
//
// Interpolation follows glTF 2.0: LINEAR (spherical for rotations), STEP and CUBICSPLINE (in-tangent,
// value, out-tangent per key); normalised integer outputs are read at their own width and normalised.
// Tracks whose accessors cannot be read are dropped when built.
//
// Thread: the render thread that draws the model; no lock.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec4.hpp>

#include "model/SceneCodes.h"
#include "model/animation/AnimationStatus.h"
#include "model/gltf/ModelRecords.h"

namespace tinygltf {
class Model;
}

class glTFAnimator {
  public:
    enum PathType : int32_t {
        PATH_TRANSLATION = 101,  // also any unknown path
        PATH_ROTATION = 102,
        PATH_SCALE = 103,
        PATH_WEIGHTS = 104,
    };
    enum InterpolationType : int32_t {
        INTERPOLATION_LINEAR = 201,  // also any unknown interpolation
        INTERPOLATION_STEP = 202,
        INTERPOLATION_CATMULLROMSPLINE = 203,
        INTERPOLATION_CUBICSPLINE = 204,
    };
    /// One key of a weights track: the first 75 weights; weightCount is the file's count per key.
    struct MORPH_WEIGHT {
        int32_t weightCount = 0;
        float weightValues[kMaxMorphTargets] = {};
    };
    struct AnimationTrack {
        int32_t node = -1;
        std::string animationName;
        int32_t path = PATH_TRANSLATION;
        int32_t interpolation = INTERPOLATION_LINEAR;
        std::vector<float> times;
        std::vector<glm::vec4> values;      // paths 101-103; rotations as x, y, z, w
        std::vector<MORPH_WEIGHT> weights;  // path 104
    };

    glTFAnimator();
    virtual ~glTFAnimator();

    /// Rebuilds the tracks and statuses from the parsed model. A channel that cannot be read (an index
    /// that names nothing, a range past its buffer view or buffer, a sparse accessor, no key times, key
    /// times that do not ascend from 0, fewer values or weights than its keys need) is dropped with a
    /// warning; its animation keeps its status.
    void buildAnimation(const tinygltf::Model& model);
    /// play(loop) on the named status; nothing for an unknown name.
    void play(const std::string& name, bool loop);
    void setGestureLoopSectionTime(const std::string& name, float start, float end);
    /// Scenes 311..315 name "thumbup", "victory", "fist", "pointer", "heart" and start that animation
    /// when it is stopped; any other scene clears the gesture.
    void setCurrentGesture(SceneCodes::SceneType scene);
    /// The gesture lasts one frame: the model calls this at the end of every draw.
    void resetCurrentGesture();
    /// m := m x the node's animated transform; false (m unchanged) when the node has no tracks.
    bool getCurrentAnimation(std::map<int, ModelNode>& nodes, int node, glm::mat4& m);
    /// The animated morph weights of the node into animated.
    void getCurrentMorphWeight(int node, WeightAnimation& animated);

    /// After loading, for every root of the scene: the inverse bind matrices a skin lacks.
    void buildSubConstantAnimationParameter(std::map<int, ModelNode>& nodes, int node);
    /// Every frame: clocks, local and global matrices, morph weights, joint matrices.
    void buildAnimationParameter(const std::vector<int>& roots, std::map<int, ModelNode>& nodes,
                                 const AvatarControl& control);

    const std::map<int, std::vector<AnimationTrack>>& tracks() const { return mTracks; }
    const std::map<std::string, AnimationStatus>& statuses() const { return mAnimationStatus; }
    std::map<std::string, AnimationStatus>& statuses() { return mAnimationStatus; }
    const std::string& currentGesture() const { return mCurrentGesture; }

  private:
    void buildSubNodeAnimationParameter(std::map<int, ModelNode>& nodes, int node, glm::mat4 parent,
                                        const AvatarControl& control);
    void buildSkinAnimationParameter(std::map<int, ModelNode>& nodes, int node);
    void buildSubSkinAnimationParameter(std::map<int, ModelNode>& nodes, int skinnedNode, int joint,
                                        const glm::mat4& parent, const glm::mat4& inverseNodeGlobal);
    void buildSubConstantSkinAnimationParameter(std::map<int, ModelNode>& nodes, int skinnedNode, int joint,
                                                const glm::mat4& parent);
    // The node walk of buildSubConstantAnimationParameter below one root.
    void buildConstantSkins(std::map<int, ModelNode>& nodes, int node);

    int32_t mAnimationCount = 0;
    std::map<int, std::vector<AnimationTrack>> mTracks;
    std::map<std::string, AnimationStatus> mAnimationStatus;
    std::string mCurrentGesture = "none";
    // The nodes of the walk in progress and the joints of the skin in progress: a node graph with a
    // cycle or a node listed twice is walked once, never endlessly.
    std::set<int> mVisitedNodes;
    std::set<int> mVisitedJoints;
};
