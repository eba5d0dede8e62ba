// Geometry as exporters write it, drawn on a real context: a primitive without normals lit with flat
// normals (each face its own, not black), sparse accessors drawn with their sparse values in place (with
// and without base data, as positions, morph targets and animation keys), and primitives that share one
// buffer view sharing one GL buffer of the view's size.
#include <map>
#include <string>
#include <vector>

#include <GLES3/gl3.h>
#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include "GltfDraw.h"
#include "PbrReference.h"

namespace {

using namespace gltftest;  // the drawing fixture, its checks and the document builder

std::string oneMesh(const std::string& primitives, const std::string& materials, const std::string& node = "") {
    return "\"scenes\":[{\"nodes\":[0]}],\"nodes\":[{\"mesh\":0" + node + "}],\"meshes\":[{" + primitives +
           "}],\"materials\":[" + materials + "]";
}

// ---- flat normals, drawn with the avatar program ---------------------------------------------------

class FlatNormals : public gltftest::GltfDraw {
  protected:
    AssetProgram::ProgramType programType() const override { return AssetProgram::PROGRAM_TYPE_AVATAR_PBR; }

    // One directional light, no image-based light, nothing clipped; the lighting maps' units hold nothing.
    void light() {
        const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        mProgram->setUniformMatrixfv("u_ClipMatrix", 4, 1, identity);
        mProgram->setUniformMatrixfv("u_ReflMatrix", 4, 1, identity);
        mProgram->setUniformf("u_faceClipping", 0.0f);
        const float viewSize[2] = {kSize, kSize};
        mProgram->setUniformfv("u_viewSize", 2, 1, viewSize);
        const float lights[9] = {kLight.x, kLight.y, kLight.z, 0, 0, 0, 0, 0, 0};
        mProgram->setUniformfv("u_light_pos", 3, 3, lights);
        const float intensities[5] = {kIntensity, 0, 0, 0, 0};
        mProgram->setUniformfv("u_light_intensity", 1, 5, intensities);
        mProgram->setUniformfv("u_view_pos", 3, 1, &kEye.x);
        int unit = 10;
        for (const char* sampler : {"irradianceIBLSampler", "specularIBLSampler", "brdfLUTSampler", "faceSampler"})
            mProgram->setUniformi(sampler, unit++);
    }

    // The program's colour at a point of a face with this normal.
    static Rgba expected(glm::vec3 point, glm::vec3 normal) {
        pbrtest::Inputs in;
        in.normal = normal;
        in.view = glm::normalize(kEye - point);
        in.light = kLight;
        in.lightIntensity = kIntensity;
        in.irradianceIntensity = 0.0f;
        in.specularIntensity = 0.0f;
        in.baseFactor = glm::vec4(0.8f, 0.5f, 0.3f, 1.0f);
        in.orm = glm::vec3(1.0f, 1.0f, 0.0f);
        const glm::vec4 c = pbrtest::shade(in);
        auto byte = [](float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
        return Rgba{byte(c.r), byte(c.g), byte(c.b), 255};
    }

    // A rough dielectric: its colour is mostly the diffuse term, which follows the normal.
    static constexpr const char* kDielectric =
        "{\"pbrMetallicRoughness\":{\"baseColorFactor\":[0.8,0.5,0.3,1],\"metallicFactor\":0,"
        "\"roughnessFactor\":1},\"doubleSided\":true}";
    static constexpr glm::vec3 kLight{0.3f, 0.4f, 0.866f};
    static constexpr glm::vec3 kEye{32.0f, 32.0f, 500.0f};
    static constexpr float kIntensity = 1.5f;
};

TEST_F(FlatNormals, a_roof_without_normals_shows_each_face_lit_by_its_own_normal) {
    // A roof over the target: its ridge at y = 32, z = 8, its eaves at y = 8 and y = 56, z = 0. The
    // vertices of the ridge are shared by both faces, as indexed, as a strip and as a fan; shared
    // normals would shade the ridge alike on both sides, and a zero normal would draw black.
    const std::vector<float> roof = {8, 8, 0, 56, 8, 0, 8, 32, 8, 56, 32, 8, 8, 56, 0, 56, 56, 0};
    struct Case {
        const char* name;
        std::vector<float> positions;
        std::vector<uint16_t> indices;  // none: drawn as they come
        int mode;
    };
    const Case cases[] = {
        {"indexed triangles", roof, {0, 1, 3, 0, 3, 2, 2, 3, 5, 2, 5, 4}, 4},
        {"plain triangles",
         {8, 8,  0, 56, 8,  0, 56, 32, 8, 8, 8,  0, 56, 32, 8, 8, 32, 8,
          8, 32, 8, 56, 32, 8, 56, 56, 0, 8, 32, 8, 56, 56, 0, 8, 56, 0},
         {},
         4},
        {"strip", roof, {0, 1, 2, 3, 4, 5}, 5},
        {"fan", {8, 32, 8, 8, 8, 0, 56, 8, 0, 56, 32, 8, 56, 56, 0, 8, 56, 0}, {}, 6},
    };
    const glm::vec3 lower = glm::normalize(glm::vec3(0, -8, 24));  // (P1 - P0) x (P3 - P0), normalised
    const glm::vec3 upper = glm::normalize(glm::vec3(0, 8, 24));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DiskPackage pkg;
        GltfBuilder b;
        const int position = b.floats(c.positions, "VEC3");
        std::string primitive = "\"attributes\":{\"POSITION\":" + str(position) + "},\"mode\":" + str(c.mode);
        if (!c.indices.empty()) primitive += ",\"indices\":" + str(b.ushorts(c.indices, "SCALAR"));
        android::sp<glTFModel> model =
            load(pkg, b.document(oneMesh("\"primitives\":[{" + primitive + ",\"material\":0}]", kDielectric)));
        begin();
        light();
        drawModel(*model);
        const Picture p = end("gltf_flat_normals.png");
        const std::pair<glm::vec3, glm::vec3> samples[] = {{glm::vec3(32, 20, 4), lower},
                                                           {glm::vec3(40, 14, 2), lower},
                                                           {glm::vec3(32, 44, 4), upper},
                                                           {glm::vec3(20, 50, 2), upper}};
        for (const auto& [point, normal] : samples) {
            // The pixel whose centre is the point.
            const Rgba got = p.at(static_cast<int>(point.x), static_cast<int>(point.y));
            const Rgba want = expected(point + glm::vec3(0.5f, 0.5f, 0.0f), normal);
            EXPECT_TRUE(gltftest::near(got, want, 3))
                << "at " << point.x << "," << point.y << ": " << ::testing::PrintToString(got) << " against "
                << ::testing::PrintToString(want);
        }
        // The two faces differ: the light comes from above (+y).
        EXPECT_GT(p.at(32, 44).r, p.at(32, 20).r + 10);
    }
}

// ---- sparse accessors ------------------------------------------------------------------------------

class SparseData : public gltftest::GltfDraw {};

// A sparse accessor member list: count elements of type, its sparse values of one ushort index view and
// one value view; over a base view when base >= 0.
std::string sparseAccessor(int count, const std::string& type, int base, int values, int indexView, int valueView) {
    return std::string(base >= 0 ? "\"bufferView\":" + str(base) + "," : "") +
           "\"componentType\":5126,\"count\":" + str(count) + ",\"type\":\"" + type +
           "\",\"sparse\":{\"count\":" + str(values) + ",\"indices\":{\"bufferView\":" + str(indexView) +
           ",\"componentType\":5123},\"values\":{\"bufferView\":" + str(valueView) + "}}";
}

TEST_F(SparseData, sparse_positions_and_morph_targets_draw_with_their_values_in_place) {
    struct Case {
        const char* name;
        bool base;            // the positions have base data (8,8), (24,8), (8,24)
        bool morph;           // the sparse data are a morph target's deltas over dense positions
        uint16_t last;        // the index of the second sparse value
        glm::vec2 corner[3];  // where the triangle is drawn; none when the first is negative
    };
    const Case cases[] = {
        {"positions over base data", true, false, 2, {{8, 8}, {40, 8}, {8, 40}}},
        {"positions without base data", false, false, 2, {{0, 0}, {40, 8}, {8, 40}}},
        {"a morph target without base data", false, true, 2, {{8, 8}, {40, 8}, {8, 40}}},
        {"an index past the elements", true, false, 3, {{-1, -1}, {}, {}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        vexhost::LogCapture log;
        DiskPackage pkg;
        GltfBuilder b;
        const int base = b.floats({8, 8, 0, 24, 8, 0, 8, 24, 0}, "VEC3");
        const int baseView = b.lastView();
        b.ushorts({1, c.last}, "SCALAR");
        const int indexView = b.lastView();
        // Vertex 1 goes to (40, 8) and vertex 2 to (8, 40); as deltas, +16 in x and +16 in y.
        if (c.morph) {
            b.floats({16, 0, 0, 0, 16, 0}, "VEC3");
        } else {
            b.floats({40, 8, 0, 8, 40, 0}, "VEC3");
        }
        const int valueView = b.lastView();
        const int sparse = b.rawAccessor(sparseAccessor(3, "VEC3", c.base ? baseView : -1, 2, indexView, valueView));
        std::string primitive;
        if (c.morph) {
            primitive =
                "\"attributes\":{\"POSITION\":" + str(base) + "},\"targets\":[{\"POSITION\":" + str(sparse) + "}]";
        } else {
            primitive = "\"attributes\":{\"POSITION\":" + str(sparse) + "}";
        }
        android::sp<glTFModel> model =
            load(pkg, b.document(oneMesh("\"extensions\":{\"avatar_shape_names\":{\"smile\":0}},\"primitives\":[{" +
                                             primitive + ",\"material\":0}]",
                                         colourMaterial(1, 1, 1, 1))));
        std::map<std::string, float> weights{{"smile", 1.0f}};
        model->setAvatarWeights(weights, glm::vec4(0.0f), 0.0f, true, false);
        begin();
        drawModel(*model);
        const Picture p = end("gltf_sparse.png");
        if (c.corner[0].x < 0) {
            EXPECT_TRUE(log.contains("sparse accessor 3 cannot be read: a sparse index past the accessor's elements"));
            EXPECT_TRUE(model->nodes().at(0).primitives.empty());
            continue;
        }
        EXPECT_FALSE(log.contains("outside its data"));
        EXPECT_TRUE(triangleAt(p, c.corner[0], c.corner[1], c.corner[2], gltest::kWhite, kClear));
    }
}

TEST_F(SparseData, sparse_key_values_move_their_node) {
    // An "idle" translation of two keys, 0 s and 2 s, whose values are zeros but for the second key's,
    // (20, 0, 0), given sparsely: after one second the triangle has moved 10 along x.
    vexhost::setManualClock(true);
    DiskPackage pkg;
    GltfBuilder b;
    const int position = b.floats({8, 8, 0, 24, 8, 0, 8, 24, 0}, "VEC3");
    const int times = b.floats({0, 2}, "SCALAR");
    b.ushorts({1}, "SCALAR");
    const int indexView = b.lastView();
    b.floats({20, 0, 0}, "VEC3");
    const int moves = b.rawAccessor(sparseAccessor(2, "VEC3", -1, 1, indexView, b.lastView()));
    android::sp<glTFModel> model = load(
        pkg, b.document(oneMesh("\"primitives\":[{\"attributes\":{\"POSITION\":" + str(position) + "},\"material\":0}]",
                                colourMaterial(1, 1, 1, 1)) +
                        "," + gltftest::idleTranslation(0, times, moves)));
    vexhost::advanceClock(1000000000LL);
    begin();
    drawModel(*model);
    const Picture p = end("gltf_sparse_keys.png");
    EXPECT_TRUE(triangleAt(p, {18, 8}, {34, 8}, {18, 24}, gltest::kWhite, kClear));
}

// ---- shared buffer views ---------------------------------------------------------------------------

class SharedViews : public gltftest::GltfDraw {
  protected:
    // Every live GL buffer by name, with its size: names are scanned well past the newest one, so that a
    // driver that reuses freed names is counted as well.
    static std::map<GLuint, GLint> liveBuffers() {
        GLuint probe = 0;
        glGenBuffers(1, &probe);
        glDeleteBuffers(1, &probe);
        std::map<GLuint, GLint> out;
        GLint bound = 0;
        glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &bound);
        for (GLuint name = 1; name < probe + 4096; ++name) {
            if (!glIsBuffer(name)) continue;
            glBindBuffer(GL_ARRAY_BUFFER, name);
            GLint size = 0;
            glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &size);
            out[name] = size;
        }
        glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(bound));
        return out;
    }
};

TEST_F(SharedViews, forty_primitives_over_one_view_share_one_gl_buffer_per_view_and_target) {
    // 40 triangles in a grid of 8-pixel cells, their positions, normals and indices in a view each; each
    // primitive's accessors take their own part of the views.
    DiskPackage pkg;
    GltfBuilder b;
    std::vector<float> positions;
    std::vector<uint16_t> indices;
    for (int k = 0; k < 40; ++k) {
        const float x = 8.0f * (k % 8), y = 8.0f * (k / 8);
        positions.insert(positions.end(), {x + 1, y + 1, 0, x + 7, y + 1, 0, x + 1, y + 7, 0});
        indices.insert(indices.end(), {0, 1, 2});
    }
    b.floats(positions, "VEC3");
    const int positionView = b.lastView();
    const std::vector<float> normals(positions.size() / 3 * 3, 0.0f);
    b.floats(normals, "VEC3");
    const int normalView = b.lastView();
    b.ushorts(indices, "SCALAR");
    const int indexView = b.lastView();
    std::string primitives;
    for (int k = 0; k < 40; ++k) {
        const int p = b.rawAccessor("\"bufferView\":" + str(positionView) + ",\"byteOffset\":" + str(36 * k) +
                                    ",\"componentType\":5126,\"count\":3,\"type\":\"VEC3\"");
        const int n = b.rawAccessor("\"bufferView\":" + str(normalView) + ",\"byteOffset\":" + str(36 * k) +
                                    ",\"componentType\":5126,\"count\":3,\"type\":\"VEC3\"");
        const int i = b.rawAccessor("\"bufferView\":" + str(indexView) + ",\"byteOffset\":" + str(6 * k) +
                                    ",\"componentType\":5123,\"count\":3,\"type\":\"SCALAR\"");
        primitives += std::string(k ? "," : "") + "{\"attributes\":{\"POSITION\":" + str(p) + ",\"NORMAL\":" + str(n) +
                      "},\"indices\":" + str(i) + ",\"material\":0}";
    }
    android::sp<glTFModel> model =
        load(pkg, b.document(oneMesh("\"primitives\":[" + primitives + "]", colourMaterial(1, 0, 0, 1))));
    const std::map<GLuint, GLint> before = liveBuffers();
    begin();
    drawModel(*model);
    drawModel(*model);  // a second frame makes nothing new
    const Picture p = end("gltf_shared_views.png");
    long made = 0;
    int buffers = 0;
    for (const auto& [name, size] : liveBuffers()) {
        if (before.count(name) != 0) continue;
        made += size;
        ++buffers;
    }
    EXPECT_EQ(3, buffers);
    EXPECT_EQ(long(positions.size() * 4 + normals.size() * 4 + indices.size() * 2), made)
        << "bytes of GL buffers for the model";
    for (int k = 0; k < 40; ++k) {
        const int x = 8 * (k % 8) + 3, y = 8 * (k / 8) + 3;
        EXPECT_TRUE(gltftest::near(p.at(x, y), gltest::kRed)) << "triangle " << k;
    }
}

}  // namespace
