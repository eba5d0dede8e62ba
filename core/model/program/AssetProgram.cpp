#define LOG_TAG "VEXIMAGING"
#include "model/program/AssetProgram.h"

#include <string>

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>
#include <log/log.h>

#include "egl/ProgramBuilder.h"
#include "platform/Status.h"
#include "model/program/sticker_camera.frag.h"
#include "model/program/sticker_camera_layer.vert.h"
#include "model/program/sticker_points.frag.h"
#include "model/program/sticker_points.vert.h"
#include "model/program/sticker_quad.frag.h"
#include "model/program/sticker_quad.vert.h"
#include "model/program/sticker_skybox.frag.h"
#include "model/program/sticker_skybox.vert.h"

using android::sp;

namespace {

constexpr int kAttribute = EglProgram::INDEXER_ATTRIBUTE;
constexpr int kUniform = EglProgram::INDEXER_UNIFORM;

// Names in the order they are registered.
constexpr ProgramName kCameraNames[] = {
    {"a_position", kAttribute, GL_FLOAT_VEC4},
    {"a_texcoord", kAttribute, GL_FLOAT_VEC2},
    {"texSampler", kUniform, GL_SAMPLER_EXTERNAL_OES},
    {"colorSampler", kUniform, GL_SAMPLER_2D},
    {"u_level", kUniform, GL_FLOAT},
    {"u_saturate", kUniform, GL_FLOAT},
    {"u_fade", kUniform, GL_FLOAT},
    {"u_face_num", kUniform, GL_INT},
    {"u_transform_size", kUniform, GL_INT},
    {"u_preview_ratio", kUniform, GL_FLOAT},
    {"u_face_data", kUniform, GL_FLOAT},
};

constexpr ProgramName kCameraStickerNames[] = {
    {"a_position", kAttribute, GL_FLOAT_VEC4},
    {"a_texcoord", kAttribute, GL_FLOAT_VEC2},
    {"a_sticker_texcoord", kAttribute, GL_FLOAT_VEC2},
    {"texSampler", kUniform, GL_SAMPLER_EXTERNAL_OES},
    {"colorSampler", kUniform, GL_SAMPLER_2D},
    {"stickerSampler", kUniform, GL_SAMPLER_2D},
    {"u_level", kUniform, GL_FLOAT},
    {"u_saturate", kUniform, GL_FLOAT},
    {"u_fade", kUniform, GL_FLOAT},
    {"u_face_num", kUniform, GL_INT},
    {"u_transform_size", kUniform, GL_INT},
    {"u_preview_ratio", kUniform, GL_FLOAT},
    {"u_face_data", kUniform, GL_FLOAT},
    {"u_texelDelta", kUniform, GL_FLOAT_VEC2},
    {"u_opacity", kUniform, GL_FLOAT},
};

constexpr ProgramName kPointNames[] = {
    {"u_MVPMatrix", kUniform, GL_FLOAT_MAT4},
    {"a_position", kAttribute, GL_FLOAT_VEC4},
};

constexpr ProgramName kQuadNames[] = {
    {"u_MVPMatrix", kUniform, GL_FLOAT_MAT4},
    {"a_position", kAttribute, GL_FLOAT_VEC4},
    {"a_texcoord", kAttribute, GL_FLOAT_VEC2},
    {"texSampler", kUniform, GL_SAMPLER_2D},
};

constexpr ProgramName kSkyBoxNames[] = {
    {"u_MVPMatrix", kUniform, GL_FLOAT_MAT4},
    {"a_position", kAttribute, GL_FLOAT_VEC3},
    {"texSampler", kUniform, GL_SAMPLER_CUBE},
};

// Turns the camera pass into program 102.
constexpr char kStickerLayerDefine[] = "#define STICKER_LAYER\n";

// One row per program type this build has sources for. vertex null: the pass-through vertex shader of
// EglProgram. The fragment source is fragmentDefines followed by fragment.
struct ProgramRecipe {
    AssetProgram::ProgramType type;
    const char* vertex;
    const char* fragmentDefines;
    const char* fragment;
    const ProgramName* names;
    size_t nameCount;
};

template <size_t N>
constexpr ProgramRecipe recipe(AssetProgram::ProgramType type, const char* vertex, const char* defines,
                               const char* fragment, const ProgramName (&names)[N]) {
    return ProgramRecipe{type, vertex, defines, fragment, names, N};
}

// The lit OBJ meshes (105 to 108), the skinned mesh (109) and the avatar (111) join this table with
// their sources.
constexpr ProgramRecipe kRecipes[] = {
    recipe(AssetProgram::PROGRAM_TYPE_CAMERA, nullptr, "", kStickerCameraFrag, kCameraNames),
    recipe(AssetProgram::PROGRAM_TYPE_CAMERA_STICKER, kStickerCameraLayerVert, kStickerLayerDefine, kStickerCameraFrag,
           kCameraStickerNames),
    recipe(AssetProgram::PROGRAM_TYPE_DEBUG_POINTS, kStickerPointsVert, "", kStickerPointsFrag, kPointNames),
    recipe(AssetProgram::PROGRAM_TYPE_TEXTURED_QUAD, kStickerQuadVert, "", kStickerQuadFrag, kQuadNames),
    recipe(AssetProgram::PROGRAM_TYPE_SKY_BOX, kStickerSkyboxVert, "", kStickerSkyboxFrag, kSkyBoxNames),
};

const ProgramRecipe* recipeOf(AssetProgram::ProgramType type) {
    for (const ProgramRecipe& row : kRecipes) {
        if (row.type == type) return &row;
    }
    return nullptr;
}

bool isProgramType(int type) {
    return type >= AssetProgram::kFirstType && type <= AssetProgram::kLastType;
}

}  // namespace

AssetProgram::AssetProgram() = default;

AssetProgram::~AssetProgram() = default;

int AssetProgram::initialize() {
    mInitialized = true;
    return kOk;
}

sp<EglProgram> AssetProgram::getProgram(ProgramType type) {
    if (isProgramType(type) && mPrograms[type - kFirstType] != nullptr) return mPrograms[type - kFirstType];
    return addProgram(type);
}

sp<EglProgram> AssetProgram::addProgram(ProgramType type) {
    ALOGD("%s : %d", "addProgram", static_cast<int>(type));
    if (!isProgramType(type) || mPrograms[type - kFirstType] != nullptr) return nullptr;
    const ProgramRecipe* row = recipeOf(type);
    if (row == nullptr) return nullptr;
    const std::string fragment = std::string(row->fragmentDefines) + row->fragment;
    sp<EglProgram> program;
    if (buildProgram(row->vertex, fragment.c_str(), {}, &program) != kOk) return nullptr;
    for (size_t i = 0; i < row->nameCount; ++i) {
        program->addNameIndexer(row->names[i].name, row->names[i].kind, row->names[i].glType);
    }
    mPrograms[type - kFirstType] = program;
    return program;
}

void AssetProgram::release(EglProgramManager& manager) {
    if (!mInitialized) return;
    for (sp<EglProgram>& program : mPrograms) {
        if (program != nullptr) manager.releaseEglProgram(program);
        program = nullptr;
    }
    mInitialized = false;
}
