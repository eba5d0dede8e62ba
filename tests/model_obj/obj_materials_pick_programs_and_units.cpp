// What the MTL file of a model decides: the colours and maps of each sub-mesh, the lit program type that
// its maps ask for, the texture units beginSubDraw binds them on, and which names never load (maps that
// fail, a text without "mtllib", a folder without "model.mtl", names that would leave the package).
#include <string>

#include "ObjTestSupport.h"
#include "model/AssetModel.h"

#include <vexhost/TestHooks.h>

namespace {

using objtest::ModelPackage;
using objtest::ObjText;

// One triangle with coordinates, using material "m".
std::string triangleUsing(const char* material = "m") {
    // The usemtl line stands before the face because a material applies to the faces that follow
    // it. The mtllib line comes first, and the test without materials relies on that when it cuts
    // the text at the first newline.
    return ObjText()
        .mtllib()
        .v(0, 0, 0)
        .v(1, 0, 0)
        .v(0, 1, 0)
        .vt(0, 0)
        .vt(1, 0)
        .vt(0, 1)
        .vn(0, 0, 1)
        .line(std::string("usemtl ") + material)
        .f("1/1/1 2/2/1 3/3/1");
}

// A program that samples every map, so that the linker keeps all four samplers and "u_reflection".
constexpr const char* kSamplingVertex =
    "attribute highp vec3 a_position;\n"
    "attribute highp vec3 a_normal;\n"
    "attribute highp vec2 a_texcoord;\n"
    "attribute highp vec3 a_tangent;\n"
    "varying highp vec2 v_texcoord;\n"
    "void main() { v_texcoord = a_texcoord + a_normal.xy + a_tangent.xy; gl_Position = vec4(a_position, 1.0); }\n";
// Each sampler and u_reflection feed gl_FragColor. A uniform that did not affect the output could
// be dropped by the linker; its location would then be -1, writes to it would be silently ignored
// and the helpers below could not read it back.
constexpr const char* kSamplingFragment =
    "precision mediump float;\n"
    "uniform sampler2D materialSampler;\n"
    "uniform sampler2D specularSampler;\n"
    "uniform sampler2D reflectionSampler;\n"
    "uniform sampler2D normalSampler;\n"
    "uniform float u_reflection;\n"
    "uniform vec4 u_sampler_usage;\n"
    "varying highp vec2 v_texcoord;\n"
    "void main() {\n"
    "  gl_FragColor = texture2D(materialSampler, v_texcoord) + texture2D(specularSampler, v_texcoord)\n"
    "      + texture2D(normalSampler, v_texcoord) + u_reflection * texture2D(reflectionSampler, v_texcoord)\n"
    "      + u_sampler_usage;\n"
    "}\n";

// Gives each test its own package and a linked program whose uniforms serve as the record of what
// beginSubDraw did. The usual order is presetUniforms, beginDraw, beginSubDraw, then samplerUnit
// or uniformFloat to see which values changed. No triangle is drawn; the tests read GL state
// instead of pixels.
class ObjMaterials : public objtest::ObjGlTest {
  protected:
    void SetUp() override {
        ObjGlTest::SetUp();
        mProgram = objtest::buildProgram(kSamplingVertex, kSamplingFragment,
                                         {"a_position", "a_normal", "a_texcoord", "a_tangent"},
                                         {"materialSampler", "specularSampler", "reflectionSampler", "normalSampler",
                                          "u_reflection", "u_sampler_usage"});
        // A failure here skips the test body, but GoogleTest still runs TearDown, which is why
        // that method checks for a null program.
        ASSERT_NE(nullptr, mProgram.get());
    }
    void TearDown() override {
        if (mProgram != nullptr) mProgram->release();
        // The reference is dropped before the base class tears down, so the fixture does not hold
        // the program beyond that point.
        mProgram = nullptr;
        ObjGlTest::TearDown();
    }

    // Reads the unit number stored in the program, not a texture name. glGetUniformiv takes the
    // program as an argument, so it need not be current. When the query fails the result stays -1,
    // which no test expects as a unit.
    GLint samplerUnit(const char* name) {
        GLint unit = -1;
        glGetUniformiv(mProgram->getProgramID(), glGetUniformLocation(mProgram->getProgramID(), name), &unit);
        return unit;
    }
    float uniformFloat(const char* name) {
        float value = -1.0f;
        glGetUniformfv(mProgram->getProgramID(), glGetUniformLocation(mProgram->getProgramID(), name), &value);
        return value;
    }
    // Sets every sampler of the test program to unit 31 and u_reflection to 7 before a sub-draw, so
    // that whatever beginSubDraw leaves alone shows.
    void presetUniforms() {
        // glUniform calls write to the current program, so it has to be bound first. Unit 31 is
        // valid only where the implementation has at least 32 combined texture units; otherwise
        // glUniform1i raises an error and keeps the old value.
        mProgram->bindProgram();
        for (const char* s : {"materialSampler", "specularSampler", "reflectionSampler", "normalSampler"}) {
            glUniform1i(glGetUniformLocation(mProgram->getProgramID(), s), 31);
        }
        glUniform1f(glGetUniformLocation(mProgram->getProgramID(), "u_reflection"), 7.0f);
        mProgram->unbindProgram();
    }

    ModelPackage mPackage;
    android::sp<EglProgram> mProgram;
};

TEST_F(ObjMaterials, ColoursAndMapsComeFromTheFirstFacesMaterial) {
    mPackage.writePng("cat/m/d.png", 2, 2);
    // Map names in the MTL text are relative to the model folder: d.png is found as cat/m/d.png,
    // and that full name is what diffusePath holds. The picture has to exist before the load,
    // since a map that fails leaves its usage entry at 0.
    mPackage.writeModel("cat/m", triangleUsing(),
                        "newmtl m\nKa 0.1 0.2 0.3\nKd 0.4 0.5 0.6\nKs 0.7 0.8 0.9\nNs 32\nd 0.5\nmap_Kd d.png\n");
    auto model = objtest::loadModel(mPackage, "cat/m");
    ASSERT_EQ(1u, model->meshes().size());
    const ObjModel::MeshInfo& mesh = model->meshes()[0];
    const float ambient[3] = {0.1f, 0.2f, 0.3f};
    const float diffuse[3] = {0.4f, 0.5f, 0.6f};
    const float specular[3] = {0.7f, 0.8f, 0.9f};
    for (int c = 0; c < 3; ++c) {
        EXPECT_FLOAT_EQ(ambient[c], mesh.ambient[c]);
        EXPECT_FLOAT_EQ(diffuse[c], mesh.diffuse[c]);
        EXPECT_FLOAT_EQ(specular[c], mesh.specular[c]);
    }
    EXPECT_FLOAT_EQ(32.0f, mesh.shininess);
    EXPECT_FLOAT_EQ(0.5f, mesh.opacity);
    EXPECT_STREQ("cat/m/d.png", mesh.diffusePath.c_str());
    EXPECT_EQ(1.0f, mesh.usage[0]);
    // The entries of usage follow the order diffuse, specular, reflection, normal. With map_Kd
    // alone the expected value is 1, 0, 0, 0.
    for (int i = 1; i < 4; ++i) EXPECT_EQ(0.0f, mesh.usage[i]);
    model->release();
}

TEST_F(ObjMaterials, MapsThatLoadedChooseTheProgramType) {
    mPackage.writePng("cat/t/d.png", 2, 2);
    mPackage.writePng("cat/t/s.png", 3, 3);
    mPackage.writePng("cat/t/r.png", 4, 4);
    mPackage.writePng("cat/t/n.png", 5, 5);
    struct Case {
        const char* maps;
        AssetProgram::ProgramType type;
    };
    // Only reflection and normal maps change the type; diffuse and specular maps leave it at the
    // plain one. A map that does not load counts as absent: a missing refl beside a good bump
    // gives the normal type, not the combined one.
    const Case cases[] = {
        {"", AssetProgram::PROGRAM_TYPE_OBJ},
        {"map_Kd d.png\nmap_Ks s.png\n", AssetProgram::PROGRAM_TYPE_OBJ},
        {"refl -t 0.4 0 0 r.png\n", AssetProgram::PROGRAM_TYPE_OBJ_REFLECTION},
        {"bump n.png\n", AssetProgram::PROGRAM_TYPE_OBJ_NORMAL},
        {"map_bump n.png\n", AssetProgram::PROGRAM_TYPE_OBJ_NORMAL},
        {"map_Kd d.png\nrefl r.png\nbump n.png\n", AssetProgram::PROGRAM_TYPE_OBJ_REFLECTION_NORMAL},
        {"refl -t 0.4 0 0 missing.png\n", AssetProgram::PROGRAM_TYPE_OBJ},
        {"refl missing.png\nbump n.png\n", AssetProgram::PROGRAM_TYPE_OBJ_NORMAL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.maps);
        // Each round overwrites the same folder, so the model has to be loaded anew for the new
        // MTL text to count.
        mPackage.writeModel("cat/t", triangleUsing(), (std::string("newmtl m\nKd 1 1 1\n") + c.maps).c_str());
        auto model = objtest::loadModel(mPackage, "cat/t");
        EXPECT_EQ(c.type, model->getSubProgramType(0));
        EXPECT_EQ(AssetProgram::PROGRAM_TYPE_OBJ, model->getSubProgramType(1)) << "an index past the sub-meshes";
        model->release();
    }
}

TEST_F(ObjMaterials, AllFourMapsBindInOrderFromTheUnitAfterTheCallers) {
    mPackage.writePng("cat/all/d.png", 2, 2);
    mPackage.writePng("cat/all/s.png", 3, 3);
    mPackage.writePng("cat/all/r.png", 4, 4);
    mPackage.writePng("cat/all/n.png", 5, 5);
    mPackage.writeModel("cat/all", triangleUsing(),
                        "newmtl m\nmap_Kd d.png\nmap_Ks s.png\nrefl -t 0.6 0 0 r.png\nmap_bump n.png\n");
    auto model = objtest::loadModel(mPackage, "cat/all");
    ASSERT_EQ(AssetProgram::PROGRAM_TYPE_OBJ_REFLECTION_NORMAL, model->getSubProgramType(0));
    EXPECT_FLOAT_EQ(0.6f, model->meshes()[0].reflection);
    // With 3 as the caller's unit, the four maps go to units 4, 5, 6 and 7, and beginSubDraw
    // returns 8, the unit after the last one bound. Unit 3 itself is not used for a map.
    const unsigned int u = 3;

    presetUniforms();
    ASSERT_EQ(1, model->beginDraw());
    EXPECT_EQ(static_cast<int>(u + 5),
              model->beginSubDraw(0, mProgram, AssetProgram::PROGRAM_TYPE_OBJ_REFLECTION_NORMAL, u));
    struct Bound {
        const char* sampler;
        GLint width;  // the map's own picture width tells it apart
        GLint wrap;
    };
    // Only the reflection map repeats; the other three clamp to the edge.
    const Bound bound[] = {{"materialSampler", 2, GL_CLAMP_TO_EDGE},
                           {"specularSampler", 3, GL_CLAMP_TO_EDGE},
                           {"reflectionSampler", 4, GL_REPEAT},
                           {"normalSampler", 5, GL_CLAMP_TO_EDGE}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(bound[i].sampler);
        const int unit = static_cast<int>(u) + 1 + i;
        EXPECT_EQ(unit, samplerUnit(bound[i].sampler));
        GLint width = 0;
        ASSERT_NE(0, textureOnUnit(unit, &width));
        EXPECT_EQ(bound[i].width, width);
        // glGetTexParameteriv reads the texture bound on the active unit, so the unit is selected
        // first and unit 0 restored afterwards for the next round.
        glActiveTexture(GL_TEXTURE0 + unit);
        GLint wrap = 0;
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrap);
        glActiveTexture(GL_TEXTURE0);
        EXPECT_EQ(bound[i].wrap, wrap);
    }
    EXPECT_FLOAT_EQ(0.6f, uniformFloat("u_reflection"));
    model->endSubDraw(0, mProgram, AssetProgram::PROGRAM_TYPE_OBJ_REFLECTION_NORMAL);

    // The same sub-mesh drawn as 105 binds only the diffuse and specular maps.
    presetUniforms();
    // Two maps take units 4 and 5, so the result is 6 although the sub-mesh has four maps: the
    // program type passed in decides, not the maps alone. The values 31 and 7 below are the
    // presets, still untouched.
    EXPECT_EQ(static_cast<int>(u + 3), model->beginSubDraw(0, mProgram, AssetProgram::PROGRAM_TYPE_OBJ, u));
    EXPECT_EQ(static_cast<int>(u + 1), samplerUnit("materialSampler"));
    EXPECT_EQ(static_cast<int>(u + 2), samplerUnit("specularSampler"));
    EXPECT_EQ(31, samplerUnit("reflectionSampler"));
    EXPECT_EQ(31, samplerUnit("normalSampler"));
    EXPECT_FLOAT_EQ(7.0f, uniformFloat("u_reflection"));
    model->endSubDraw(0, mProgram, AssetProgram::PROGRAM_TYPE_OBJ);
    model->endDraw();
    EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), glGetError());
    model->release();
}

TEST_F(ObjMaterials, AFailedReflectionMapSetsNoReflection) {
    mPackage.writePng("cat/r/d.png", 2, 2);
    // The first number after -t is the reflection strength. It is given here although the picture
    // is missing, so the test can tell whether 0.8 reaches the uniform without its map.
    mPackage.writeModel("cat/r", triangleUsing(), "newmtl m\nmap_Kd d.png\nrefl -t 0.8 0 0 gone.png\n");
    auto model = objtest::loadModel(mPackage, "cat/r");
    const ObjModel::MeshInfo& mesh = model->meshes()[0];
    EXPECT_EQ(0.0f, mesh.usage[2]);
    EXPECT_TRUE(mesh.reflectionPath.isEmpty());
    const AssetProgram::ProgramType type = model->getSubProgramType(0);
    ASSERT_EQ(AssetProgram::PROGRAM_TYPE_OBJ, type);
    presetUniforms();
    ASSERT_EQ(1, model->beginDraw());
    // The diffuse map takes unit 3 and the result is 4. The 7 read back below means that
    // u_reflection was not written at all, not even with 0.
    EXPECT_EQ(2 + 2, model->beginSubDraw(0, mProgram, type, 2)) << "only the diffuse map binds";
    EXPECT_FLOAT_EQ(7.0f, uniformFloat("u_reflection"));
    model->endSubDraw(0, mProgram, type);
    model->endDraw();
    model->release();
}

TEST_F(ObjMaterials, BadCallsBindNothing) {
    mPackage.writeModel("cat/b", triangleUsing(), "newmtl m\n");
    auto model = objtest::loadModel(mPackage, "cat/b");
    ASSERT_EQ(1, model->beginDraw());
    // The model has one sub-mesh, so index 1 is already out of range. The next call has a valid
    // index but no program; both return -2.
    EXPECT_EQ(-2, model->beginSubDraw(1, mProgram, AssetProgram::PROGRAM_TYPE_OBJ, 2));
    EXPECT_EQ(-2, model->beginSubDraw(0, nullptr, AssetProgram::PROGRAM_TYPE_OBJ, 2));
    GLint current = -1;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    // No current program shows that the refused calls returned without leaving one bound.
    EXPECT_EQ(0, current);
    model->endSubDraw(1, mProgram, AssetProgram::PROGRAM_TYPE_OBJ);
    model->endDraw();
    model->release();
    EXPECT_EQ(0, model->beginDraw()) << "a released model draws nothing";
    // Index 0 was valid before the release; afterwards it is refused like an index out of range.
    EXPECT_EQ(-2, model->beginSubDraw(0, mProgram, AssetProgram::PROGRAM_TYPE_OBJ, 2));
    model->endDraw();
    EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), glGetError());
}

TEST_F(ObjMaterials, WithoutMtllibThereAreNoMaterials) {
    mPackage.writePng("cat/n/d.png", 2, 2);
    std::string obj = triangleUsing();
    // The + 1 removes the newline as well, so the text starts directly with the first vertex.
    obj.erase(0, obj.find('\n') + 1);  // drop the mtllib line
    mPackage.writeModel("cat/n", obj, "newmtl m\nKd 1 0 0\nmap_Kd d.png\n");
    auto model = objtest::loadModel(mPackage, "cat/n");
    ASSERT_EQ(1u, model->meshes().size());
    const ObjModel::MeshInfo& mesh = model->meshes()[0];
    EXPECT_EQ(3, mesh.count);
    // The MTL file is in the folder and says Kd 1 0 0, yet red stays 0 because the text never
    // names the file. The geometry still loads, and opacity falls back to 1.
    EXPECT_EQ(0.0f, mesh.diffuse[0]);
    EXPECT_EQ(0.0f, mesh.usage[0]);
    EXPECT_FLOAT_EQ(1.0f, mesh.opacity);
    model->release();
}

TEST_F(ObjMaterials, AFolderWithoutMtlDoesNotLoadButStaysCached) {
    mPackage.writeModel("cat/3D_model_0", triangleUsing(), nullptr);
    // The capture starts before the cache exists, so the counts below include the first load.
    vexhost::LogCapture log;
    android::sp<AssetModel> cache = new AssetModel();
    const android::sp<IModel> model =
        cache->getModel(IModel::MODEL_FORMAT_OBJ, android::String8(mPackage.name()), android::String8("cat"),
                        android::String8("3D_model_0"), IModel::MODEL_TYPE_OBJ);
    ASSERT_NE(nullptr, model.get());
    EXPECT_EQ(0, model->beginDraw());
    model->endDraw();
    EXPECT_EQ(1, log.count("load mtl failed"));
    // A direct retry fails for the same reason and logs a second time, which accounts for the 2
    // expected here and in the loadObj count further down.
    EXPECT_EQ(-1, static_cast<ObjModel*>(model.get())->loadObj());
    EXPECT_EQ(2, log.count("load mtl failed"));
    // Asked again once the file is there, the cache answers with the same model without loading it.
    mPackage.write("cat/3D_model_0/model.mtl", "newmtl m\n");
    EXPECT_EQ(model.get(),
              cache
                  ->getModel(IModel::MODEL_FORMAT_OBJ, android::String8(mPackage.name()), android::String8("cat"),
                             android::String8("3D_model_0"), IModel::MODEL_TYPE_OBJ)
                  .get());
    EXPECT_EQ(1, log.count("addModel"));
    // One loadObj comes from the first getModel and one from the direct call. A third would mean
    // that the second getModel had loaded the model again.
    EXPECT_EQ(2, log.count("loadObj"));
    EXPECT_EQ(0, model->beginDraw());
    model->endDraw();
    cache->release();
}

TEST_F(ObjMaterials, NamesLeavingThePackageAreNotLoaded) {
    // Each name would find a picture if it were followed: "../" leads to cat/secret.png, and the absolute
    // name also exists under the model folder (so only refusing it keeps it out).
    mPackage.writePng("cat/secret.png", 2, 2);
    const std::filesystem::path outside = mPackage.assets() / "outside.png";
    ModelPackage::writePngAt(outside, 2, 2, gltest::kRed);
    mPackage.writePng("cat/x/" + outside.string(), 2, 2);
    mPackage.writePng("cat/x/ok.png", 2, 2);
    struct Case {
        std::string line;
        int slot;
    };
    // The second name goes down into sub and then up twice, and the third hides the step up behind
    // "./", so looking only at the start of a name for "../" would miss both. The last row is the
    // control: it shows that maps in this folder do load.
    const Case cases[] = {
        {"map_Kd ../secret.png", 0}, {"map_Ks sub/../../secret.png", 1},
        {"refl ./../secret.png", 2}, {"bump " + outside.string(), 3},
        {"map_Kd ok.png", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        mPackage.writeModel("cat/x", triangleUsing(), ("newmtl m\n" + c.line + "\n").c_str());
        auto model = objtest::loadModel(mPackage, "cat/x");
        const ObjModel::MeshInfo& mesh = model->meshes()[0];
        if (c.slot < 0) {
            EXPECT_EQ(1.0f, mesh.usage[0]) << "a plain name loads";
        } else {
            // All four entries are checked, not just the one in slot, so a refused name may not
            // turn up as another kind of map either.
            for (float used : mesh.usage) EXPECT_EQ(0.0f, used);
            EXPECT_EQ(AssetProgram::PROGRAM_TYPE_OBJ, model->getSubProgramType(0));
        }
        model->release();
    }
}

}  // namespace
