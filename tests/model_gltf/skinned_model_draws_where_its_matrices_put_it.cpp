// A glTF model drawn with the skinned-mesh program on a real context, in a 64 x 64 target whose
// projection maps model units to pixels: the outline where node and model matrices put it, skinned
// vertices at a driven animation clock against positions computed by hand, morph targets blended by
// shape weight (and not while frozen), MASK and BLEND alpha state, culling of single-sided faces, and
// hair drawn depth first so that it hides what lies behind it.
#include <cmath>
#include <filesystem>
#include <thread>

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>
#include <vexhost/TestHooks.h>

#include "GltfDraw.h"
#include "egl/DeferredRelease.h"
#include "egl/EglProgramManager.h"
#include "egl/GlTestSupport.h"
#include "model/program/AssetProgram.h"

namespace {

using namespace gltftest;  // the drawing fixture, its checks and the document builder

// Every test here writes its vertex data through a GltfBuilder, puts the accessor numbers it gets
// back into a hand-written JSON document, loads that from a DiskPackage and draws it between
// begin() and end(). The picture that end() returns is then compared with coordinates worked out
// by hand, as whole triangles or, in the alpha test, at chosen points. GL state is queried
// straight after the draw it belongs to, before a later call can change it. Two tests also drive
// the vexhost clock, and the last one follows the life of the model's GL objects across threads.
class SkinnedDraw : public gltftest::GltfDraw {};

TEST_F(SkinnedDraw, OutlineSitsWhereNodeAndModelMatricesPutIt) {
    DiskPackage pkg;
    GltfBuilder b;
    // Counter-clockwise, so it faces the viewer. At unit size its drawn extent comes wholly from
    // the node scale of 32.
    const int unit = b.floats({0, 0, 0, 1, 0, 0, 0, 1, 0}, "VEC3");
    // Listed clockwise: the edges (0, 20) and (20, 0) have cross product -400. Its node offset
    // cancels the others, x = -12 + 8 + 4 = 0 and y = -8 + 8 = 0, so without culling it would show
    // at (40, 40), (40, 60), (60, 40), inside the target and clear of the first triangle.
    const int clockwise = b.floats({40, 40, 0, 40, 60, 0, 60, 40, 0}, "VEC3");
    android::sp<glTFModel> model = load(
        pkg, b.document("\"scenes\":[{\"nodes\":[0]}],\"nodes\":[{\"children\":[1,2],\"translation\":[8,8,0]},"
                        "{\"mesh\":0,\"scale\":[32,32,1]},{\"mesh\":1,\"translation\":[-12,-8,0]}],"
                        "\"meshes\":[{\"primitives\":[{\"attributes\":{\"POSITION\":" +
                        str(unit) + "},\"material\":0}]},{\"primitives\":[{\"attributes\":{\"POSITION\":" +
                        str(clockwise) + "},\"material\":0}]}],\"materials\":[" + colourMaterial(1, 0, 0, 1) + "]"));
    begin();
    drawModel(*model, glm::translate(glm::mat4(1.0f), glm::vec3(4, 0, 0)));
    // The culling that removes the second triangle must not stay switched on after the model's
    // draw, while blending must be left on.
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    const Picture p = end("gltf_outline.png");
    // Root (8, 8) + model (4, 0), scaled by 32: (12, 8), (44, 8), (12, 40). The clockwise triangle of the
    // second node is single-sided and faces away: culled.
    EXPECT_TRUE(triangleAt(p, {12, 8}, {44, 8}, {12, 40}, gltest::kRed, kClear));
}

TEST_F(SkinnedDraw, SkinnedVerticesFollowTheirJointsAtADrivenClock) {
    // Made manual before the model is loaded, so that the time the animation sees comes from
    // advanceClock and not from how long loading takes.
    vexhost::setManualClock(true);
    DiskPackage pkg;
    GltfBuilder b;
    // Node 0 carries the mesh, node 1 is the root and node 2 the arm below it. The skin lists
    // nodes 1 and 2, so joint 0 is the root and joint 1 the arm: joint numbers index the skin's
    // list, not the nodes.
    android::sp<glTFModel> model =
        load(pkg, b.document(gltftest::skinnedTriangle(
                      b, "{\"mesh\":0,\"skin\":0},{\"name\":\"root\",\"children\":[2]},{\"name\":\"arm\"}", "[0,1]",
                      "[1,2]", 2)));
    vexhost::advanceClock(1000000000LL);  // one second of the two-second move: the arm is 10 along x
    begin();
    drawModel(*model);
    const Picture p = end("gltf_skinned.png");
    // v0 follows the root (unmoved), v1 the arm (+10), v2 half of each (+5).
    EXPECT_TRUE(triangleAt(p, {8, 8}, {34, 8}, {13, 24}, gltest::kGreen, kClear));
}

TEST_F(SkinnedDraw, MorphTargetsBlendByShapeWeightUnlessFrozen) {
    DiskPackage pkg;
    GltfBuilder b;
    // With a shift of 20 the right corner reaches x = 44, still inside the 64 pixel target, so no
    // case is cut off at the border.
    const int position = b.floats({8, 8, 0, 24, 8, 0, 8, 24, 0}, "VEC3");
    const int delta = b.floats({20, 0, 0, 20, 0, 0, 20, 0, 0}, "VEC3");
    // Would raise the triangle by 30 if it were blended, which no expected outline allows for.
    const int other = b.floats({0, 30, 0, 0, 30, 0, 0, 30, 0}, "VEC3");
    android::sp<glTFModel> model =
        load(pkg,
             b.document("\"scenes\":[{\"nodes\":[0]}],\"nodes\":[{\"mesh\":0}],\"meshes\":[{\"extensions\":{"
                        "\"avatar_shape_names\":{\"smile\":0}},\"primitives\":[{\"attributes\":{\"POSITION\":" +
                        str(position) + "},\"targets\":[{\"POSITION\":" + str(delta) + "},{\"POSITION\":" + str(other) +
                        "}],\"material\":0}]}],\"materials\":[" + colourMaterial(1, 1, 1, 1) + "]"),
             IModel::MODEL_TYPE_AVATAR);
    struct Case {
        float weight;
        bool frozen;
        float shift;
    };
    // The shift is weight x 20, so 0.5 gives 10. The order matters because one model serves all
    // cases: the frozen case follows an unfrozen one of the same weight, so a shift of 20 left
    // over from it would show, and the last case proves that an unfrozen weight of 0 brings the
    // base shape back.
    const Case cases[] = {{0.5f, false, 10.0f}, {1.0f, false, 20.0f}, {1.0f, true, 0.0f}, {0.0f, false, 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "weight " << c.weight << (c.frozen ? " frozen" : ""));
        // "unnamed" matches no entry in avatar_shape_names. Its weight of 1 must neither fail nor
        // reach the second target.
        std::map<std::string, float> weights{{"smile", c.weight}, {"unnamed", 1.0f}};
        model->setAvatarWeights(weights, glm::vec4(0.0f), 0.0f, true, c.frozen);
        begin();
        drawModel(*model);
        const Picture p = end("gltf_morph.png");
        // The second target has no shape name and adds nothing.
        EXPECT_TRUE(triangleAt(p, {8 + c.shift, 8}, {24 + c.shift, 8}, {8 + c.shift, 24}, gltest::kWhite, kClear));
    }
}

TEST_F(SkinnedDraw, MaskCutsWithoutBlendingAndBlendMixes) {
    DiskPackage pkg;
    GltfBuilder b;
    // The three triangles span x 2 to 20, 22 to 40 and 42 to 60. They never overlap, so a sampled
    // pixel depends on one primitive and its alpha mode alone.
    const int left = b.floats({2, 2, 0, 20, 2, 0, 2, 20, 0}, "VEC3");
    const int middle = b.floats({22, 2, 0, 40, 2, 0, 22, 20, 0}, "VEC3");
    const int right = b.floats({42, 2, 0, 60, 2, 0, 42, 20, 0}, "VEC3");
    auto primitive = [](int position, int material) {
        return "{\"attributes\":{\"POSITION\":" + str(position) + "},\"material\":" + str(material) + "}";
    };
    android::sp<glTFModel> model =
        load(pkg, b.document("\"scenes\":[{\"nodes\":[0]}],\"nodes\":[{\"mesh\":0}],\"meshes\":[{\"primitives\":[" +
                             primitive(left, 0) + "," + primitive(middle, 1) + "," + primitive(right, 2) +
                             "]}],\"materials\":[" + colourMaterial(1, 0, 0, 0.4f, ",\"alphaMode\":\"MASK\"") + "," +
                             colourMaterial(1, 0, 0, 0.6f, ",\"alphaMode\":\"MASK\"") + "," +
                             colourMaterial(1, 0, 0, 0.6f, ",\"alphaMode\":\"BLEND\"") + "]"));
    begin();
    drawModel(*model);
    EXPECT_TRUE(glIsEnabled(GL_BLEND)) << "blending is on again after a masked primitive";
    const Picture p = end("gltf_alpha.png");
    // Alpha 0.4 is at or below the cutoff 0.5: nothing. Alpha 0.6 masked: written as it is. Blended:
    // 0.6 red over transparent black.
    for (glm::ivec2 inside : {glm::ivec2(4, 4), glm::ivec2(10, 6), glm::ivec2(5, 14)})
        EXPECT_TRUE(near(p.at(inside.x, inside.y), kClear)) << ::testing::PrintToString(p.at(inside.x, inside.y));
    // Alpha is 0.6 x 255 = 153 while red keeps its full 255. Had this primitive been blended, red
    // would have dropped to 153 as in the third one.
    const Rgba masked{255, 0, 0, 153};
    EXPECT_TRUE(near(p.at(26, 6), masked)) << ::testing::PrintToString(p.at(26, 6));
    // Red is 0.6 x 255 = 153. Alpha is multiplied by itself as well, 0.36 x 255 = 91.8, hence 92.
    const Rgba blended{153, 0, 0, 92};  // alpha 0.6 x 0.6 + 0 x 0.4 with the same blend function
    EXPECT_TRUE(near(p.at(46, 6), blended, 3)) << ::testing::PrintToString(p.at(46, 6));
}

TEST_F(SkinnedDraw, HairWritesDepthFirstAndHidesWhatLiesBehind) {
    DiskPackage pkg;
    GltfBuilder b;
    // Hair in front (z = 1), a green plate behind it (z = -1) drawn afterwards by a second model.
    const int hair = b.floats({8, 8, 1, 40, 8, 1, 8, 40, 1}, "VEC3");
    android::sp<glTFModel> hairModel =
        load(pkg, b.document("\"scenes\":[{\"nodes\":[0]}],\"nodes\":[{\"mesh\":0}],\"meshes\":[{\"primitives\":[{"
                             "\"attributes\":{\"POSITION\":" +
                             str(hair) + "},\"material\":0}]}],\"materials\":[" +
                             colourMaterial(1, 0, 0, 1, ",\"extensions\":{\"materials_category\":\"HAIR\"}") + "]"));
    DiskPackage pkg2;
    GltfBuilder b2;
    // Covers the whole target, so a pixel outside the hair must turn green and one inside it stays
    // red only if the depth test rejects the plate.
    const int plate = b2.floats({0, 0, -1, 64, 0, -1, 0, 64, -1, 64, 64, -1}, "VEC3");
    // Both triangles, 0-1-2 and 2-1-3, run counter-clockwise. The material is single-sided, so the
    // other winding would lose half of the plate to culling.
    const int indices = b2.ushorts({0, 1, 2, 2, 1, 3}, "SCALAR");
    android::sp<glTFModel> plateModel =
        load(pkg2, b2.document("\"scenes\":[{\"nodes\":[0]}],\"nodes\":[{\"mesh\":0}],\"meshes\":[{\"primitives\":[{"
                               "\"attributes\":{\"POSITION\":" +
                               str(plate) + "},\"indices\":" + str(indices) + ",\"material\":0}]}],\"materials\":[" +
                               colourMaterial(0, 1, 0, 1) + "]"));
    begin();
    drawModel(*hairModel);
    GLint depthFunc = 0;
    GLboolean depthWrites = GL_FALSE;
    // Asked between the two draws, since the plate's draw may set depth state of its own. LEQUAL
    // lets a colour pass succeed on the depth that the same surface wrote just before, where LESS
    // would reject it.
    glGetIntegerv(GL_DEPTH_FUNC, &depthFunc);
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
    EXPECT_EQ(GL_LEQUAL, depthFunc);
    EXPECT_EQ(GL_TRUE, depthWrites);
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
    // Without depth written by the hair this later draw would paint over it and the picture would
    // be green throughout.
    drawModel(*plateModel);
    const Picture p = end("gltf_hair.png");
    EXPECT_TRUE(triangleAt(p, {8, 8}, {40, 8}, {8, 40}, gltest::kRed, gltest::kGreen));
}

TEST_F(SkinnedDraw, SeventyJointMatricesReachTheProgramAndLaterIndicesTakeTheLast) {
    vexhost::setManualClock(true);
    DiskPackage pkg;
    GltfBuilder b;
    const int position = b.floats({8, 8, 0, 24, 8, 0, 8, 24, 0}, "VEC3");
    // Only the second vertex names joint 71; the others use joint 0, the unmoved root. The weights
    // below put everything on the first of the four slots.
    const int joints = b.ubytes({0, 0, 0, 0, 71, 0, 0, 0, 0, 0, 0, 0}, "VEC4");
    const int weights = b.floats({1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}, "VEC4");
    const std::string track = gltftest::idleSlide(b, 70, 20);
    // Node 1 is the skeleton root; nodes 2 to 72 hang below it. Joints 1 to 72, in that order.
    std::string nodes = "{\"mesh\":0,\"skin\":0},{\"children\":[";
    std::string jointList = "1";
    // Joint j is node j + 1 because the list starts at node 1: joint 69 is node 70 and joint 71 is
    // node 72. The skin gives no inverse bind matrices, which glTF defines as identity, so a joint
    // moves its vertices by its node's transform alone.
    for (int j = 2; j <= 72; ++j) {
        nodes += (j > 2 ? "," : "") + str(j);
        jointList += "," + str(j);
    }
    nodes += "]}";
    for (int j = 2; j <= 72; ++j) nodes += ",{}";
    // Joint 69 (node 70) moves by 10 at the driven second; joint 71 lies past the 70 matrices.
    android::sp<glTFModel> model = load(
        pkg, b.document("\"scenes\":[{\"nodes\":[0,1]}],\"nodes\":[" + nodes + "],\"skins\":[{\"joints\":[" +
                        jointList + "]}],\"meshes\":[{\"primitives\":[{\"attributes\":{\"POSITION\":" + str(position) +
                        ",\"JOINTS_0\":" + str(joints) + ",\"WEIGHTS_0\":" + str(weights) + "}}]}]," + track));
    vexhost::advanceClock(1000000000LL);
    begin();
    drawModel(*model);
    const Picture p = end("gltf_joints.png");
    // The second vertex goes from 24 to 34, the movement of joint 69, the last of the 70 matrices.
    // Node 72 itself never moves, so following its own joint would have left the vertex at 24.
    EXPECT_TRUE(triangleAt(p, {8, 8}, {34, 8}, {8, 24}, gltest::kWhite, kClear));
}

TEST_F(SkinnedDraw, SeventyFiveMorphTargetsAreBlendedAtMost) {
    DiskPackage pkg;
    GltfBuilder b;
    const int position = b.floats({2, 8, 0, 14, 8, 0, 2, 20, 0}, "VEC3");
    // All targets share this delta, so the sum depends on how many are blended and not on which
    // ones are picked or in what order.
    const int delta = b.floats({0.5f, 0, 0, 0.5f, 0, 0, 0.5f, 0, 0}, "VEC3");
    std::string targets;
    std::string names;
    std::map<std::string, float> weights;
    for (int t = 0; t < 80; ++t) {
        targets += (t ? "," : "") + ("{\"POSITION\":" + str(delta) + "}");
        names += (t ? "," : "") + ("\"s" + str(t) + "\":" + str(t));
        weights["s" + str(t)] = 1.0f;
    }
    android::sp<glTFModel> model =
        load(pkg, b.document("\"scenes\":[{\"nodes\":[0]}],\"nodes\":[{\"mesh\":0}],\"meshes\":[{\"extensions\":{"
                             "\"avatar_shape_names\":{" +
                             names + "}},\"primitives\":[{\"attributes\":{\"POSITION\":" + str(position) +
                             "},\"targets\":[" + targets + "]}]}]"));
    model->setAvatarWeights(weights, glm::vec4(0.0f), 0.0f, true, false);
    begin();
    drawModel(*model);
    const Picture p = end("gltf_morph_limit.png");
    // 75 x 0.5 = 37.5 pixels, not 80 x 0.5.
    EXPECT_TRUE(triangleAt(p, {39.5f, 8}, {51.5f, 8}, {39.5f, 20}, gltest::kWhite, kClear));
}

TEST_F(SkinnedDraw, ReleaseOnTheReplacingThreadWaitsForTheManagersDraw) {
    android::sp<EglProgramManager> manager = EglProgramManager::create(0);
    ASSERT_EQ(0, manager->setPreviewGeometry(kSize, kSize, EglProgramManager::DRAW_TYPE_PREVIEW));
    ASSERT_EQ(0, manager->setCameraGeometry(kSize, kSize, 0, 0));
    ASSERT_EQ(0, manager->initialize(EglProgramManager::CAMERA_MODE_SINGLE, false));
    DeferredRelease release;
    release.attach(*manager);

    DiskPackage pkg;
    GltfBuilder b;
    const int position = b.floats({8, 8, 0, 24, 8, 0, 8, 24, 0}, "VEC3");
    const int uv = b.floats({0, 0, 1, 0, 0, 1}, "VEC2");
    const int indices = b.ushorts({0, 1, 2}, "SCALAR");
    // A single texel gives blue for any texture coordinate and filter, so this picture tests that
    // the texture is bound, not how it is sampled.
    const gltest::Picture texel{1, 1, {gltest::kBlue}};
    ASSERT_TRUE(gltest::writePng(texel, pkg.modelFile("skin.png")));
    android::sp<glTFModel> model =
        load(pkg, b.document("\"scenes\":[{\"nodes\":[0]}],\"nodes\":[{\"mesh\":0}],\"meshes\":[{\"primitives\":[{"
                             "\"attributes\":{\"POSITION\":" +
                             str(position) + ",\"TEXCOORD_0\":" + str(uv) + "},\"indices\":" + str(indices) +
                             ",\"material\":0}]}],\"materials\":[{\"pbrMetallicRoughness\":{\"baseColorTexture\":{"
                             "\"index\":0}}}],\"images\":[{\"uri\":\"skin.png\"}],\"textures\":[{\"source\":0}]"));
    // Attached before the first draw, so the model already has its way to hand over GL objects
    // when release() is called.
    model->attachRelease(release);
    begin();
    drawModel(*model);
    const Picture p = end("gltf_textured.png");
    EXPECT_TRUE(triangleAt(p, {8, 8}, {24, 8}, {8, 24}, gltest::kBlue, kClear));

    // The vertex buffer stays recorded in the attribute binding after the draw.
    GLint vertices = 0;
    glGetVertexAttribiv(static_cast<GLuint>(glGetAttribLocation(mProgram->getProgramID(), "a_position")),
                        GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING, &vertices);
    // Both names are copied out while the model still holds its objects, because they are queried
    // again after its release.
    const GLuint texture = model->getMaterial(0)->getTextureID();
    // These must hold first: glIsBuffer and glIsTexture also return false for names that never
    // were objects, so the final checks would otherwise pass without anything having been freed.
    ASSERT_TRUE(glIsBuffer(static_cast<GLuint>(vertices)));
    ASSERT_TRUE(glIsTexture(texture));

    // The new thread has no current GL context. Joining it at once means the checks below see a
    // finished release, not one still running.
    std::thread replacing([&] { model->release(); });
    replacing.join();
    EXPECT_TRUE(glIsBuffer(static_cast<GLuint>(vertices))) << "nothing is freed on a thread without the context";
    EXPECT_TRUE(glIsTexture(texture));
    drawModel(*model);  // a released model draws nothing and makes nothing new

    // Runs on the test's own thread, where the context is current, so the objects handed over can
    // really be deleted here.
    flushRelease(*manager);
    EXPECT_FALSE(glIsBuffer(static_cast<GLuint>(vertices))) << "the manager's next draw frees them";
    EXPECT_FALSE(glIsTexture(texture));
    manager->release();
}

}  // namespace
