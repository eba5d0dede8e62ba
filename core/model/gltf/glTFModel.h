// A glTF 2.0 avatar or character of a sticker package: "model.gltf" (with its external buffers) read
// from the model folder, checked once, and turned into a tree of node records with their primitives,
// materials, skins and morph targets, the program's own extensions (avatar control, gesture loop
// sections, shape names, alpha sequences, preview blending, hair) and the animation tracks; the "idle"
// animation starts looping at load. Drawn by the whole-model protocol of IModel with the avatar program.
//
// A document is validated when it loads: every index, every accessor and buffer view range against its
// buffer, index values against vertex counts, node cycles and depth, short arrays, empty or short
// animation keys, morph targets of unequal size. What is bad fails the load or drops that item, with a
// log line; nothing bad is followed afterwards. File names from the document cannot leave the package.
//
// Thread: the render thread of the sticker filter; release() also on the thread that replaces it, where
// the GL buffers and textures go to the deferred release.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include <tiny_gltf.h>
#include <utils/String8.h>
#include <utils/StrongPointer.h>

#include "egl/EglBuffer.h"
#include "egl/EglImage.h"
#include "model/AssetMaterial.h"
#include "model/IModel.h"
#include "model/animation/glTFAnimator.h"
#include "model/gltf/ModelRecords.h"

namespace tinygltf {
/// Reads an external buffer file of a model in package assetRoot: baseDir joined with filename, at
/// most requiredBytes of it into out. False, with "File not found : " or "File not load : " appended to
/// err, when the name is empty or the file cannot be read; false as well when the file is shorter than
/// requiredBytes.
bool LoadExternalFile(std::vector<unsigned char>* out, std::string* err, const std::string& filename,
                      const std::string& baseDir, unsigned int requiredBytes, bool checkSize, const char* assetRoot);
}  // namespace tinygltf

class glTFModel : public IModel {
  public:
    /// type 102 (avatar) or 103 (character); any other value makes a character.
    glTFModel(const android::String8& root, const android::String8& modelPath, IModel::ModelType type);

    /// Loads once: 0, or -1 when the load failed (the model then draws nothing).
    int initialize() override;
    /// kOk; kErrorGL (-1) for a document that cannot be read, kErrorIncomplete (-7) for a parse failure
    /// without text, kErrorFileLoad (-8) when the parser or the check reported something.
    int loadglTF();
    /// When loaded: textures and GL buffers go to the deferred release; 0.
    int release() override;
    void onDrawFrame(const android::sp<EglProgram>& program, unsigned int textureUnit, const glm::mat4& viewProjection,
                     const glm::mat4& model) override;
    int setAvatarWeights(std::map<std::string, float>& weights, glm::vec4 angle, float yawDegrees, bool trackingValid,
                         bool reinitializing) override;
    void setAnimation(SceneCodes::TriggerType trigger, SceneCodes::SceneType scene) override;

    /// The texture of a document texture index; null for -1 or an image that cannot be loaded.
    android::sp<EglImage> getMaterial(int texture);
    /// The current frame of a node's alpha sequence ("<uri>_<frame>.png"), advancing its counter by step;
    /// progress := frame / (frameCount - 1).
    android::sp<EglImage> getSequenceMaterial(int node, int texture, int frameCount, float& progress, float step);

    // Read access for tests and tools.
    const std::map<int, ModelNode>& nodes() const { return mNodes; }
    const std::vector<int>& roots() const { return mRoots; }
    const AvatarControl& avatarControl() const { return mAvatarControl; }
    glTFAnimator& animator() { return mAnimator; }
    const tinygltf::Model& document() const { return mModel; }
    bool morphFrozen() const { return mMorphFrozen; }
    bool alphaSequencePlaying() const { return mAlphaSequencePlaying; }

  protected:
    ~glTFModel() override;

  private:
    void buildAvatarControl();
    void buildModelNode();
    void buildSubModelNode(int node, int parent, glm::mat4 parentMatrix, int depth);
    void getNodeTransform(int node, ModelNode& out);
    void buildGestureAnimations();
    ModelAttribute attributeOf(int accessor) const;
    ModelPrimitive buildPrimitive(const tinygltf::Mesh& mesh, const tinygltf::Primitive& source, ModelNode& node);
    // The file, wrap mode and minification filter of a texture; false when it names no loadable image.
    bool textureFile(int texture, std::string& file, int& wrap, int& filter) const;

    void drawNode(const android::sp<EglProgram>& program, int node, unsigned int unit, const glm::mat4& viewProjection,
                  const glm::mat4& parentMatrix);
    void drawMesh(const android::sp<EglProgram>& program, int node, unsigned int unit, const glm::mat4& viewProjection,
                  const glm::mat4& modelMatrix);
    bool bindAttributeBuffer(const android::sp<EglProgram>& program,
                             const std::pair<const ModelAttribute::ATTRIBUTE_TYPE, ModelAttribute>& attribute);
    bool bindPreComputedMorphTargetBuffer(const android::sp<EglProgram>& program, ModelAttribute::ATTRIBUTE_TYPE type,
                                          unsigned int targetCount, const ModelPrimitive& primitive);
    bool bindIndexBuffer(int accessor);
    // The GL buffer of a buffer view for target, made on first use; null for a view without data.
    android::sp<EglBuffer> viewBuffer(int view, GLenum target);

    // The translation, rotation and scale that the parser hid behind a "matrix" of the same node.
    struct HiddenTransform {
        bool present = false;  // any of the three members is written
        std::vector<double> translation, rotation, scale;
    };

    android::sp<AssetMaterial> mMaterial;
    // Vertex and index data: one GL buffer per buffer view and target, holding the whole view, however
    // many accessors and primitives read it.
    std::map<std::pair<int, GLenum>, android::sp<EglBuffer>> mBuffers;
    std::map<int, android::sp<EglBuffer>> mMorphBuffers;  // morph deltas, by the first target's accessor
    std::map<int, HiddenTransform> mHiddenTransforms;     // by node index; filled while loading
    int mMaxTextureUnits = 0;                             // GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS once read
    AvatarControl mAvatarControl;
    glTFAnimator mAnimator;
    std::vector<int> mRoots;
    std::map<int, ModelNode> mNodes;
    std::map<int, float> mSequenceFrames;  // alpha-sequence frame counter per node
    bool mLoaded = false;
    bool mAlphaSequencePlaying = false;
    bool mMorphFrozen = false;
    tinygltf::Model mModel;
};
