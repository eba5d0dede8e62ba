// How an OBJ text becomes the vertex array: quads split into triangles, v turned into 1 - v, a tangent per
// triangle, sub-meshes one after the other in one buffer, and whatever a malformed text holds (indices out
// of range, shapes without faces, coordinates without direction) never reaching the buffer as garbage.
#include <cmath>
#include <string>

#include <glm/geometric.hpp>
#include <glm/vec3.hpp>

#include "ObjTestSupport.h"

namespace {

using objtest::ModelPackage;
using objtest::ObjText;
using objtest::vertexAt;

// The MTL file must exist and hold something (an empty file does not read).
constexpr const char* kNoMaterials = "# no materials\n";

class ObjGeometry : public objtest::ObjGlTest {
  protected:
    // The size in bytes of the model's GL vertex buffer.
    static GLint bufferBytes(ObjModel& model) {
        GLint size = -1;
        if (model.beginDraw() > 0) glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &size);
        model.endDraw();
        return size;
    }

    ModelPackage mPackage;
};

TEST_F(ObjGeometry, QuadBecomesTwoTrianglesWithVFlipped) {
    const std::string obj = ObjText()
                                .mtllib()
                                .v(0, 0, 0)
                                .v(1, 0, 0)
                                .v(1, 1, 0)
                                .v(0, 1, 0)
                                .vt(0.25f, 0.75f)
                                .vn(0, 0, 1)
                                .f("1/1/1 2/1/1 3/1/1 4/1/1");
    mPackage.writeModel("quad", obj, kNoMaterials);
    auto model = objtest::loadModel(mPackage, "quad");
    ASSERT_EQ(1u, model->meshes().size());
    const ObjModel::MeshInfo& mesh = model->meshes()[0];
    EXPECT_EQ(0, mesh.first);
    EXPECT_EQ(6, mesh.count);
    ASSERT_EQ(6u * ObjModel::kVertexFloats, model->vertexData().size());
    for (size_t k = 0; k < 6; ++k) {
        const objtest::Vertex v = vertexAt(*model, k);
        EXPECT_FLOAT_EQ(0.25f, v.texcoord[0]);
        EXPECT_FLOAT_EQ(0.25f, v.texcoord[1]) << "v is stored as 1 - v";
        EXPECT_FLOAT_EQ(1.0f, v.normal[2]);
    }
    EXPECT_FLOAT_EQ(0.0f, mesh.bboxMin[0]);
    EXPECT_FLOAT_EQ(1.0f, mesh.bboxMax[0]);
    EXPECT_FLOAT_EQ(1.0f, mesh.bboxMax[1]);
    EXPECT_EQ(6 * ObjModel::kVertexBytes, bufferBytes(*model));
    model->release();
}

TEST_F(ObjGeometry, TangentFollowsTheTextureAxisAndAMissingNormalIsTheFaces) {
    // The triangle (0,0,0), (1,0,0), (0,1,0) with coordinates (0,1), (1,1), (0,0): stored as (0,0), (1,0),
    // (0,1), so u grows along x: tangent (1, 0, 0). The corners carry no normals: they take the
    // counter-clockwise face's, +z.
    const std::string obj =
        ObjText().mtllib().v(0, 0, 0).v(1, 0, 0).v(0, 1, 0).vt(0, 1).vt(1, 1).vt(0, 0).f("1/1 2/2 3/3");
    mPackage.writeModel("tri", obj, kNoMaterials);
    auto model = objtest::loadModel(mPackage, "tri");
    ASSERT_EQ(1u, model->meshes().size());
    ASSERT_EQ(3, model->meshes()[0].count);
    const float stored[3][2] = {{0, 0}, {1, 0}, {0, 1}};
    for (size_t k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        const objtest::Vertex v = vertexAt(*model, k);
        EXPECT_FLOAT_EQ(stored[k][0], v.texcoord[0]);
        EXPECT_FLOAT_EQ(stored[k][1], v.texcoord[1]);
        EXPECT_FLOAT_EQ(1.0f, v.tangent[0]);
        EXPECT_FLOAT_EQ(0.0f, v.tangent[1]);
        EXPECT_FLOAT_EQ(0.0f, v.tangent[2]);
        EXPECT_FLOAT_EQ(0.0f, v.normal[0]);
        EXPECT_FLOAT_EQ(0.0f, v.normal[1]);
        EXPECT_FLOAT_EQ(1.0f, v.normal[2]);
    }

    // A scaled texture axis: u runs 0..0.5 along y, w along -x. f = 1 / (du1 dw2 - du2 dw1) and the
    // tangent f (dw2 e1 - dw1 e2) is not normalised: (0, 2, 0).
    const std::string scaled =
        ObjText().mtllib().v(0, 0, 0).v(0, 1, 0).v(-1, 0, 0).vt(0, 1).vt(0.5f, 1).vt(0, 0).f("1/1 2/2 3/3");
    mPackage.writeModel("scaled", scaled, kNoMaterials);
    auto second = objtest::loadModel(mPackage, "scaled");
    ASSERT_EQ(3, second->meshes()[0].count);
    const objtest::Vertex v = vertexAt(*second, 0);
    EXPECT_NEAR(0.0f, v.tangent[0], 1e-6);
    EXPECT_FLOAT_EQ(2.0f, v.tangent[1]);
    EXPECT_NEAR(0.0f, v.tangent[2], 1e-6);
    model->release();
    second->release();
}

TEST_F(ObjGeometry, MissingNormalsComeFromTheFacesAsTheirSmoothingGroupsSay) {
    // Two faces of equal area meeting at a right angle along the edge of positions 1 and 2: A in the
    // z = 0 plane (normal +z), B in the y = 0 plane (normal +y). Vertices in face order: A 1 2 3, B 2 1 4.
    const glm::vec3 up(0, 0, 1), side(0, 1, 0), mean = glm::normalize(up + side), given(1, 0, 0);
    struct Case {
        const char* name;
        const char* groupA;
        const char* groupB;
        const char* cornersA;
        glm::vec3 want[6];
    };
    const Case cases[] = {
        {"no groups: flat", "", "", "1 2 3", {up, up, up, side, side, side}},
        {"s off: flat", "s off", "", "1 2 3", {up, up, up, side, side, side}},
        {"one group: the shared edge is smooth", "s 1", "", "1 2 3", {mean, mean, up, mean, mean, side}},
        {"two groups: flat", "s 1", "s 2", "1 2 3", {up, up, up, side, side, side}},
        {"vn given: kept, the other face still smooth",
         "s 1",
         "",
         "1//1 2//1 3//1",
         {given, given, given, mean, mean, side}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ObjText text;
        text.mtllib().v(0, 0, 0).v(1, 0, 0).v(0, 1, 0).v(0, 0, 1).vn(1, 0, 0);
        if (*c.groupA) text.line(c.groupA);
        text.f(c.cornersA);
        if (*c.groupB) text.line(c.groupB);
        text.f("2 1 4");
        const std::string folder = "roof" + std::to_string(&c - cases);
        mPackage.writeModel(folder, text, kNoMaterials);
        auto model = objtest::loadModel(mPackage, folder);
        ASSERT_EQ(6, model->meshes()[0].count);
        for (size_t k = 0; k < 6; ++k) {
            const objtest::Vertex v = vertexAt(*model, k);
            for (int i = 0; i < 3; ++i) EXPECT_NEAR(c.want[k][i], v.normal[i], 1e-6) << "vertex " << k;
        }
        model->release();
    }
}

TEST_F(ObjGeometry, SubMeshesFollowEachOtherInOneBuffer) {
    // Shape A: two quads (12 vertices); shape B: one quad (6 vertices).
    ObjText obj;
    obj.mtllib();
    for (int i = 0; i < 4; ++i) obj.v(static_cast<float>(i), 0, 0).v(static_cast<float>(i), 1, 0);
    obj.line("o A").f("1 3 4 2").f("3 5 6 4").line("o B").f("5 7 8 6");
    mPackage.writeModel("two", obj, kNoMaterials);
    auto model = objtest::loadModel(mPackage, "two");
    ASSERT_EQ(2u, model->meshes().size());
    EXPECT_EQ(0, model->meshes()[0].first);
    EXPECT_EQ(12, model->meshes()[0].count);
    EXPECT_EQ(12, model->meshes()[1].first);
    EXPECT_EQ(6, model->meshes()[1].count);
    EXPECT_FLOAT_EQ(2.0f, model->meshes()[0].bboxMax[0]);
    EXPECT_FLOAT_EQ(2.0f, model->meshes()[1].bboxMin[0]);
    EXPECT_FLOAT_EQ(3.0f, model->meshes()[1].bboxMax[0]);
    EXPECT_EQ(18u * ObjModel::kVertexFloats, model->vertexData().size());
    EXPECT_EQ(18 * ObjModel::kVertexBytes, bufferBytes(*model));
    EXPECT_EQ(2, model->beginDraw());
    model->endDraw();
    model->release();
}

TEST_F(ObjGeometry, IndicesOutOfRangeSkipTheirTriangle) {
    // Three vertices, one coordinate, one normal; each row adds one bad triangle after a good one.
    struct Case {
        const char* what;
        const char* badFace;
    };
    const Case cases[] = {
        {"position past the end", "f 1/1/1 2/1/1 9/1/1"},
        {"relative position before the start", "f -7/1/1 1/1/1 2/1/1"},
        {"texture coordinate past the end", "f 1/4/1 2/1/1 3/1/1"},
        {"normal past the end", "f 1/1/5 2/1/1 3/1/1"},
        {"relative normal before the start", "f 1/1/-3 2/1/1 3/1/1"},
    };
    int folder = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string obj = ObjText()
                                    .mtllib()
                                    .v(0, 0, 0)
                                    .v(1, 0, 0)
                                    .v(0, 1, 0)
                                    .vt(0.5f, 0.5f)
                                    .vn(0, 0, 1)
                                    .f("1/1/1 2/1/1 3/1/1")
                                    .line(c.badFace);
        const std::string name = "bad" + std::to_string(folder++);
        mPackage.writeModel(name, obj, kNoMaterials);
        auto model = objtest::loadModel(mPackage, name);
        ASSERT_EQ(1u, model->meshes().size());
        EXPECT_EQ(3, model->meshes()[0].count);
        EXPECT_EQ(3u * ObjModel::kVertexFloats, model->vertexData().size());
        EXPECT_EQ(3 * ObjModel::kVertexBytes, bufferBytes(*model));
        model->release();
    }
}

TEST_F(ObjGeometry, ShapesWithoutFacesAreHarmless) {
    // Only vertices and a line: no triangle at all; then a text without any statement.
    const std::string lines = ObjText().mtllib().v(2, 3, 4).v(5, 6, 7).line("o wire").line("l 1 2");
    mPackage.writeModel("lines", lines, kNoMaterials);
    mPackage.writeModel("empty", "# nothing\n", kNoMaterials);
    for (const char* folder : {"lines", "empty"}) {
        SCOPED_TRACE(folder);
        auto model = objtest::loadModel(mPackage, folder);
        EXPECT_TRUE(model->vertexData().empty());
        for (const ObjModel::MeshInfo& mesh : model->meshes()) {
            EXPECT_EQ(0, mesh.count);
            for (int c = 0; c < 3; ++c) {
                EXPECT_EQ(0.0f, mesh.bboxMin[c]);
                EXPECT_EQ(0.0f, mesh.bboxMax[c]);
            }
        }
        // Drawing what there is (possibly nothing) issues no GL error.
        const int n = model->beginDraw();
        for (int i = 0; i < n; ++i)
            model->endSubDraw(static_cast<unsigned>(i), nullptr, AssetProgram::PROGRAM_TYPE_OBJ);
        model->endDraw();
        EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), glGetError());
        model->release();
    }
}

TEST_F(ObjGeometry, CoordinatesWithoutDirectionGiveAFiniteTangentInTheTrianglePlane) {
    struct Case {
        const char* what;
        std::string obj;
        float expected[3];
    };
    const Case cases[] = {
        {"no texture coordinates", ObjText().mtllib().v(0, 0, 0).v(0, 2, 0).v(0, 0, 1).f("1 2 3"), {0, 1, 0}},
        {"all corners on one coordinate",
         ObjText().mtllib().v(0, 0, 0).v(0, 0, 3).v(1, 0, 0).vt(0.5f, 0.5f).f("1/1 2/1 3/1"),
         {0, 0, 1}},
        {"coordinates on a line",
         ObjText().mtllib().v(0, 0, 0).v(1, 0, 0).v(0, 1, 0).vt(0, 0).vt(0.5f, 0.5f).vt(1, 1).f("1/1 2/2 3/3"),
         {1, 0, 0}},
        {"a triangle without area", ObjText().mtllib().v(1, 1, 1).v(1, 1, 1).v(1, 1, 1).f("1 2 3"), {1, 0, 0}},
    };
    int folder = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string name = "flat" + std::to_string(folder++);
        mPackage.writeModel(name, c.obj, kNoMaterials);
        auto model = objtest::loadModel(mPackage, name);
        ASSERT_EQ(1u, model->meshes().size());
        ASSERT_EQ(3, model->meshes()[0].count);
        for (size_t k = 0; k < 3; ++k) {
            const objtest::Vertex v = vertexAt(*model, k);
            for (int i = 0; i < 3; ++i) {
                ASSERT_TRUE(std::isfinite(v.tangent[i]));
                EXPECT_FLOAT_EQ(c.expected[i], v.tangent[i]);
            }
        }
        model->release();
    }
}

TEST_F(ObjGeometry, VertexBufferIsUnboundAfterTheUpload) {
    mPackage.writeModel("tri", ObjText().mtllib().v(0, 0, 0).v(1, 0, 0).v(0, 1, 0).f("1 2 3"), kNoMaterials);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    auto model = objtest::loadModel(mPackage, "tri");
    EXPECT_EQ(0, boundArrayBuffer());
    ASSERT_EQ(1, model->beginDraw());
    EXPECT_NE(0, boundArrayBuffer());
    model->endDraw();
    EXPECT_EQ(0, boundArrayBuffer());
    model->release();
}

}  // namespace
