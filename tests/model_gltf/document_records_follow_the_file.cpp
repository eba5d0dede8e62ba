// A loaded document becomes node records as its file says: translation, rotation and scale or a
// matrix, parents and children, vertex attributes and morph targets with their shape names, the core
// material and the program's own material keys, skins (with or without inverse bind matrices), avatar
// control and the node names that mark eyes and head.
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <gtest/gtest.h>
#include <vexhost/TestHooks.h>

#include "GltfBuilder.h"

namespace {

using gltftest::DiskPackage;
using gltftest::GltfBuilder;
using gltftest::str;

void expectMatrix(const glm::mat4& want, const glm::mat4& got, float tolerance = 1e-5f) {
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 4; ++r) EXPECT_NEAR(want[c][r], got[c][r], tolerance) << "column " << c << " row " << r;
    }
}

// value_ptr walks the matrix column by column, the order in which glTF stores a matrix.
// std::to_string keeps six decimals, so the text can differ from the float by about 0.0000005,
// well within the tolerance of the comparisons.
std::string matrixJson(const glm::mat4& m) {
    std::string out = "[";
    const float* v = glm::value_ptr(m);
    for (int i = 0; i < 16; ++i) out += (i ? "," : "") + std::to_string(v[i]);
    return out + "]";
}

TEST(DocumentRecords, NodesTakeTranslationRotationScaleOrTheirMatrix) {
    DiskPackage pkg;
    GltfBuilder b;
    // The rightmost factor acts first: scale by 2, turn by 90 degrees about z, then move by (4, 5,
    // 6).
    const glm::mat4 fileMatrix = glm::translate(glm::mat4(1.0f), glm::vec3(4, 5, 6)) *
                                 glm::rotate(glm::mat4(1.0f), glm::radians(90.0f), glm::vec3(0, 0, 1)) *
                                 glm::scale(glm::mat4(1.0f), glm::vec3(2, 2, 2));
    // The value is both the sine and the cosine of 45 degrees, so as z and w of a quaternion it
    // makes a turn of 90 degrees about z. glTF writes the components in the order x, y, z, w.
    const float s = std::sqrt(0.5f);
    // Each node tests one rule: the root has a translation beside a matrix that would scale by 9,
    // the second has a matrix alone, and the third has a translation one number short beside a
    // valid rotation and scale.
    pkg.writeModel(
        b.document("\"scenes\":[{\"nodes\":[0]}],\"nodes\":["
                   "{\"name\":\"root\",\"translation\":[1,2,3],\"matrix\":" +
                   matrixJson(glm::scale(glm::mat4(1.0f), glm::vec3(9))) +
                   ",\"children\":[2,1]},"
                   "{\"name\":\"matrix\",\"matrix\":" +
                   matrixJson(fileMatrix) +
                   "},"
                   "{\"name\":\"short\",\"translation\":[7,8],\"rotation\":[0,0," +
                   std::to_string(s) + "," + std::to_string(s) + "],\"scale\":[1,1,3]}]"));

    android::sp<glTFModel> model = gltftest::modelOf(pkg);
    ASSERT_EQ(0, model->initialize());
    // The count is asserted because the lookups below use fixed node numbers.
    ASSERT_EQ(3u, model->nodes().size());
    EXPECT_EQ(std::vector<int>{0}, model->roots());

    const ModelNode& root = model->nodes().at(0);
    EXPECT_EQ("root", root.name);
    EXPECT_EQ(-1, root.parent);
    // Children keep the order of the file and are not sorted by number.
    EXPECT_EQ((std::vector<int>{2, 1}), root.children);
    // The matrix is ignored beside a translation.
    expectMatrix(glm::translate(glm::mat4(1.0f), glm::vec3(1, 2, 3)), root.localMatrix);
    // A matrix that lost to a translation is not kept as the file matrix either, which stays the
    // identity.
    expectMatrix(glm::mat4(1.0f), root.fileMatrix);

    const ModelNode& matrix = model->nodes().at(1);
    EXPECT_EQ(0, matrix.parent);
    expectMatrix(fileMatrix, matrix.localMatrix);
    expectMatrix(fileMatrix, matrix.fileMatrix);
    // The root has no parent, so its local matrix is also its global one. The child's origin ends
    // at (1, 2, 3) + (4, 5, 6) = (5, 7, 9).
    expectMatrix(root.localMatrix * fileMatrix, matrix.globalMatrix);
    // The rest values are taken apart from the matrix, since this node has no translation,
    // rotation or scale of its own in the file.
    EXPECT_NEAR(4.0f, matrix.restTranslation.x, 1e-5f);
    EXPECT_NEAR(6.0f, matrix.restTranslation.z, 1e-5f);
    EXPECT_NEAR(2.0f, matrix.restScale.y, 1e-5f);
    // The decomposed rotation turns x into y, as the matrix does.
    const glm::vec3 turned = matrix.restRotation * glm::vec3(1, 0, 0);
    // The length stays 1: had the scale of 2 been left in the rotation, y would be 2 here.
    EXPECT_NEAR(0.0f, turned.x, 1e-5f);
    EXPECT_NEAR(1.0f, turned.y, 1e-5f);

    const ModelNode& shortNode = model->nodes().at(2);
    // A short array is dropped as a whole, so neither 7 nor 8 reaches the node, while its rotation
    // and scale still apply.
    EXPECT_EQ(glm::vec3(0.0f), shortNode.restTranslation) << "two numbers are no translation";
    expectMatrix(glm::rotate(glm::mat4(1.0f), glm::radians(90.0f), glm::vec3(0, 0, 1)) *
                     glm::scale(glm::mat4(1.0f), glm::vec3(1, 1, 3)),
                 shortNode.localMatrix);
}

TEST(DocumentRecords, AttributesAndTargetsKeepTheNamesTheProgramsRead) {
    DiskPackage pkg;
    GltfBuilder b;
    // Each builder call returns the accessor number that the JSON refers to. The order of the
    // calls also fixes the byte offsets checked below.
    const int position = b.floats({0, 0, 0, 1, 0, 0, 0, 1, 0}, "VEC3");
    const int normal = b.floats({0, 0, 1, 0, 0, 1, 0, 0, 1}, "VEC3");
    const int uv = b.floats({0, 0, 1, 0, 0, 1}, "VEC2");
    const int colour = b.floats({1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, "VEC4");
    const int delta = b.floats({0.5f, 0, 0, 0.5f, 0, 0, 0.5f, 0, 0}, "VEC3");
    const std::string attributes = "{\"POSITION\":" + str(position) + ",\"NORMAL\":" + str(normal) +
                                   ",\"TEXCOORD_0\":" + str(uv) + ",\"TEXCOORD_1\":" + str(uv) +
                                   ",\"COLOR_0\":" + str(colour) + ",\"COLOR_1\":" + str(colour) + "}";
    // Two shape names claim target 0 and one has a fractional index, to show how clashes and
    // non-integers are settled. The second texture coordinate and colour sets reuse the accessors
    // of the first ones.
    pkg.writeModel(
        b.document("\"scenes\":[{\"nodes\":[0]}],\"nodes\":[{\"mesh\":0}],\"meshes\":[{"
                   "\"extensions\":{\"avatar_shape_names\":{\"blink_L\":0,\"smile\":0,\"frown\":1.9}},"
                   "\"primitives\":[{\"attributes\":" +
                   attributes + ",\"mode\":4,\"targets\":[{\"POSITION\":" + str(delta) + ",\"TEXCOORD_0\":" + str(uv) +
                   "},{\"NORMAL\":" + str(normal) + "}]}]}]"));

    android::sp<glTFModel> model = gltftest::modelOf(pkg);
    ASSERT_EQ(0, model->initialize());
    const ModelNode& node = model->nodes().at(0);
    ASSERT_EQ(1u, node.primitives.size());
    // Equality, not a bit test: a node with targets and no skin carries this flag and no other.
    EXPECT_EQ(ModelNode::kFlagMorphTargets, node.flags);
    // The weight count comes from the two targets, not from the three shape names.
    EXPECT_EQ(2, node.weightAnimation.count);
    const ModelPrimitive& p = node.primitives[0];
    // Six attributes are written and four are kept. The comparison also relies on the entries
    // being visited in ascending order of type.
    std::vector<int> types;
    for (const auto& entry : p.attributes) types.push_back(entry.first);
    EXPECT_EQ((std::vector<int>{301, 302, 304, 306}), types);

    const ModelAttribute& uvs = p.attributes.at(ModelAttribute::ATTRIBUTE_TEXCOORD_0);
    EXPECT_EQ(uv, uvs.accessor);
    EXPECT_EQ(3, uvs.count);
    EXPECT_EQ(2, uvs.components);
    // The accessor and its buffer view share a number in this document, so one variable serves for
    // both checks.
    EXPECT_EQ(uv, uvs.bufferView);
    EXPECT_EQ(0, uvs.buffer);
    EXPECT_EQ(static_cast<GLenum>(GL_FLOAT), uvs.componentType);
    // Three vertices of two 4-byte floats take 3 * 2 * 4 = 24 bytes.
    EXPECT_EQ(24, uvs.byteLength);
    // Positions and normals come first in the buffer, each 3 * 3 * 4 = 36 bytes, so the texture
    // coordinates begin at 72.
    EXPECT_EQ(72, uvs.viewByteOffset);
    // Zero means tightly packed, as in glVertexAttribPointer, so the file gave no stride of its
    // own.
    EXPECT_EQ(0, uvs.byteStride);
    EXPECT_EQ(4, p.attributes.at(ModelAttribute::ATTRIBUTE_COLOR_0).components);

    // Asserted before the entries are indexed, because indexing a vector past its end is
    // undefined.
    ASSERT_EQ(2u, p.targets.size());
    ASSERT_EQ(1u, p.targets[0].size()) << "a target keeps POSITION, NORMAL and TANGENT only";
    EXPECT_EQ(delta, p.targets[0].at(ModelAttribute::ATTRIBUTE_POSITION).accessor);
    EXPECT_EQ(1u, p.targets[1].count(ModelAttribute::ATTRIBUTE_NORMAL));
    // Ascending names: smile replaces blink_L for target 0; 1.9 truncates to 1.
    EXPECT_EQ((std::map<int, std::string>{{0, "smile"}, {1, "frown"}}), p.shapeNames);
}

TEST(DocumentRecords, MaterialsFillTheCoreSlotsAndTheProgramsOwnKeys) {
    DiskPackage pkg;
    GltfBuilder b;
    const int position = b.floats({0, 0, 0, 1, 0, 0, 0, 1, 0}, "VEC3");
    std::string primitives;
    // One primitive per material, all over the same positions, so that primitive m shows what
    // material m was read as.
    for (int m = 0; m < 4; ++m)
        primitives +=
            (m ? "," : "") + ("{\"attributes\":{\"POSITION\":" + str(position) + "},\"material\":" + str(m) + "}");
    // The first material fills nearly every slot, and the other three leave most keys out to show
    // the defaults. Textures 0 and 2 share image 0, which tells a texture number from an image
    // number.
    pkg.writeModel(b.document(
        "\"scenes\":[{\"nodes\":[0]}],\"nodes\":[{\"mesh\":0}],\"meshes\":[{\"primitives\":[" + primitives +
        "]}],"
        "\"images\":[{\"uri\":\"base.png\"},{\"uri\":\"mask\"}],"
        "\"textures\":[{\"source\":0},{\"source\":1},{\"source\":0}],"
        "\"materials\":["
        "{\"pbrMetallicRoughness\":{\"baseColorFactor\":[0.1,0.2,0.3,0.4],\"baseColorTexture\":{\"index\":0,"
        "\"texCoord\":1},\"metallicFactor\":0.25,\"roughnessFactor\":0.75,\"metallicRoughnessTexture\":{\"index\":2}},"
        "\"normalTexture\":{\"index\":2,\"scale\":0.5},\"occlusionTexture\":{\"index\":2,\"strength\":0.3},"
        "\"emissiveTexture\":{\"index\":0},\"emissiveFactor\":[1,0.5,0.25],\"alphaMode\":\"OPAQUE\","
        "\"doubleSided\":true,"
        "\"extensions\":{\"materials_alphaSequenceTexture\":{\"index\":1,\"texCoord\":0,\"count\":10,\"scale\":2},"
        "\"materials_alphaBlendPreview\":true,\"materials_category\":\"HAIR\"}},"
        "{\"alphaMode\":\"MASK\",\"alphaCutoff\":0.25,\"extensions\":{\"materials_category\":\"hair\"}},"
        "{\"alphaMode\":\"BLEND\"},"
        "{\"alphaMode\":\"SOMETHING\"}]"));

    android::sp<glTFModel> model = gltftest::modelOf(pkg);
    ASSERT_EQ(0, model->initialize()) << "image files are not read while loading";
    const std::vector<ModelPrimitive>& p = model->nodes().at(0).primitives;
    ASSERT_EQ(4u, p.size());
    const ModelPrimitive& full = p[0];
    EXPECT_FLOAT_EQ(0.3f, full.baseColorFactor[2]);
    EXPECT_FLOAT_EQ(0.4f, full.baseColorFactor[3]);
    EXPECT_EQ(0, full.baseColorTexture.index);
    EXPECT_EQ(1, full.baseColorTexture.texCoord);
    // The record keeps the number of the texture, 2, and not that of its image, which is 0.
    EXPECT_EQ(2, full.metallicRoughnessTexture.index);
    EXPECT_FLOAT_EQ(0.25f, full.metallicFactor);
    EXPECT_FLOAT_EQ(0.75f, full.roughnessFactor);
    EXPECT_FLOAT_EQ(0.5f, full.normalTexture.scale);
    EXPECT_FLOAT_EQ(0.3f, full.occlusionTexture.strength);
    EXPECT_EQ(0, full.emissiveTexture.index);
    EXPECT_FLOAT_EQ(0.25f, full.emissiveFactor[2]);
    // The preview key does not alter the alpha mode: this material asks for a blend preview and
    // still counts as opaque.
    EXPECT_EQ(ALPHA_MODE_OPAQUE, full.alphaMode);
    EXPECT_TRUE(full.doubleSided);
    // The program's own texture key is read like a core one, with a frame count and a scale beside
    // the index.
    EXPECT_EQ(1, full.alphaSequenceTexture.index);
    EXPECT_EQ(10, full.alphaSequenceTexture.count);
    EXPECT_FLOAT_EQ(2.0f, full.alphaSequenceTexture.scale);
    EXPECT_TRUE(full.alphaBlendPreview);
    EXPECT_TRUE(full.isHair);

    EXPECT_EQ(ALPHA_MODE_MASK, p[1].alphaMode);
    EXPECT_FLOAT_EQ(0.25f, p[1].alphaCutoff);
    EXPECT_FALSE(p[1].isHair) << "the category is case sensitive";
    EXPECT_FALSE(p[1].alphaBlendPreview);
    // An index of -1 marks a slot without a texture. It cannot be 0, which is a valid texture
    // number.
    EXPECT_EQ(-1, p[1].baseColorTexture.index);
    EXPECT_FLOAT_EQ(1.0f, p[1].baseColorFactor[0]);
    EXPECT_EQ(ALPHA_MODE_BLEND, p[2].alphaMode);
    // The cutoff defaults to 0.5 even for a blended material, which does not name one.
    EXPECT_FLOAT_EQ(0.5f, p[2].alphaCutoff);
    // An unknown alpha mode falls back to opaque and does not fail the load.
    EXPECT_EQ(ALPHA_MODE_OPAQUE, p[3].alphaMode);
}

TEST(DocumentRecords, SkinsReadTheirMatricesOrLoadWithoutThem) {
    DiskPackage pkg;
    GltfBuilder b;
    // The inverse of the spine's rest transform: the spine stands 1 up its parent's y axis, so its
    // inverse bind moves 1 down. The same matrix is therefore right for both the skin that reads
    // it and the one that computes it.
    const glm::mat4 bind = glm::translate(glm::mat4(1.0f), glm::vec3(0, -1, 0));
    // Room for two matrices of 16 floats. They follow the order of the skin's joints, so the
    // identity belongs to node 1 and the translation to node 2.
    std::vector<float> matrices(32);
    const glm::mat4 identity(1.0f);
    std::copy(glm::value_ptr(identity), glm::value_ptr(identity) + 16, matrices.begin());
    std::copy(glm::value_ptr(bind), glm::value_ptr(bind) + 16, matrices.begin() + 16);
    const int ibm = b.floats(matrices, "MAT4");
    // Skin 0 has matrices but no skeleton; skin 1 has a skeleton but no matrices, and lists the
    // same two joints in reverse.
    pkg.writeModel(
        b.document("\"scenes\":[{\"nodes\":[0,1,3]}],\"nodes\":[{\"name\":\"with\",\"skin\":0},"
                   "{\"name\":\"hips\",\"children\":[2]},{\"name\":\"spine\",\"translation\":[0,1,0]},"
                   "{\"name\":\"without\",\"skin\":1}],"
                   "\"skins\":[{\"joints\":[1,2],\"inverseBindMatrices\":" +
                   str(ibm) + "},{\"joints\":[2,1],\"skeleton\":1}]"));

    android::sp<glTFModel> model = gltftest::modelOf(pkg);
    ASSERT_EQ(0, model->initialize()) << "a skin without inverse bind matrices loads";
    const ModelNode& with = model->nodes().at(0);
    EXPECT_EQ(ModelNode::kFlagSkinned, with.flags);
    EXPECT_EQ(1, with.skeleton) << "the first joint stands in for a missing skeleton";
    EXPECT_EQ((std::vector<int>{1, 2}), with.joints);
    // The key is the joint's node number, not its place in the list: node 2 is the second joint
    // and so takes the second matrix.
    expectMatrix(bind, with.inverseBindMatrices.at(2));

    const ModelNode& without = model->nodes().at(3);
    EXPECT_EQ(1, without.skeleton);
    // The listed order must survive, because a vertex names its joints by their place in this
    // list. It differs here from the order of parent and child.
    EXPECT_EQ((std::vector<int>{2, 1}), without.joints);
    // The rest pose completes what the file lacks: the joint's own rest transform, inverted.
    expectMatrix(glm::inverse(glm::translate(glm::mat4(1.0f), glm::vec3(0, 1, 0))), without.inverseBindMatrices.at(2));
}

TEST(DocumentRecords, AvatarControlAndNodeNamesMarkEyesAndHead) {
    struct Case {
        const char* control;
        int eyeType;
        float eye[4];
        float body[4];
    };
    // Missing numbers are filled from the defaults one by one: [0,1,0] becomes (0,1,0,1) and [3]
    // becomes (3,1,1,1). An eye value that is not an array leaves all four defaults, and "Plane"
    // with a capital is not taken for "plane".
    const Case cases[] = {
        {"{\"eye\":[0.5,0.25,0,2],\"head\":[1,0,0,9],\"body\":[0,1,0],\"eye_type\":\"plane\"}",
         1,
         {0.5f, 0.25f, 0, 2},
         {0, 1, 0, 1}},
        {"{\"eye_type\":\"Plane\",\"eye\":[3]}", 0, {3, 1, 1, 1}, {0, 0, 1, 1}},
        {"{\"eye\":\"wide\"}", 0, {1, 1, 1, 1}, {0, 0, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control);
        DiskPackage pkg;
        GltfBuilder b;
        // The std::string is needed because two character pointers cannot be added together.
        pkg.writeModel(b.document(std::string("\"extensions\":{\"avatar_control\":") + c.control +
                                  "},\"scenes\":[{\"nodes\":[0]}],\"nodes\":[{\"name\":\"head_JNT\","
                                  "\"children\":[1,2]},{\"name\":\"l_eye_GEO\"},{\"name\":\"l_eye_GEO_1\"}]"));
        android::sp<glTFModel> model = gltftest::modelOf(pkg);
        ASSERT_EQ(0, model->initialize());
        const AvatarControl& control = model->avatarControl();
        EXPECT_EQ(c.eyeType, control.mEyeType);
        for (int i = 0; i < 4; ++i) {
            EXPECT_FLOAT_EQ(c.eye[i], control.mEye[i]) << i;
            EXPECT_FLOAT_EQ(c.body[i], control.mBody[i]) << i;
        }
        // The flag is set in each row, including those whose control names no "head", since the
        // document has a node called head_JNT.
        EXPECT_TRUE(control.mHasHead);
        EXPECT_EQ(CONTROL_TYPE_HEAD, model->nodes().at(0).controlType);
        EXPECT_EQ(CONTROL_TYPE_EYE, model->nodes().at(1).controlType);
        EXPECT_EQ(CONTROL_TYPE_NONE, model->nodes().at(2).controlType) << "names match exactly";
    }
}

TEST(DocumentRecords, TypeLoadOnceAndIdleStartsByItself) {
    DiskPackage pkg;
    GltfBuilder b;
    const int times = b.floats({0, 1}, "SCALAR");
    const int values = b.floats({0, 0, 0, 1, 0, 0}, "VEC3");
    // The closing brace is left off so that each use below can add a name of its own.
    const std::string animation = "{\"samplers\":[{\"input\":" + str(times) + ",\"output\":" + str(values) +
                                  "}],\"channels\":[{\"sampler\":0,\"target\":{\"node\":0,\"path\":\"translation\"}}]";
    // Both animations share their samplers, channels and key data, so only the name can decide
    // which of them starts.
    pkg.writeModel(b.document("\"scenes\":[{\"nodes\":[0]}],\"nodes\":[{}],\"animations\":[" + animation +
                              ",\"name\":\"idle\"}," + animation +
                              ",\"name\":\"wave\"}],"
                              "\"extensions\":{\"gesture_animations\":{\"victory\":[0.5,1.5]}}"));
    // A request for MODEL_TYPE_OBJ yields a character, and the type is already settled before
    // initialize runs.
    android::sp<glTFModel> character = gltftest::modelOf(pkg, IModel::MODEL_TYPE_OBJ);
    EXPECT_EQ(IModel::MODEL_TYPE_CHARACTER, character->getModelType());
    // The capture has to exist before the load, whose log line for the gesture range is checked
    // next.
    vexhost::LogCapture log;
    ASSERT_EQ(0, character->initialize());
    EXPECT_TRUE(log.contains("victory:[0.500000,1.500000]"));
    // No trigger has been sent to the model at this point, so the load itself started the track.
    EXPECT_FALSE(character->animator().statuses().at("idle").isStopped());
    EXPECT_TRUE(character->animator().statuses().at("wave").isStopped());
    // Emptied so that the check below sees only what the second call logs.
    log.clear();
    EXPECT_EQ(0, character->initialize());
    EXPECT_FALSE(log.contains("loadglTF")) << "a loaded model reads nothing again";
    // The avatar type is kept as asked, unlike the one above, and can be read from a model that
    // was not initialised.
    EXPECT_EQ(IModel::MODEL_TYPE_AVATAR, gltftest::modelOf(pkg, IModel::MODEL_TYPE_AVATAR)->getModelType());
}

}  // namespace
