// One interface for every 3D model of a sticker package. Two kinds implement it: OBJ models with MTL
// materials (ObjModel), which the caller draws sub-mesh by sub-mesh with programs of its choosing, and
// glTF 2.0 avatars and characters (glTFModel), which draw their whole node tree in one call.
//
// Sub-mesh protocol (OBJ): n = beginDraw(); for each i < n: t = getSubProgramType(i), p = the program of
// type t (skip i without one), u = beginSubDraw(i, p, t, u), the caller's own uniforms, endSubDraw(i, p, t);
// then endDraw(), also when n is 0. Whole-model protocol (glTF): setAvatarWeights(...), setAnimation(...)
// when the component has a trigger for the scene, then onDrawFrame(...). A model met by the other
// protocol draws nothing (the defaults below).
//
// GL objects: a model frees them in release() through its deferred release (attachRelease), so that a
// release on a thread without a GL context still frees them on the render thread.
//
// Thread: the render thread of the sticker filter; release() also on the thread that replaces it.
#pragma once

#include <map>
#include <string>

#include <glm/mat4x4.hpp>
#include <glm/vec4.hpp>
#include <utils/RefBase.h>
#include <utils/String8.h>
#include <utils/StrongPointer.h>

#include "egl/DeferredRelease.h"
#include "egl/EglProgram.h"
#include "model/SceneCodes.h"
#include "model/program/AssetProgram.h"

class IModel : public virtual android::RefBase {
  protected:
    ~IModel() override = default;

  public:
    enum ModelType : int {
        MODEL_TYPE_NONE = 100,       // untyped, before a subclass sets its own
        MODEL_TYPE_OBJ = 101,        // ObjModel
        MODEL_TYPE_AVATAR = 102,     // glTF avatar (category 3D_avatar)
        MODEL_TYPE_CHARACTER = 103,  // glTF model (category 3D_character)
    };
    /// The model kind a component declares in its record's "version".
    enum ModelFormat : int {
        MODEL_FORMAT_OBJ = 20001,
        MODEL_FORMAT_OBJ_MTL = 20002,
        MODEL_FORMAT_GLTF = 20003,
    };

    /// Loads the model, once; later calls do nothing.
    virtual int initialize() = 0;
    /// Frees the GL buffers and textures (through the deferred release) and marks the model unloaded.
    virtual int release() = 0;
    /// Sub-mesh protocol: the number of sub-meshes after binding what they share; 0 = nothing to draw.
    virtual int beginDraw() { return 0; }
    virtual AssetProgram::ProgramType getSubProgramType(unsigned int /*subMesh*/) {
        return AssetProgram::PROGRAM_TYPE_TEXTURED_QUAD;
    }
    /// Binds program, vertex inputs, the sub-mesh's textures on units textureUnit + 1 upward and its
    /// material uniforms; the first unit it left free, or -2 for a bad index or a null program.
    virtual int beginSubDraw(unsigned int /*subMesh*/, const android::sp<EglProgram>& /*program*/,
                             AssetProgram::ProgramType /*type*/, unsigned int /*textureUnit*/) {
        return 0;
    }
    /// Draws the sub-mesh, then unbinds its inputs and the program.
    virtual void endSubDraw(unsigned int /*subMesh*/, const android::sp<EglProgram>& /*program*/,
                            AssetProgram::ProgramType /*type*/) {}
    virtual void endDraw() {}
    /// Whole-model protocol: draws the node tree with program (bound by the caller), textures from unit
    /// textureUnit + 1 upward, the view-projection and the model matrix.
    virtual void onDrawFrame(const android::sp<EglProgram>& /*program*/, unsigned int /*textureUnit*/,
                             const glm::mat4& /*viewProjection*/, const glm::mat4& /*model*/) {}
    /// Blend-shape weights by shape name, eye angle (axis x, y, z, angle w), head yaw in degrees.
    virtual int setAvatarWeights(std::map<std::string, float>& /*weights*/, glm::vec4 /*angle*/, float /*yawDegrees*/,
                                 bool /*trackingValid*/, bool /*reinitializing*/) {
        return 0;
    }
    /// The package's trigger for the scene of this frame (401 names a gesture animation, 402 starts the
    /// alpha sequences).
    virtual void setAnimation(SceneCodes::TriggerType /*trigger*/, SceneCodes::SceneType /*scene*/) {}

    /// Where this model's GL objects go when it lets them go (the model cache hands its own on).
    void attachRelease(const DeferredRelease& release) { mRelease = release; }
    ModelType getModelType() const { return mModelType; }

  protected:
    IModel(ModelType type, const android::String8& root, const android::String8& path)
        : mModelType(type), mRootPath(root), mModelPath(path) {}

    ModelType mModelType;
    android::String8 mRootPath;   // asset package; empty: mModelPath is a file-system path
    android::String8 mModelPath;  // dir + "/" + name + "/" inside the package, or a file path
    DeferredRelease mRelease;
};
