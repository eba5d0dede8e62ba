// What the avatar component tests share: a model double that records what the component tells it and
// what the bound program holds when it is asked to draw, component records, and faces.
#pragma once

#include <map>
#include <string>
#include <vector>

#include <GLES3/gl3.h>
#include <glm/gtc/type_ptr.hpp>
#include <glm/mat4x4.hpp>

#include "model/IModel.h"
#include "sticker/component/Component3DAvatar.h"
#include "sticker/face/FaceInfo.h"

namespace avatartest {

/// One onDrawFrame as the model saw it, with the samplers and flags the bound program held.
struct DrawCall {
    unsigned int unit = 0;
    glm::mat4 viewProjection{1.0f};
    glm::mat4 model{1.0f};
    int faceSampler = -1;
    float faceClipping = -1.0f;
    int irradianceSampler = -1;
    int specularSampler = -1;
    int brdfSampler = -1;
    GLint irradianceTexture = 0;  // the cube bound on the irradiance sampler's unit
    GLint brdfTexture = 0;
};

class RecordingModel : public IModel {
  public:
    RecordingModel() : IModel(MODEL_TYPE_CHARACTER, android::String8(""), android::String8("")) {}

    int initialize() override { return 0; }
    int release() override { return 0; }
    void onDrawFrame(const android::sp<EglProgram>& program, unsigned int unit, const glm::mat4& viewProjection,
                     const glm::mat4& model) override {
        DrawCall call;
        call.unit = unit;
        call.viewProjection = viewProjection;
        call.model = model;
        const GLuint id = program->getProgramID();
        GLint current = 0;
        glGetIntegerv(GL_CURRENT_PROGRAM, &current);
        bound = current == static_cast<GLint>(id);
        glGetUniformiv(id, glGetUniformLocation(id, "faceSampler"), &call.faceSampler);
        glGetUniformfv(id, glGetUniformLocation(id, "u_faceClipping"), &call.faceClipping);
        glGetUniformiv(id, glGetUniformLocation(id, "irradianceIBLSampler"), &call.irradianceSampler);
        glGetUniformiv(id, glGetUniformLocation(id, "specularIBLSampler"), &call.specularSampler);
        glGetUniformiv(id, glGetUniformLocation(id, "brdfLUTSampler"), &call.brdfSampler);
        GLint active = 0;
        glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
        glActiveTexture(GL_TEXTURE0 + call.irradianceSampler);
        glGetIntegerv(GL_TEXTURE_BINDING_CUBE_MAP, &call.irradianceTexture);
        glActiveTexture(GL_TEXTURE0 + call.brdfSampler);
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &call.brdfTexture);
        glActiveTexture(active);
        depthTest = glIsEnabled(GL_DEPTH_TEST);
        draws.push_back(call);
    }
    int setAvatarWeights(std::map<std::string, float>&, glm::vec4, float yaw, bool, bool reinit) override {
        yaws.push_back(yaw);
        reinitializing.push_back(reinit);
        return 0;
    }
    void setAnimation(SceneCodes::TriggerType trigger, SceneCodes::SceneType scene) override {
        animations.emplace_back(trigger, scene);
    }

    std::vector<DrawCall> draws;
    std::vector<float> yaws;
    std::vector<bool> reinitializing;
    std::vector<std::pair<int, int>> animations;
    bool bound = false;
    bool depthTest = false;
};

/// An avatar (120) or character (121) record of the given model format.
inline StickerInfo::Component avatarRecord(StickerInfo::Category category, int format = IModel::MODEL_FORMAT_GLTF) {
    StickerInfo::Component r;
    r.category = category;
    r.version = format;
    r.index = 0;
    return r;
}

/// A face matrix with distinct entries and translation (tx, ty, tz).
inline void faceMatrix(float* m, float tz) {
    for (int i = 0; i < 16; ++i) m[i] = 0.01f * (i + 1);
    m[0] = 1.0f;
    m[5] = 1.0f;
    m[10] = 1.0f;
    m[12] = 12.0f;
    m[13] = -8.0f;
    m[14] = tz;
    m[15] = 1.0f;
}

/// A face whose landmarks and 3D points are numbered, with a pose.
inline FaceInfo::Face numberedFace() {
    FaceInfo::Face face;
    for (int i = 0; i < FaceInfo::kMaxPoints2D; ++i) {
        face.points[i][0] = static_cast<float>(i);
        face.points[i][1] = static_cast<float>(-i);
    }
    for (int i = 0; i < FaceInfo::kMaxPoints3D; ++i) {
        for (int k = 0; k < 3; ++k) face.points3D[i][k] = static_cast<float>(i * 3 + k);
    }
    face.pose.angle[0] = 10.0f;
    face.pose.angle[1] = 20.0f;
    face.pose.angle[2] = 30.0f;
    return face;
}

}  // namespace avatartest
