// Every program of the sticker and model cache, as linked here, within the smallest limits an OpenGL
// ES 3.0 device offers: uniform vectors per stage (256 vertex, 224 fragment; an array element per
// vector, a matrix one per column), vertex attributes (16) and texture units per stage (16). The GPU
// here offers far more, so the program would link even when a phone could not link it.
#include <string>

#include <GLES3/gl31.h>
#include <gtest/gtest.h>

#include "egl/GlTestSupport.h"
#include "model/program/AssetProgram.h"

namespace {

constexpr int kVertexUniformVectors = 256;
constexpr int kFragmentUniformVectors = 224;
constexpr int kVertexAttributes = 16;
constexpr int kTextureUnitsPerStage = 16;

bool isSampler(GLenum type) {
    switch (type) {
        case GL_SAMPLER_2D:
        case GL_SAMPLER_3D:
        case GL_SAMPLER_CUBE:
        case GL_SAMPLER_2D_SHADOW:
        case GL_SAMPLER_2D_ARRAY:
        case GL_SAMPLER_2D_ARRAY_SHADOW:
        case GL_SAMPLER_CUBE_SHADOW:
        case GL_INT_SAMPLER_2D:
        case GL_INT_SAMPLER_3D:
        case GL_INT_SAMPLER_CUBE:
        case GL_INT_SAMPLER_2D_ARRAY:
        case GL_UNSIGNED_INT_SAMPLER_2D:
        case GL_UNSIGNED_INT_SAMPLER_3D:
        case GL_UNSIGNED_INT_SAMPLER_CUBE:
        case GL_UNSIGNED_INT_SAMPLER_2D_ARRAY:
        case GL_SAMPLER_EXTERNAL_OES:
            return true;
        default:
            return false;
    }
}

/// Vectors one element of the type takes: a matrix one per column, anything else one.
int vectorsOf(GLenum type) {
    switch (type) {
        case GL_FLOAT_MAT2:
        case GL_FLOAT_MAT2x3:
        case GL_FLOAT_MAT2x4:
            return 2;
        case GL_FLOAT_MAT3:
        case GL_FLOAT_MAT3x2:
        case GL_FLOAT_MAT3x4:
            return 3;
        case GL_FLOAT_MAT4:
        case GL_FLOAT_MAT4x2:
        case GL_FLOAT_MAT4x3:
            return 4;
        default:
            return 1;
    }
}

struct StageUse {
    int uniformVectors = 0;
    int textureUnits = 0;
};

struct ProgramUse {
    StageUse vertex;
    StageUse fragment;
    int attributeVectors = 0;
};

ProgramUse useOf(GLuint program) {
    ProgramUse use;
    GLint uniforms = 0;
    glGetProgramInterfaceiv(program, GL_UNIFORM, GL_ACTIVE_RESOURCES, &uniforms);
    for (GLint i = 0; i < uniforms; ++i) {
        const GLenum props[] = {GL_TYPE, GL_ARRAY_SIZE, GL_REFERENCED_BY_VERTEX_SHADER,
                                GL_REFERENCED_BY_FRAGMENT_SHADER};
        GLint v[4] = {};
        glGetProgramResourceiv(program, GL_UNIFORM, static_cast<GLuint>(i), 4, props, 4, nullptr, v);
        const GLenum type = static_cast<GLenum>(v[0]);
        for (int stage = 0; stage < 2; ++stage) {
            if (v[2 + stage] == 0) continue;
            StageUse& s = stage == 0 ? use.vertex : use.fragment;
            if (isSampler(type)) {
                s.textureUnits += v[1];
            } else {
                s.uniformVectors += v[1] * vectorsOf(type);
            }
        }
    }
    GLint inputs = 0;
    glGetProgramInterfaceiv(program, GL_PROGRAM_INPUT, GL_ACTIVE_RESOURCES, &inputs);
    for (GLint i = 0; i < inputs; ++i) {
        const GLenum props[] = {GL_TYPE, GL_ARRAY_SIZE, GL_LOCATION};
        GLint v[3] = {};
        glGetProgramResourceiv(program, GL_PROGRAM_INPUT, static_cast<GLuint>(i), 3, props, 3, nullptr, v);
        if (v[2] == -1) continue;  // a built-in input such as gl_VertexID takes no attribute
        use.attributeVectors += v[1] * vectorsOf(static_cast<GLenum>(v[0]));
    }
    return use;
}

class ProgramLimits : public gltest::GlTest {};

TEST_F(ProgramLimits, EveryCachedProgramFitsTheSmallestLimits) {
    android::sp<AssetProgram> cache = new AssetProgram();
    cache->initialize();
    for (int t = AssetProgram::kFirstType; t <= AssetProgram::kLastType; ++t) {
        const auto type = static_cast<AssetProgram::ProgramType>(t);
        SCOPED_TRACE("program type " + std::to_string(t));
        android::sp<EglProgram> program = cache->getProgram(type);
        ASSERT_NE(nullptr, program.get());
        const ProgramUse use = useOf(program->getProgramID());
        ASSERT_EQ(static_cast<GLenum>(GL_NO_ERROR), glGetError());
        EXPECT_LE(use.vertex.uniformVectors, kVertexUniformVectors);
        EXPECT_LE(use.fragment.uniformVectors, kFragmentUniformVectors);
        EXPECT_LE(use.attributeVectors, kVertexAttributes);
        EXPECT_LE(use.vertex.textureUnits, kTextureUnitsPerStage);
        EXPECT_LE(use.fragment.textureUnits, kTextureUnitsPerStage);
        // Every program reads something, so a query that counts nothing is itself a fault.
        EXPECT_GT(use.vertex.uniformVectors + use.fragment.uniformVectors, 0);
        program->release();
    }
}

}  // namespace
