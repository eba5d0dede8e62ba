// Builds the sticker shader programs from compile-time tables. A row of kRecipes joins a program
// type to its shader sources, the defines put before them and the names to register, so a new type
// is mostly a new row rather than new code. getProgram() looks in the slot for the type and
// otherwise leaves the work to addProgram(), which finds the row, has buildProgram() turn the
// sources into a program, registers the names and fills the slot. The four lit types share one
// pair of sources and one name table, filtered by a bit per type. release() empties the slots, and
// a later request builds afresh.
#define LOG_TAG "VEXIMAGING"
#include "model/program/AssetProgram.h"

#include <string>

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>
#include <log/log.h>

#include "egl/ProgramBuilder.h"
#include "platform/Status.h"
#include "model/program/avatar_pbr.frag.h"
#include "model/program/avatar_pbr.vert.h"
#include "model/program/lit_model.frag.h"
#include "model/program/lit_model.vert.h"
#include "model/program/skinned_model.frag.h"
#include "model/program/skinned_model.vert.h"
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

// Short forms for the tables; addProgram() passes the value on as the second argument of
// addNameIndexer().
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

// The camera list plus a_sticker_texcoord, stickerSampler, u_texelDelta and u_opacity. Two of the
// additions sit among the shared names, so positions differ between the lists: counted from 0,
// texSampler is row 2 in kCameraNames and row 3 here.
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

// texSampler is a plain 2D texture here, an external one in the camera lists and a cube map in
// kSkyBoxNames. The type therefore has to be stated in each list and cannot be derived from the
// name.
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

// The lit OBJ meshes (105 to 108) share one list of names; each type registers the rows marked for it,
// in this order.
enum LitTypes : unsigned {
    kLitPlain = 1u << 0,             // 105
    kLitReflection = 1u << 1,        // 106
    kLitNormal = 1u << 2,            // 107
    kLitReflectionNormal = 1u << 3,  // 108
    // Each type owns one bit, so a row can name a set of types: kLitWithReflection is 2 | 8 = 10
    // and kLitWithNormal is 4 | 8 = 12. A further type needs its own bit, and that bit must join
    // kLitAll too, or its list would lack the shared names.
    kLitAll = kLitPlain | kLitReflection | kLitNormal | kLitReflectionNormal,
    kLitWithReflection = kLitReflection | kLitReflectionNormal,
    kLitWithNormal = kLitNormal | kLitReflectionNormal,
};

// Pairs a name with the mask of lit types that register it. The mask matters only while the lists
// are built; litNames() copies the name alone.
struct LitName {
    ProgramName name;
    unsigned types;
};

// The row order here is the order within all four lists, because litNames() filters without
// sorting. Of the 28 rows, 22 go to every type, 3 only to the reflection types and 3 only to the
// normal map types.
constexpr LitName kLitNames[] = {
    {{"u_MVPMatrix", kUniform, GL_FLOAT_MAT4}, kLitAll},
    {{"u_MMatrix", kUniform, GL_FLOAT_MAT4}, kLitAll},
    {{"u_ClipMatrix", kUniform, GL_FLOAT_MAT4}, kLitAll},
    {{"u_ReflMatrix", kUniform, GL_FLOAT_MAT4}, kLitWithReflection},
    {{"u_NormalMatrix", kUniform, GL_FLOAT_MAT4}, kLitWithNormal},
    {{"a_position", kAttribute, GL_FLOAT_VEC3}, kLitAll},
    {{"a_normal", kAttribute, GL_FLOAT_VEC3}, kLitAll},
    {{"a_texcoord", kAttribute, GL_FLOAT_VEC2}, kLitAll},
    {{"a_tangent", kAttribute, GL_FLOAT_VEC3}, kLitWithNormal},
    {{"materialSampler", kUniform, GL_SAMPLER_2D}, kLitAll},
    {{"specularSampler", kUniform, GL_SAMPLER_2D}, kLitAll},
    {{"reflectionSampler", kUniform, GL_SAMPLER_2D}, kLitWithReflection},
    {{"normalSampler", kUniform, GL_SAMPLER_2D}, kLitWithNormal},
    {{"u_sampler_usage", kUniform, GL_FLOAT_VEC4}, kLitAll},
    {{"faceSampler", kUniform, GL_SAMPLER_2D}, kLitAll},
    {{"u_viewSize", kUniform, GL_FLOAT_VEC2}, kLitAll},
    {{"u_faceClipping", kUniform, GL_FLOAT}, kLitAll},
    {{"u_clip_type", kUniform, GL_INT}, kLitAll},
    {{"u_clip_factor", kUniform, GL_FLOAT_VEC4}, kLitAll},
    {{"u_light_type", kUniform, GL_INT}, kLitAll},
    {{"u_light_pos", kUniform, GL_FLOAT_VEC3}, kLitAll},
    {{"u_view_pos", kUniform, GL_FLOAT_VEC3}, kLitAll},
    {{"u_ambient_color", kUniform, GL_FLOAT_VEC3}, kLitAll},
    {{"u_diffuse_color", kUniform, GL_FLOAT_VEC3}, kLitAll},
    {{"u_specular_color", kUniform, GL_FLOAT_VEC3}, kLitAll},
    {{"u_opacity", kUniform, GL_FLOAT}, kLitAll},
    {{"u_shininess", kUniform, GL_FLOAT}, kLitAll},
    {{"u_reflection", kUniform, GL_FLOAT}, kLitWithReflection},
};

// Supplies the array length for litNames(), which must be known at compile time. Meant for a
// single type bit: kLitPlain gives 22, kLitReflection and kLitNormal give 22 + 3 = 25, and
// kLitReflectionNormal gives 28. A mask of several bits would count the rows of any of them.
constexpr size_t litNameCount(unsigned type) {
    size_t n = 0;
    for (const LitName& row : kLitNames) {
        if (row.types & type) ++n;
    }
    return n;
}

template <unsigned Type>
constexpr std::array<ProgramName, litNameCount(Type)> litNames() {
    // The braces are needed: before C++20 a constexpr function may not declare a local variable
    // without initializing it.
    std::array<ProgramName, litNameCount(Type)> out{};
    size_t n = 0;
    for (const LitName& row : kLitNames) {
        // This test has to stay the same as the one in litNameCount(). Then n ends exactly at the
        // array size, with no slot left blank and no write past the end.
        if (row.types & Type) out[n++] = row.name;
    }
    return out;
}

// These are constants at namespace scope, not temporaries, because kRecipes keeps bare pointers to
// their elements.
constexpr auto kLitPlainNames = litNames<kLitPlain>();
constexpr auto kLitReflectionNames = litNames<kLitReflection>();
constexpr auto kLitNormalNames = litNames<kLitNormal>();
constexpr auto kLitReflectionNormalNames = litNames<kLitReflectionNormal>();

// The switches that make the lit shaders one of the four types (both stages).
constexpr char kLitPlainDefines[] = "";
// The newline is part of the switch. The shader source is appended directly, and a preprocessor
// directive runs to the end of its line, so without it the first source line would become part of
// the define.
constexpr char kLitReflectionDefines[] = "#define REFLECTION_MAP\n";
constexpr char kLitNormalDefines[] = "#define NORMAL_MAP\n";
constexpr char kLitReflectionNormalDefines[] = "#define REFLECTION_MAP\n#define NORMAL_MAP\n";

// Program 109, the simple skinned glTF mesh.
constexpr ProgramName kSkinnedModelNames[] = {
    {"u_MVPMatrix", kUniform, GL_FLOAT_MAT4},
    {"a_position", kAttribute, GL_FLOAT_VEC3},
    {"a_normal", kAttribute, GL_FLOAT_VEC3},
    {"a_texcoord", kAttribute, GL_FLOAT_VEC2},
    {"a_joint", kAttribute, GL_FLOAT_VEC4},
    {"a_weight", kAttribute, GL_FLOAT_VEC4},
    {"a_morph_position_0", kAttribute, GL_FLOAT_VEC3},
    {"u_JointMatrix", kUniform, GL_FLOAT_VEC4},  // three rows a joint
    {"u_primitive_usage", kUniform, GL_INT},
    {"baseColorSampler", kUniform, GL_SAMPLER_2D},
    {"u_sampler_usage", kUniform, GL_INT},
    {"u_alpha_cutoff", kUniform, GL_FLOAT},
    {"u_basecolor_factor", kUniform, GL_FLOAT_VEC4},
};

// Program 111, the avatar's physically based shading.
constexpr ProgramName kAvatarPbrNames[] = {
    {"u_MVPMatrix", kUniform, GL_FLOAT_MAT4},
    {"u_ClipMatrix", kUniform, GL_FLOAT_MAT4},
    {"u_ReflMatrix", kUniform, GL_FLOAT_MAT4},
    {"u_NormalMatrix", kUniform, GL_FLOAT_MAT4},
    {"u_JointMatrix", kUniform, GL_FLOAT_VEC4},  // three rows a joint
    {"a_position", kAttribute, GL_FLOAT_VEC3},
    {"a_normal", kAttribute, GL_FLOAT_VEC3},
    {"a_tangent", kAttribute, GL_FLOAT_VEC4},
    {"a_texcoord", kAttribute, GL_FLOAT_VEC2},
    {"a_joint", kAttribute, GL_FLOAT_VEC4},
    {"a_weight", kAttribute, GL_FLOAT_VEC4},
    {"a_morph_position_0", kAttribute, GL_FLOAT_VEC3},
    {"a_morph_normal_0", kAttribute, GL_FLOAT_VEC3},
    {"u_primitive_usage", kUniform, GL_INT},
    {"baseColorSampler", kUniform, GL_SAMPLER_2D},
    {"metallicRoughnessSampler", kUniform, GL_SAMPLER_2D},
    {"normalSampler", kUniform, GL_SAMPLER_2D},
    {"occlusionSampler", kUniform, GL_SAMPLER_2D},
    {"emissiveSampler", kUniform, GL_SAMPLER_2D},
    {"alphaSampler", kUniform, GL_SAMPLER_2D},
    {"texSampler", kUniform, GL_SAMPLER_2D},
    {"u_sampler_usage", kUniform, GL_INT},
    {"u_alpha_cutoff", kUniform, GL_FLOAT},
    {"irradianceIBLSampler", kUniform, GL_SAMPLER_CUBE},
    {"specularIBLSampler", kUniform, GL_SAMPLER_CUBE},
    {"brdfLUTSampler", kUniform, GL_SAMPLER_2D},
    {"u_basecolor_factor", kUniform, GL_FLOAT_VEC4},
    {"u_emissive_factor", kUniform, GL_FLOAT_VEC3},
    {"u_occlusion_roughness_metallic_factor", kUniform, GL_FLOAT_VEC3},
    {"faceSampler", kUniform, GL_SAMPLER_2D},
    {"u_faceClipping", kUniform, GL_FLOAT},
    {"u_viewSize", kUniform, GL_FLOAT_VEC2},
    {"u_texcoord_offset", kUniform, GL_FLOAT_VEC2},
    {"u_light_pos", kUniform, GL_FLOAT_VEC3},
    {"u_light_intensity", kUniform, GL_FLOAT},
    {"u_view_pos", kUniform, GL_FLOAT_VEC3},
};

// Turns the camera pass into program 102.
constexpr char kStickerLayerDefine[] = "#define STICKER_LAYER\n";

// One row per program type this build has sources for. vertex null: the pass-through vertex shader of
// EglProgram. The fragment source is fragmentDefines followed by fragment, the vertex source
// vertexDefines followed by vertex.
struct ProgramRecipe {
    AssetProgram::ProgramType type;
    const char* vertex;
    const char* fragmentDefines;
    const char* fragment;
    // Not owned. It points at the first element of one of the tables above and carries no length,
    // so nameCount must always travel with it.
    const ProgramName* names;
    size_t nameCount;
    // Comes last and has a default so that recipe() can stop after nameCount; litRecipe() fills
    // it.
    const char* vertexDefines = "";
};

// N is deduced from the array argument, so the count follows the table when names are added or
// removed.
template <size_t N>
constexpr ProgramRecipe recipe(AssetProgram::ProgramType type, const char* vertex, const char* defines,
                               const char* fragment, const ProgramName (&names)[N]) {
    return ProgramRecipe{type, vertex, defines, fragment, names, N};
}

// Passes the same defines to both stages, so the vertex and fragment shader of a type always agree
// on their switches. names must have static storage: the row keeps names.data(), and a pointer
// into a temporary would not be accepted in the constexpr kRecipes.
template <size_t N>
constexpr ProgramRecipe litRecipe(AssetProgram::ProgramType type, const char* defines,
                                  const std::array<ProgramName, N>& names) {
    return ProgramRecipe{type, kLitModelVert, defines, kLitModelFrag, names.data(), N, defines};
}

// One row per program type, in type order.
constexpr ProgramRecipe kRecipes[] = {
    recipe(AssetProgram::PROGRAM_TYPE_CAMERA, nullptr, "", kStickerCameraFrag, kCameraNames),
    recipe(AssetProgram::PROGRAM_TYPE_CAMERA_STICKER, kStickerCameraLayerVert, kStickerLayerDefine, kStickerCameraFrag,
           kCameraStickerNames),
    recipe(AssetProgram::PROGRAM_TYPE_DEBUG_POINTS, kStickerPointsVert, "", kStickerPointsFrag, kPointNames),
    recipe(AssetProgram::PROGRAM_TYPE_TEXTURED_QUAD, kStickerQuadVert, "", kStickerQuadFrag, kQuadNames),
    litRecipe(AssetProgram::PROGRAM_TYPE_OBJ, kLitPlainDefines, kLitPlainNames),
    litRecipe(AssetProgram::PROGRAM_TYPE_OBJ_REFLECTION, kLitReflectionDefines, kLitReflectionNames),
    litRecipe(AssetProgram::PROGRAM_TYPE_OBJ_NORMAL, kLitNormalDefines, kLitNormalNames),
    litRecipe(AssetProgram::PROGRAM_TYPE_OBJ_REFLECTION_NORMAL, kLitReflectionNormalDefines, kLitReflectionNormalNames),
    recipe(AssetProgram::PROGRAM_TYPE_SKINNED_MODEL, kSkinnedModelVert, "", kSkinnedModelFrag, kSkinnedModelNames),
    recipe(AssetProgram::PROGRAM_TYPE_SKY_BOX, kStickerSkyboxVert, "", kStickerSkyboxFrag, kSkyBoxNames),
    recipe(AssetProgram::PROGRAM_TYPE_AVATAR_PBR, kAvatarPbrVert, "", kAvatarPbrFrag, kAvatarPbrNames),
};

// Searches the rows in turn and returns a pointer into the static table, which the caller need not
// free. Null means that the type has no row.
const ProgramRecipe* recipeOf(AssetProgram::ProgramType type) {
    for (const ProgramRecipe& row : kRecipes) {
        if (row.type == type) return &row;
    }
    return nullptr;
}

// Takes int because a ProgramType may hold a cast value outside the enumerators. It guards the
// index into mPrograms: 101 maps to slot 0 and 111 to slot 10, the last, while 112 would land one
// past the end.
bool isProgramType(int type) {
    return type >= AssetProgram::kFirstType && type <= AssetProgram::kLastType;
}

}  // namespace

AssetProgram::AssetProgram() = default;

AssetProgram::~AssetProgram() = default;

// Only sets the flag that release() tests; no GL work happens until a program is requested.
int AssetProgram::initialize() {
    mInitialized = true;
    return kOk;
}

sp<EglProgram> AssetProgram::getProgram(ProgramType type) {
    // The range test must come first, since the slot index is computed from type. A type out of
    // range falls through to addProgram(), which turns it down with null.
    if (isProgramType(type) && mPrograms[type - kFirstType] != nullptr) return mPrograms[type - kFirstType];
    return addProgram(type);
}

sp<EglProgram> AssetProgram::addProgram(ProgramType type) {
    ALOGD("%s : %d", "addProgram", static_cast<int>(type));
    // A filled slot is refused rather than rebuilt, so a cached program is never replaced behind
    // holders of it. getProgram() has already served that case and does not get here with it.
    if (!isProgramType(type) || mPrograms[type - kFirstType] != nullptr) return nullptr;
    const ProgramRecipe* row = recipeOf(type);
    if (row == nullptr) return nullptr;
    // The defines go in front so that they are in force for the whole source. Program 102, for
    // example, compiles the same fragment source as 101, but with STICKER_LAYER defined.
    const std::string fragment = std::string(row->fragmentDefines) + row->fragment;
    const std::string vertex = row->vertex != nullptr ? std::string(row->vertexDefines) + row->vertex : std::string();
    sp<EglProgram> program;
    // Both strings are named locals because c_str() must stay valid throughout the call. The null
    // test looks at the row, not at the string: an empty string is still a non-null pointer and
    // would not select the pass-through shader.
    if (buildProgram(row->vertex != nullptr ? vertex.c_str() : nullptr, fragment.c_str(), {}, &program) != kOk) {
        return nullptr;
    }
    // Names are registered before the program is stored, so whatever the cache hands out already
    // has its complete list.
    for (size_t i = 0; i < row->nameCount; ++i) {
        program->addNameIndexer(row->names[i].name, row->names[i].kind, row->names[i].glType);
    }
    mPrograms[type - kFirstType] = program;
    return program;
}

void AssetProgram::release(EglProgramManager& manager) {
    if (!mInitialized) return;
    // Iterates by reference, so that the assignment below empties the slot itself and not a copy.
    // The manager receives the program while the slot still holds its strong pointer.
    for (sp<EglProgram>& program : mPrograms) {
        if (program != nullptr) manager.releaseEglProgram(program);
        program = nullptr;
    }
    // Cleared last; a second release() then returns at once until initialize() is called again.
    mInitialized = false;
}
