// Documents as exporters write them, loaded from a package and drawn on a real context: a byte-order
// mark or deep nesting before external buffers, skins without "skeleton" whose joints are listed child
// first or hang under several roots, and roots given by a "matrix" that does not decompose (a millimetre
// model under a 0.001 scale, a flattening matrix), each drawn where its matrices put it at a driven
// animation clock.
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <vexhost/TestHooks.h>

#include "GltfDraw.h"

namespace {

using namespace gltftest;  // the drawing fixture, its checks and the document builder

class ExporterDocuments : public gltftest::GltfDraw {
  protected:
    void SetUp() override {
        gltftest::GltfDraw::SetUp();
        vexhost::setManualClock(true);
    }
};

TEST_F(ExporterDocuments, a_byte_order_mark_or_deep_nesting_keeps_the_external_buffers) {
    struct Case {
        const char* name;
        std::string before;  // written ahead of the document
        int depth;           // levels of nested arrays in the asset's "extras"
    };
    const Case cases[] = {
        {"plain", "", 0},
        {"byte-order mark", "\xEF\xBB\xBF", 0},
        {"nested 150 levels", "", 150},
        {"nested 1000 levels", "", 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        vexhost::LogCapture log;
        DiskPackage pkg;
        GltfBuilder b;
        std::string members =
            gltftest::triangleScene(b, ",\"material\":0") + ",\"materials\":[" + colourMaterial(0, 0, 1, 1) + "]";
        std::vector<uint8_t> bytes = b.bytes();
        pkg.write(std::string(gltftest::kFolder) + "mesh.bin", bytes.data(), bytes.size());
        std::string json = b.document(members, "mesh.bin");
        if (c.depth > 0) {
            const std::string nested = std::string(c.depth, '[') + std::string(c.depth, ']');
            json.replace(json.find("{\"version\":\"2.0\"}"), 17, "{\"version\":\"2.0\",\"extras\":" + nested + "}");
        }
        // The triangle (0,0), (1,0), (0,1) scaled to (8,8), (40,8), (8,40) by the model matrix.
        android::sp<glTFModel> model = load(pkg, c.before + json);
        EXPECT_FALSE(log.contains("File not found")) << c.name;
        begin();
        glm::mat4 place = glm::translate(glm::mat4(1.0f), glm::vec3(8, 8, 0));
        drawModel(*model, glm::scale(place, glm::vec3(32, 32, 1)));
        const Picture p = end("gltf_external_buffer.png");
        EXPECT_TRUE(triangleAt(p, {8, 8}, {40, 8}, {8, 40}, gltest::kBlue, kClear));
    }
}

TEST_F(ExporterDocuments, skins_without_a_skeleton_move_every_joint) {
    // Three vertices weighted to joint slots 0, 1 and half of each. One joint moves +20 along x over two
    // seconds; after one second it has moved 10. Either way of writing the skin leaves one of its joints
    // outside the subtree of the joint listed first.
    struct Case {
        const char* name;
        std::string nodes;  // node 0 holds the mesh and the skin
        std::string roots;
        std::string joints;
        int moved;       // the animated node
        float shift[3];  // how far each vertex moves
    };
    const Case cases[] = {
        // Joint slot 0 is the arm, slot 1 its parent: the parent moves, and the arm with it.
        {"child listed first",
         "{\"mesh\":0,\"skin\":0},{\"name\":\"root\",\"children\":[2]},{\"name\":\"arm\"}",
         "[0,1]",
         "[2,1]",
         1,
         {10, 10, 10}},
        // Two root bones: the second moves, the first stays.
        {"two root bones",
         "{\"mesh\":0,\"skin\":0},{\"name\":\"left\"},{\"name\":\"right\"}",
         "[0,1,2]",
         "[1,2]",
         2,
         {0, 10, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DiskPackage pkg;
        GltfBuilder b;
        android::sp<glTFModel> model =
            load(pkg, b.document(gltftest::skinnedTriangle(b, c.nodes, c.roots, c.joints, c.moved)));
        vexhost::advanceClock(1000000000LL);
        begin();
        drawModel(*model);
        const Picture p = end("gltf_skin_without_skeleton.png");
        EXPECT_TRUE(
            triangleAt(p, {8 + c.shift[0], 8}, {24 + c.shift[1], 8}, {8 + c.shift[2], 24}, gltest::kGreen, kClear));
    }
}

TEST_F(ExporterDocuments, a_root_matrix_that_does_not_decompose_still_places_its_children) {
    // A child triangle under a root given only by its "matrix", the child moving along x by its own
    // "idle" track (+20 of its units over two seconds, 10 after one).
    struct Case {
        const char* name;
        std::string matrix;            // column-major
        std::vector<float> positions;  // the child's triangle, in its own units
        float unit;                    // model pixels per child unit along x and y
        glm::vec2 at;                  // where the root puts the child's origin
    };
    const Case cases[] = {
        {"millimetres under 0.001",
         "[0.001,0,0,0, 0,0.001,0,0, 0,0,0.001,0, 8,8,0,1]",
         {0, 0, 0, 16000, 0, 0, 0, 16000, 0},
         0.001f,
         {8, 8}},
        // The z axis flattened: the child at z = 50 lies outside the depth range unless the matrix holds.
        {"flattened", "[2,0,0,0, 0,2,0,0, 0,0,0,0, 8,8,0,1]", {0, 0, 50, 8, 0, 50, 0, 8, 50}, 2.0f, {8, 8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DiskPackage pkg;
        GltfBuilder b;
        const int position = b.floats(c.positions, "VEC3");
        const std::string track = gltftest::idleSlide(b, 1, 20.0f / c.unit);  // 20 pixels over two seconds
        android::sp<glTFModel> model =
            load(pkg, b.document("\"scenes\":[{\"nodes\":[0]}],\"nodes\":[{\"matrix\":" + c.matrix +
                                 ",\"children\":[1]},{\"mesh\":0}],\"meshes\":[{\"primitives\":[{\"attributes\":{"
                                 "\"POSITION\":" +
                                 str(position) + "},\"material\":0}]}],\"materials\":[" + colourMaterial(1, 0, 0, 1) +
                                 "]," + track));
        vexhost::advanceClock(1000000000LL);
        begin();
        drawModel(*model);
        const Picture p = end("gltf_matrix_root.png");
        // The child's triangle spans 16 pixels; after one second it has moved 10 pixels along x.
        const glm::vec2 o = c.at + glm::vec2(10, 0);
        EXPECT_TRUE(triangleAt(p, o, o + glm::vec2(16, 0), o + glm::vec2(0, 16), gltest::kRed, kClear));
    }
}

}  // namespace
