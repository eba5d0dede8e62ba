// The program's name indexer: only names registered with the right kind and present in the linked
// program reach GL; unbinding a stage or releasing forgets them; compile and link failures.
#include <GLES2/gl2.h>
#include <gtest/gtest.h>
#include <vexhost/TestHooks.h>

#include "GlTestSupport.h"
#include "egl/EglBuffer.h"
#include "egl/EglProgram.h"
#include "egl/ProgramBuilder.h"

namespace {

using gltest::GlTest;

// Registers names on a linked EglProgram, sets values through it, then asks GL itself what
// arrived, so the checks do not rely on the class's own bookkeeping. The fixture leaves each test
// with this shader linked and the program bound. The later tests use the plain GL fixture and
// build their own objects, because they look at states before initialize or at failures. Both
// uniforms contribute to the colour here, since a linker may drop unused ones and their locations
// would then be -1.
constexpr const char* kColourShader =
    "precision mediump float; uniform float u_level; uniform vec4 u_colour; varying highp vec2 v_texcoord; "
    "void main() { gl_FragColor = u_colour * u_level + vec4(v_texcoord, 0.0, 0.0); }";

class ProgramIndexer : public GlTest {
  protected:
    // The order matters: the fragment shader can only be attached to an initialized program, and
    // values are set on the program that is bound. The test supplies no vertex shader, yet
    // a_position is found later, so that stage comes from initialize(true).
    void SetUp() override {
        GlTest::SetUp();
        mProgram = EglProgram::create(0);
        ASSERT_EQ(0, mProgram->initialize(true));
        const GLuint shader = mProgram->loadShader(GL_FRAGMENT_SHADER, kColourShader);
        ASSERT_NE(0u, shader);
        ASSERT_EQ(0, mProgram->bindFragmentShader(shader, true));
        ASSERT_EQ(0, mProgram->bindProgram());
    }
    // Releases the program before the base fixture is torn down, while GL calls still have their
    // context.
    void TearDown() override {
        mProgram->release();
        GlTest::TearDown();
    }

    // Reads the value back from GL. It starts at -1 because GL leaves it alone when the location
    // is invalid; a missing uniform is thus told apart from one still at its default of 0.
    float uniform(const char* name) {
        float value = -1.0f;
        glGetUniformfv(mProgram->getProgramID(), glGetUniformLocation(mProgram->getProgramID(), name), &value);
        return value;
    }

    android::sp<EglProgram> mProgram;
};

TEST_F(ProgramIndexer, OnlyNamesRegisteredAsUniformsAreSet) {
    // GL sets uniforms to 0 when a program links, so 0 below means that nothing was written.
    EXPECT_EQ(0.0f, uniform("u_level"));
    mProgram->setUniformf("u_level", 0.5f);
    EXPECT_EQ(0.0f, uniform("u_level")) << "an unregistered name reached GL";

    ASSERT_TRUE(mProgram->addNameIndexer("u_level", EglProgram::INDEXER_ATTRIBUTE, GL_FLOAT));
    mProgram->setUniformf("u_level", 0.5f);
    EXPECT_EQ(0.0f, uniform("u_level")) << "a name registered as attribute was set as uniform";

    // Registering again replaces kind and location.
    ASSERT_TRUE(mProgram->addNameIndexer("u_level", EglProgram::INDEXER_UNIFORM, GL_FLOAT));
    mProgram->setUniformf("u_level", 0.5f);
    EXPECT_EQ(0.5f, uniform("u_level"));

    ASSERT_TRUE(mProgram->addNameIndexer("u_level", 103, GL_FLOAT));
    // Uses a value other than the 0.5 already stored, so a write that got through would show.
    mProgram->setUniformf("u_level", 0.25f);
    EXPECT_EQ(0.5f, uniform("u_level")) << "an unknown kind matched";

    // A name the program does not have is registered with location -1 and skipped without an error.
    ASSERT_TRUE(mProgram->addNameIndexer("u_missing", EglProgram::INDEXER_UNIFORM, GL_FLOAT));
    // Clears an error left by earlier calls, so the check below speaks only of the two calls
    // between.
    glGetError();
    mProgram->setUniformf("u_missing", 1.0f);
    // The name is registered as a uniform, so the attribute lookup must pass it over; the null
    // pointer never matters.
    mProgram->bindVertexAttrib("u_missing", 2, nullptr);
    EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
}

TEST_F(ProgramIndexer, VectorAndMatrixSettersTakeOnlyTheirComponentCounts) {
    ASSERT_TRUE(mProgram->addNameIndexer("u_colour", EglProgram::INDEXER_UNIFORM, GL_FLOAT_VEC4));
    // Five values, so that even the rejected five-component call is given an array of matching
    // length.
    const float colour[5] = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f};
    mProgram->setUniformfv("u_colour", 5, 1, colour);
    float read[4] = {-1, -1, -1, -1};
    glGetUniformfv(mProgram->getProgramID(), glGetUniformLocation(mProgram->getProgramID(), "u_colour"), read);
    EXPECT_EQ(0.0f, read[0]) << "5 components must do nothing";
    mProgram->setUniformfv("u_colour", 4, 1, colour);
    glGetUniformfv(mProgram->getProgramID(), glGetUniformLocation(mProgram->getProgramID(), "u_colour"), read);
    // The last component is checked because it arrives only if all four were uploaded.
    EXPECT_FLOAT_EQ(0.4f, read[3]);
    glGetError();
    // The uniform is a vec4, so any matrix call that reached GL for it would raise an error. No
    // error therefore means no call.
    mProgram->setUniformMatrixfv("u_colour", 5, 1, colour);
    EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError()) << "dimension 5 reached GL";
}

TEST_F(ProgramIndexer, AttributesAreBoundOnlyWhenRegisteredAsAttributes) {
    const GLint location = glGetAttribLocation(mProgram->getProgramID(), "a_position");
    ASSERT_GE(location, 0);
    const float quad[8] = {-1, -1, 1, -1, -1, 1, 1, 1};
    // Starts at 1, the opposite of the first expected answer, so a query that wrote nothing could
    // not pass.
    GLint enabled = 1;
    mProgram->addNameIndexer("a_position", EglProgram::INDEXER_UNIFORM, GL_FLOAT_VEC4);
    mProgram->bindVertexAttrib("a_position", 2, quad);
    glGetVertexAttribiv(location, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
    EXPECT_EQ(0, enabled) << "a name registered as uniform was bound as attribute";

    mProgram->addNameIndexer("a_position", EglProgram::INDEXER_ATTRIBUTE, GL_FLOAT_VEC4);
    mProgram->bindVertexAttrib("a_position", 2, quad);
    glGetVertexAttribiv(location, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
    EXPECT_EQ(1, enabled);
    mProgram->unBindVertexAttrib("a_position");
    glGetVertexAttribiv(location, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
    EXPECT_EQ(0, enabled);
}

TEST_F(ProgramIndexer, UnbindingAStageOrReleasingForgetsEveryName) {
    ASSERT_TRUE(mProgram->addNameIndexer("u_level", EglProgram::INDEXER_UNIFORM, GL_FLOAT));
    mProgram->unBindVertexShader();
    mProgram->setUniformf("u_level", 0.75f);
    // Detaching a shader does not undo the last link, so the uniform can still be read. The 0
    // shows that the name was forgotten, not that the program is gone.
    EXPECT_EQ(0.0f, uniform("u_level"));

    ASSERT_TRUE(mProgram->addNameIndexer("u_level", EglProgram::INDEXER_UNIFORM, GL_FLOAT));
    mProgram->unBindFragmentShader();
    mProgram->unBindFragmentShader();  // no fragment shader left: still empties the indexer
    mProgram->setUniformf("u_level", 0.75f);
    EXPECT_EQ(0.0f, uniform("u_level"));

    mProgram->release();
    EXPECT_EQ(0u, mProgram->getProgramID());
    EXPECT_FALSE(mProgram->addNameIndexer("u_level", EglProgram::INDEXER_UNIFORM, GL_FLOAT));
    EXPECT_EQ(-1, mProgram->bindProgram());
    // Also leaves the fixture an initialized program, which TearDown releases once more.
    ASSERT_EQ(0, mProgram->initialize(false)) << "a released program may be initialized again";
    EXPECT_NE(0u, mProgram->getProgramID());
}

TEST_F(GlTest, ProgramBeforeInitializeRegistersNothing) {
    android::sp<EglProgram> program = EglProgram::create(0);
    EXPECT_FALSE(program->addNameIndexer("a_position", EglProgram::INDEXER_ATTRIBUTE, GL_FLOAT_VEC4));
    // With no program to attach to, the call must fail with -1.
    EXPECT_EQ(-1, program->bindFragmentShader(0, true));
    program->release();  // only empties the indexer
    EXPECT_EQ(0u, program->getProgramID());
}

TEST_F(GlTest, CompileAndLinkFailuresAreReportedWithTheirLogs) {
    vexhost::LogCapture log;
    android::sp<EglProgram> program = EglProgram::create(0);
    ASSERT_EQ(0, program->initialize(true));
    EXPECT_EQ(0u, program->loadShader(GL_FRAGMENT_SHADER, "void main() { not glsl }"));
    EXPECT_TRUE(log.contains("Failed to compile shader: void main() { not glsl }"));
    EXPECT_TRUE(log.contains("Failed Info: "));

    // Compiles, but reads a varying that the vertex shader does not write with another type: no link.
    const GLuint shader =
        program->loadShader(GL_FRAGMENT_SHADER,
                            "precision mediump float; varying highp vec3 v_texcoord; void main() { gl_FragColor = "
                            "vec4(v_texcoord, 1.0); }");
    // Each stage compiles alone, so the vec3 varying passes here. The clash with the vertex
    // shader's type appears only when bindFragmentShader links the two.
    ASSERT_NE(0u, shader);
    EXPECT_EQ(-1, program->bindFragmentShader(shader, true));
    EXPECT_TRUE(log.contains("GL Error: Program failed to link."));
    program->release();
}

TEST_F(GlTest, BuildProgramKeepsTheStepResults) {
    android::sp<EglProgram> program;
    EXPECT_EQ(-1, buildProgram("broken", {}, &program));
    // A failed build must leave the caller's pointer null, so a half-built program is never handed
    // out.
    EXPECT_EQ(nullptr, program.get());
    EXPECT_EQ(0, buildProgram(kColourShader, {{"u_level", EglProgram::INDEXER_UNIFORM, GL_FLOAT}}, &program));
    ASSERT_NE(nullptr, program.get());
    // No bindProgram call comes before this, so the value arrives only if buildProgram returned
    // the program already bound.
    program->setUniformf("u_level", 0.5f);
    float value = 0.0f;
    glGetUniformfv(program->getProgramID(), glGetUniformLocation(program->getProgramID(), "u_level"), &value);
    EXPECT_EQ(0.5f, value) << "the names were not registered on the bound program";
    program->release();
}

TEST_F(GlTest, BufferUploadsOnlyAfterInitialize) {
    android::sp<EglBuffer> buffer = EglBuffer::create(GL_ARRAY_BUFFER);
    const float data[4] = {1, 2, 3, 4};
    buffer->setData(data, sizeof(data), GL_STATIC_DRAW);
    GLint bound = -1;
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &bound);
    // The target still has binding 0, so neither a buffer was bound nor data sent.
    EXPECT_EQ(0, bound) << "setData before initialize must not touch GL";

    ASSERT_EQ(0, buffer->initialize());
    buffer->setData(data, sizeof(data), GL_STATIC_DRAW);
    GLint size = 0;
    glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &size);
    // The size query works on the bound buffer, so this also relies on setData leaving it bound;
    // four floats make 16 bytes.
    EXPECT_EQ(static_cast<GLint>(sizeof(data)), size);
    buffer->unbindBuffer();
    EXPECT_EQ(0, buffer->release());
}

}  // namespace
