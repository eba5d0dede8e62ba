// The records of a loaded glTF model: a tree of nodes with their primitives, materials and vertex
// attribute descriptions, and the face-tracking control of an avatar. The model fills them when it
// loads, the animator rewrites the node matrices every frame, the avatar control writes its record and
// drawing reads all of them. Plain values; maps are ordered by key.
#pragma once

#include <map>
#include <string>
#include <vector>

#include <GLES2/gl2.h>
#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

/// Morph targets a primitive blends, and weights a key of a weights track keeps, at most.
constexpr int kMaxMorphTargets = 75;
/// Joint matrices that reach the avatar programs, at most.
constexpr int kMaxJoints = 70;
/// Vectors of one joint matrix in the avatar programs' "u_JointMatrix": its top three rows, since the
/// fourth row of an affine matrix is (0, 0, 0, 1). Joint j takes vectors 3j to 3j + 2.
constexpr int kJointRows = 3;

struct ModelAttribute {
    enum ATTRIBUTE_TYPE : int {
        ATTRIBUTE_POSITION = 301,
        ATTRIBUTE_NORMAL = 302,
        ATTRIBUTE_TANGENT = 303,
        ATTRIBUTE_TEXCOORD_0 = 304,
        ATTRIBUTE_TEXCOORD = 305,  // never produced by the loader; bound like TEXCOORD_0
        ATTRIBUTE_COLOR_0 = 306,   // its GL buffer is made; no shader input receives it
        ATTRIBUTE_JOINTS_0 = 307,
        ATTRIBUTE_WEIGHTS_0 = 308,
    };

    int accessor = -1;  // also the key of the attribute's GL buffer
    int count = 0;
    int components = 1;  // SCALAR 1, VEC2 2, VEC3 3, VEC4 4
    int bufferView = -1;
    GLenum target = GL_ARRAY_BUFFER;  // the buffer view's "target"; 0 when the file gives none
    int buffer = -1;
    int byteOffset = 0;  // the accessor's offset within its buffer view
    GLenum componentType = GL_FLOAT;
    bool normalized = false;
    int byteLength = 0;      // the buffer view's
    int byteStride = 0;      // the buffer view's; 0 = tightly packed
    int viewByteOffset = 0;  // the buffer view's offset within its buffer
};

using ModelAttributeMap = std::map<ModelAttribute::ATTRIBUTE_TYPE, ModelAttribute>;

struct ModelTextureInfo {
    int index = -1;  // -1: no texture
    int texCoord = -1;
    int count = 1;          // alpha sequence: number of frames
    float scale = 1.0f;     // alpha sequence: frames advanced per draw; normal map: stored only
    float strength = 1.0f;  // occlusion
};

enum AlphaMode : int {
    ALPHA_MODE_OPAQUE = 401,
    ALPHA_MODE_MASK = 402,
    ALPHA_MODE_BLEND = 403,
};

struct ModelPrimitive {
    ModelAttributeMap attributes;
    std::map<int, std::string> shapeNames;   // morph target index -> shape name ("avatar_shape_names")
    std::vector<ModelAttributeMap> targets;  // one map per morph target (positions, normals, tangents)
    int indices = -1;                        // index accessor
    int mode = GL_TRIANGLES;
    ModelTextureInfo baseColorTexture;
    float baseColorFactor[4] = {1, 1, 1, 1};
    ModelTextureInfo metallicRoughnessTexture;
    float metallicFactor = 1.0f;
    float roughnessFactor = 1.0f;
    ModelTextureInfo normalTexture;
    ModelTextureInfo occlusionTexture;
    ModelTextureInfo emissiveTexture;
    float emissiveFactor[3] = {0, 0, 0};
    ModelTextureInfo alphaSequenceTexture;  // "materials_alphaSequenceTexture"
    bool alphaBlendPreview = false;         // "materials_alphaBlendPreview"
    bool isHair = false;                    // "materials_category" == "HAIR"
    int alphaMode = ALPHA_MODE_OPAQUE;
    float alphaCutoff = 0.5f;
    bool doubleSided = false;
};

/// The morph-weight state of a node: count = morph targets of its mesh; weights by target index,
/// written by the animator.
struct WeightAnimation {
    int count = 0;
    std::map<int, float> weights;
};

/// What makes a node follow the avatar control instead of its animation.
enum ControlType : int {
    CONTROL_TYPE_NONE = 0,
    CONTROL_TYPE_EYE = 4,
    CONTROL_TYPE_HEAD = 8,
};

struct ModelNode {
    static constexpr int kFlagSkinned = 1 << 0;
    static constexpr int kFlagMorphTargets = 1 << 1;

    int index = -1;
    std::string name;
    int mesh = -1;
    std::vector<ModelPrimitive> primitives;
    int flags = 0;
    int controlType = CONTROL_TYPE_NONE;
    glm::mat4 globalMatrix{1.0f};  // parent's global times local; rewritten every frame
    glm::mat4 localMatrix{1.0f};   // the rest transform after loading; rewritten every frame
    glm::vec3 restTranslation{0.0f};
    glm::quat restRotation{1.0f, 0.0f, 0.0f, 0.0f};  // glm takes w first: (x, y, z, w) = (0, 0, 0, 1)
    glm::vec3 restScale{1.0f};
    glm::mat4 fileMatrix{1.0f};  // "matrix" when the node has no translation, rotation or scale
    // The "matrix" does not decompose (singular, or scaled too small for the decomposition): it stands
    // for the rest transform itself, and restTranslation is its last column.
    bool restIsMatrix = false;
    int parent = -1;
    std::vector<int> children;
    int skeleton = -1;  // skin skeleton root: the skin's "skeleton", else its joints' common root; -1 without a skin
    std::vector<int> joints;
    std::map<int, glm::mat4> inverseBindMatrices;  // by joint node index
    std::map<int, glm::mat4> jointMatrices;        // by joint node index; written by the animator
    WeightAnimation weightAnimation;
};

/// Blend-shape weights, eye, head and body rotation of an avatar, and the node names that are its eyes
/// and head. The static part comes from the model file ("avatar_control"), the per-frame part from
/// glTFModel::setAvatarWeights.
class AvatarControl {
  public:
    AvatarControl();
    virtual ~AvatarControl() = default;
    AvatarControl(const AvatarControl&) = default;
    AvatarControl& operator=(const AvatarControl&) = default;

    int mEyeType = 0;               // 0: eye nodes rotate by mEyeMatrix; 1 ("plane"): eye texture coordinates shift
    float mEye[4] = {1, 1, 1, 1};   // per-axis weights of the eye rotation axis; w scales the eye angle
    float mHead[4] = {0, 0, 1, 1};  // head rotation axis (not normalised); w unused
    float mBody[4] = {0, 0, 1, 1};  // body rotation axis (normalised when used); w unused
    glm::vec2 mEyeTexcoordOffset{0.0f};
    glm::mat4 mEyeMatrix{1.0f};
    glm::mat4 mBodyMatrix{1.0f};
    glm::quat mHeadRotation{1.0f, 0.0f, 0.0f, 0.0f};  // identity; the head node takes its inverse
    std::map<std::string, float> mWeights;            // by shape name
    std::map<std::string, int> mControlTypes;         // node name -> ControlType
    bool mHasHead = false;
    bool mTrackingValid = false;
};
