// A document that cannot be read fails with its code and a log line; one whose structure is broken
// fails; a bad primitive, morph-target set, material, texture, image name, skin or animation channel is
// dropped and the rest loads. Nothing bad is followed: the records and the document afterwards hold
// only what can be used.
#include <functional>

#include <gtest/gtest.h>
#include <vexhost/TestHooks.h>

#include "GltfBuilder.h"

namespace {

using gltftest::DiskPackage;
using gltftest::GltfBuilder;
using gltftest::str;

// Three failures in turn: a package that is not registered, a package without a document, and a
// document that is not JSON. The first two give -1 and the last gives -8 from loadglTF().
TEST(MalformedDocuments, UnreadableDocumentsFailWithTheirCode) {
    vexhost::LogCapture log;
    android::sp<glTFModel> unregistered = new glTFModel(android::String8("no-such-package"),
                                                        android::String8(gltftest::kFolder), IModel::MODEL_TYPE_AVATAR);
    EXPECT_EQ(-1, unregistered->loadglTF());
    EXPECT_TRUE(log.contains("load gltf failed"));

    DiskPackage pkg;
    // The line logged for the unregistered package would otherwise still be there and break the
    // check that a missing document logs nothing.
    log.clear();
    EXPECT_EQ(-1, gltftest::modelOf(pkg)->initialize());
    EXPECT_FALSE(log.contains("load gltf failed")) << "a missing model.gltf is not logged";

    pkg.writeModel("{\"asset\":{\"version\":\"2.0\"}, nodes]");
    log.clear();
    android::sp<glTFModel> broken = gltftest::modelOf(pkg);
    EXPECT_EQ(-8, broken->loadglTF());
    // initialize() does not pass on the code of loadglTF(): the same document gives -8 there and
    // -1 here, so a caller of initialize() cannot tell the causes apart by the result.
    EXPECT_EQ(-1, broken->initialize());
    EXPECT_TRUE(broken->roots().empty());
}

// Documents that fail as a whole: parser errors (other than the expected warnings) and broken
// structure.
TEST(MalformedDocuments, BrokenStructureFailsTheLoad) {
    // The members come from a function rather than a string because some cases must first add
    // their own accessors to the builder, and the indices they get back go into the JSON.
    struct Case {
        const char* name;
        std::function<std::string(GltfBuilder&)> members;
        const char* logged;
    };
    const Case cases[] = {
        {"scene index past the scenes",
         [](GltfBuilder&) { return "\"scene\":2,\"scenes\":[{\"nodes\":[0]}],\"nodes\":[{}]"; },
         "scene 2 does not exist"},
        {"no scene at all", [](GltfBuilder&) { return "\"scenes\":[],\"nodes\":[{}]"; }, "scene 0 does not exist"},
        {"root that names no node", [](GltfBuilder&) { return "\"scenes\":[{\"nodes\":[0,5]}],\"nodes\":[{}]"; },
         "node 5 does not exist"},
        {"child that names no node",
         [](GltfBuilder&) { return "\"scenes\":[{\"nodes\":[0]}],\"nodes\":[{\"children\":[-3]}]"; },
         "node -3 does not exist"},
        {"cycle",
         [](GltfBuilder&) { return "\"scenes\":[{\"nodes\":[0]}],\"nodes\":[{\"children\":[1]},{\"children\":[0]}]"; },
         "reached twice"},
        {"shared child",
         [](GltfBuilder&) {
             // There is no cycle here: nodes 0 and 1 both name node 2 as their child. The nodes
             // must form a tree, so the second arrival at node 2 fails the load just as a cycle
             // would.
             return "\"scenes\":[{\"nodes\":[0,1]}],\"nodes\":[{\"children\":[2]},{\"children\":[2]},{}]";
         },
         "node 2 is reached twice"},
        {"root listed twice", [](GltfBuilder&) { return "\"scenes\":[{\"nodes\":[0,0]}],\"nodes\":[{}]"; },
         "reached twice"},
        {"tree too deep",
         [](GltfBuilder&) {
             std::string nodes;
             // Node i has node i + 1 as its only child, so the chain runs from node 0 to node 79,
             // whose child, node 80, is the empty one appended below. That makes 81 nodes on a
             // single path.
             for (int i = 0; i < 80; ++i) nodes += (i ? "," : "") + ("{\"children\":[" + str(i + 1) + "]}");
             return "\"scenes\":[{\"nodes\":[0]}],\"nodes\":[" + nodes + ",{}]";
         },
         "deeper than"},
        {"index accessor past the accessors",
         [](GltfBuilder& b) { return gltftest::triangleScene(b, ",\"indices\":7"); }, "out of bounds"},
        {"accessor without its count",
         [](GltfBuilder& b) {
             // Added before the triangle, when no view exists yet; view 0 is the one the triangle
             // scene then makes. The reference is therefore valid, and the absent count is what
             // fails the load.
             b.rawAccessor("\"bufferView\":0,\"componentType\":5126,\"type\":\"VEC3\"");
             return gltftest::triangleScene(b);
         },
         "count"},
        {"short base colour factor",
         [](GltfBuilder& b) {
             // Two numbers where a base colour needs four. Unlike a material index that does not
             // exist, which costs only the material, a factor of the wrong length fails the whole
             // document.
             return gltftest::triangleScene(b, ",\"material\":0") +
                    ",\"materials\":[{\"pbrMetallicRoughness\":{\"baseColorFactor\":[1,1]}}]";
         },
         "baseColorFactor"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DiskPackage pkg;
        GltfBuilder b;
        // The argument is evaluated before document() runs, so whatever the case adds to the
        // builder is part of the document.
        pkg.writeModel(b.document(c.members(b)));
        // A new capture for each case, so that a message from an earlier one cannot satisfy the
        // check.
        vexhost::LogCapture log;
        android::sp<glTFModel> model = gltftest::modelOf(pkg);
        EXPECT_EQ(-8, model->loadglTF());
        EXPECT_TRUE(log.contains(c.logged));
        // Some cases break only after valid nodes, such as root 5 listed behind root 0; a failed
        // load must not leave those earlier nodes in the records.
        EXPECT_TRUE(model->nodes().empty());
    }
}

// Documents that load with the bad item dropped.
TEST(MalformedDocuments, BadItemsAreDroppedAndTheRestLoads) {
    // Each case carries its own check, because what remains after the drop differs: an empty
    // primitive list, a default value, or an index reset to -1.
    struct Case {
        const char* name;
        std::function<std::string(GltfBuilder&)> members;
        std::function<void(const glTFModel&)> check;
        const char* logged;
    };
    // The checks capture this by reference, so it has to outlive the table that holds them. at(0)
    // also requires that node 0 survives when its primitives are dropped.
    auto primitives = [](const glTFModel& m) { return m.nodes().at(0).primitives.size(); };
    const Case cases[] = {
        {"position accessor past the accessors",
         [](GltfBuilder&) {
             // No accessor exists, so 9 is out of range. For an attribute this costs only the
             // primitive, whereas an index accessor out of range fails the whole load.
             return "\"scenes\":[{\"nodes\":[0]}],\"nodes\":[{\"mesh\":0}],\"meshes\":[{\"primitives\":[{"
                    "\"attributes\":{\"POSITION\":9}}]}]";
         },
         [&](const glTFModel& m) { EXPECT_EQ(0u, primitives(m)); }, "dropped: accessor outside its data"},
        {"accessor longer than its view",
         [](GltfBuilder& b) {
             b.floats({0, 0, 0}, "VEC3");
             // View 0 holds one VEC3, 12 bytes, while this accessor claims three, 36 bytes.
             b.rawAccessor("\"bufferView\":0,\"componentType\":5126,\"count\":3,\"type\":\"VEC3\"");
             return "\"scenes\":[{\"nodes\":[0]}],\"nodes\":[{\"mesh\":0}],\"meshes\":[{\"primitives\":[{"
                    "\"attributes\":{\"POSITION\":1}}]}]";
         },
         [&](const glTFModel& m) { EXPECT_EQ(0u, primitives(m)); }, "dropped: accessor outside its data"},
        {"view past the end of its buffer",
         [](GltfBuilder& b) {
             b.floats({0, 0, 0, 1, 0, 0, 0, 1, 0}, "VEC3");
             // The buffer's data end at byte 36, but this view runs from 24 to 60. The accessor
             // over it needs 36 bytes and fits the view exactly, so only comparing the view with
             // its buffer can catch this.
             b.rawView("\"buffer\":0,\"byteOffset\":24,\"byteLength\":36");
             b.rawAccessor("\"bufferView\":1,\"componentType\":5126,\"count\":3,\"type\":\"VEC3\"");
             return "\"scenes\":[{\"nodes\":[0]}],\"nodes\":[{\"mesh\":0}],\"meshes\":[{\"primitives\":[{"
                    "\"attributes\":{\"POSITION\":1}}]}]";
         },
         [&](const glTFModel& m) { EXPECT_EQ(0u, primitives(m)); }, "dropped: accessor outside its data"},
        {"index beyond the vertices",
         [](GltfBuilder& b) {
             // The triangle has vertices 0 to 2, so index 3 is the first one past the end.
             const int indices = b.ushorts({0, 1, 3}, "SCALAR");
             return gltftest::triangleScene(b, ",\"indices\":" + str(indices));
         },
         [&](const glTFModel& m) { EXPECT_EQ(0u, primitives(m)); }, "beyond an attribute's elements"},
        {"texture coordinates shorter than the positions",
         [](GltfBuilder& b) {
             // Two texture coordinates against three positions. The primitive has no indices and
             // draws vertices 0 to 2, so vertex 2 would have no coordinate.
             const int uv = b.floats({0, 0, 1, 0}, "VEC2");
             return "\"scenes\":[{\"nodes\":[0]}],\"nodes\":[{\"mesh\":0}],\"meshes\":[{\"primitives\":[{"
                    "\"attributes\":{\"TEXCOORD_0\":" +
                    str(uv) + ",\"POSITION\":" + str(b.floats({0, 0, 0, 1, 0, 0, 0, 1, 0}, "VEC3")) + "}}]}]";
         },
         [&](const glTFModel& m) { EXPECT_EQ(0u, primitives(m)); }, "beyond an attribute's elements"},
        {"unknown mode", [](GltfBuilder& b) { return gltftest::triangleScene(b, ",\"mode\":9"); },
         [&](const glTFModel& m) { EXPECT_EQ(0u, primitives(m)); }, "unknown mode"},
        {"float joint indices",
         [](GltfBuilder& b) {
             // Twelve floats make three VEC4 elements, one per vertex, so the count is right and
             // only the component type is wrong: a joint index must be an integer.
             const int joints = b.floats({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, "VEC4");
             const int position = b.floats({0, 0, 0, 1, 0, 0, 0, 1, 0}, "VEC3");
             return "\"scenes\":[{\"nodes\":[0]}],\"nodes\":[{\"mesh\":0}],\"meshes\":[{\"primitives\":[{"
                    "\"attributes\":{\"JOINTS_0\":" +
                    str(joints) + ",\"POSITION\":" + str(position) + "}}]}]";
         },
         [&](const glTFModel& m) { EXPECT_EQ(0u, primitives(m)); }, "joint indices"},
        {"morph targets of unequal size",
         [](GltfBuilder& b) {
             const int a = b.floats({0, 0, 0, 1, 0, 0, 0, 1, 0}, "VEC3");
             // Two elements against the three of the first target. The set is dropped as a whole,
             // the good target included, while the primitive stays and its node carries no flag.
             const int shortTarget = b.floats({0, 0, 0, 1, 0, 0}, "VEC3");
             return gltftest::triangleScene(
                 b, ",\"targets\":[{\"POSITION\":" + str(a) + "},{\"POSITION\":" + str(shortTarget) + "}]");
         },
         [&](const glTFModel& m) {
             ASSERT_EQ(1u, primitives(m));
             EXPECT_TRUE(m.nodes().at(0).primitives[0].targets.empty());
             EXPECT_EQ(0, m.nodes().at(0).flags);
         },
         "targets of unequal size"},
        {"material that does not exist", [](GltfBuilder& b) { return gltftest::triangleScene(b, ",\"material\":4"); },
         [&](const glTFModel& m) {
             ASSERT_EQ(1u, primitives(m));
             // The primitive is kept and drawn with the default factor of 1 instead of a
             // material's.
             EXPECT_FLOAT_EQ(1.0f, m.nodes().at(0).primitives[0].baseColorFactor[0]);
         },
         "material 4 of primitive 0 of mesh 0 does not exist"},
        {"texture that does not exist",
         [](GltfBuilder& b) {
             // Both texture references of the one material are bad, and each is reset to -1 on its
             // own. The value -1 means no texture, for which getMaterial() returns null.
             return gltftest::triangleScene(b, ",\"material\":0") +
                    ",\"materials\":[{\"pbrMetallicRoughness\":{\"baseColorTexture\":{\"index\":3}},"
                    "\"extensions\":{\"materials_alphaSequenceTexture\":{\"index\":8,\"count\":4}}}]";
         },
         [&](const glTFModel& m) {
             EXPECT_EQ(-1, m.nodes().at(0).primitives[0].baseColorTexture.index);
             EXPECT_EQ(-1, m.nodes().at(0).primitives[0].alphaSequenceTexture.index);
         },
         "baseColorTexture 3 of material 0 does not exist"},
        {"image and sampler that do not exist, image names leaving the package",
         [](GltfBuilder& b) {
             return gltftest::triangleScene(b) +
                    ",\"images\":[{\"uri\":\"../other/skin.png\"},{\"uri\":\"/etc/skin.png\"},"
                    "{\"uri\":\"%2e%2e/skin.png\"},{\"uri\":\"eyes/ok.png\"}],"
                    "\"textures\":[{\"source\":7,\"sampler\":2}]";
         },
         [&](const glTFModel& m) {
             EXPECT_EQ(-1, m.document().textures[0].source);
             EXPECT_EQ(-1, m.document().textures[0].sampler);
             // Only the uri is emptied; the image keeps its place in the list. Removing it would
             // shift the indices that textures use, and the good image would no longer be number
             // 3.
             for (int i = 0; i < 3; ++i) EXPECT_EQ("", m.document().images[i].uri) << i;
             EXPECT_EQ("eyes/ok.png", m.document().images[3].uri);
         },
         "names a file outside the package"},
        {"mesh that does not exist",
         [](GltfBuilder&) { return "\"scenes\":[{\"nodes\":[0]}],\"nodes\":[{\"mesh\":3}]"; },
         [&](const glTFModel& m) { EXPECT_EQ(-1, m.nodes().at(0).mesh); }, "mesh 3 of node 0 does not exist"},
        {"skin with a joint outside the scene",
         [](GltfBuilder&) {
             // Node 1 exists, but the scene's only root is node 0 and nothing names node 1 as a
             // child. It is never reached, so it cannot serve as a joint.
             return "\"scenes\":[{\"nodes\":[0]}],\"nodes\":[{\"skin\":0},{}],\"skins\":[{\"joints\":[1]}]";
         },
         [&](const glTFModel& m) { EXPECT_EQ(0, m.nodes().at(0).flags); }, "outside the drawn scene"},
        {"skin that does not exist",
         [](GltfBuilder&) { return "\"scenes\":[{\"nodes\":[0]}],\"nodes\":[{\"skin\":2}]"; },
         [&](const glTFModel& m) { EXPECT_EQ(-1, m.nodes().at(0).skeleton); }, "skin 2 of node 0 dropped"},
        {"inverse bind matrices too few",
         [](GltfBuilder& b) {
             // One matrix for two joints. It is filled with ones, so the identity expected for
             // node 2 cannot have come from the accessor; it follows from the rest pose, as
             // neither joint has a transform.
             const int ibm = b.floats(std::vector<float>(16, 1.0f), "MAT4");
             return "\"scenes\":[{\"nodes\":[0,1]}],\"nodes\":[{\"skin\":0},{\"children\":[2]},{}],"
                    "\"skins\":[{\"joints\":[1,2],"
                    "\"inverseBindMatrices\":" +
                    str(ibm) + "}]";
         },
         [&](const glTFModel& m) {
             EXPECT_EQ(ModelNode::kFlagSkinned, m.nodes().at(0).flags);
             // Looked up by node number, not by place in the joint list: node 2 is the second
             // joint, at position 1.
             EXPECT_EQ(glm::mat4(1.0f), m.nodes().at(0).inverseBindMatrices.at(2));
         },
         "the rest pose stands in"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DiskPackage pkg;
        GltfBuilder b;
        pkg.writeModel(b.document(c.members(b)));
        vexhost::LogCapture log;
        android::sp<glTFModel> model = gltftest::modelOf(pkg);
        // Stops here on a failed load, because the checks index into nodes and document lists that
        // would then be empty.
        ASSERT_EQ(0, model->loadglTF());
        EXPECT_TRUE(log.contains(c.logged));
        c.check(*model);
    }
}

// Channels that cannot be played are dropped before the animator sees them.
TEST(MalformedDocuments, UnplayableChannelsAreDropped) {
    struct Case {
        const char* name;
        const char* sampler;  // with %T times, %V values, %E no elements, %S short values
        const char* target;
        const char* logged;
    };
    // A case spoils either the sampler or the target, with the other left valid. A cubic spline
    // needs three values per key, an in-tangent, the value and an out-tangent, so two keys need
    // six where %V has two. In the next case the scene has only node 0, so target 6 does not
    // exist.
    const Case cases[] = {
        {"no key times", "{\"input\":%E,\"output\":%V}", "{\"node\":0,\"path\":\"translation\"}", "no key times"},
        {"fewer values than key times", "{\"input\":%T,\"output\":%S}", "{\"node\":0,\"path\":\"translation\"}",
         "fewer values"},
        {"cubic spline without tangents", "{\"input\":%T,\"output\":%V,\"interpolation\":\"CUBICSPLINE\"}",
         "{\"node\":0,\"path\":\"translation\"}", "fewer values"},
        {"target node that does not exist", "{\"input\":%T,\"output\":%V}", "{\"node\":6,\"path\":\"scale\"}",
         "no such target node"},
        {"accessor that does not exist", "{\"input\":40,\"output\":%V}", "{\"node\":0,\"path\":\"rotation\"}",
         "accessor outside its data"},
        {"times going back", "{\"input\":%B,\"output\":%V}", "{\"node\":0,\"path\":\"translation\"}",
         "not finite and increasing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DiskPackage pkg;
        GltfBuilder b;
        // The five accessors are numbered 0 to 4 in this order, which puts accessor 40 in the
        // table well out of range. All of them are made for every case, so the numbers do not
        // depend on which ones a sampler uses.
        const int times = b.floats({0, 1}, "SCALAR");
        const int values = b.floats({0, 0, 0, 1, 1, 1}, "VEC3");
        const int none = b.floats({}, "SCALAR");
        const int shortValues = b.floats({0, 0, 0}, "VEC3");
        // The second key comes before the first, which breaks the rule that key times increase.
        const int back = b.floats({1, 0}, "SCALAR");
        std::string sampler = c.sampler;
        for (auto [key, index] : {std::pair<std::string, int>{"%T", times},
                                  {"%V", values},
                                  {"%E", none},
                                  {"%S", shortValues},
                                  {"%B", back}}) {
            // The search restarts from the beginning after each replacement and still ends, since
            // the digits put in never contain a percent sign. Each key is two characters long,
            // hence the 2. With %T as 0 and %S as 3, the second case becomes input 0 and output 3.
            for (size_t at = sampler.find(key); at != std::string::npos; at = sampler.find(key))
                sampler.replace(at, 2, str(index));
        }
        // Sampler 1, valid in every case. Channel 1 plays it, between the case's own channel 0 and
        // channel 2, which names a sampler 5 that does not exist.
        const std::string good = "{\"input\":" + str(times) + ",\"output\":" + str(values) + "}";
        pkg.writeModel(
            b.document("\"scenes\":[{\"nodes\":[0]}],\"nodes\":[{}],\"animations\":[{\"name\":\"idle\","
                       "\"samplers\":[" +
                       sampler + "," + good + "],\"channels\":[{\"sampler\":0,\"target\":" + c.target +
                       "},{\"sampler\":1,\"target\":{\"node\":0,\"path\":\"scale\"}},"
                       "{\"sampler\":5,\"target\":{\"node\":0,\"path\":\"scale\"}}]}]"));
        vexhost::LogCapture log;
        android::sp<glTFModel> model = gltftest::modelOf(pkg);
        ASSERT_EQ(0, model->loadglTF());
        EXPECT_TRUE(log.contains(c.logged));
        // Channels are reported by their number in the document: this one is still channel 2
        // although channel 0 has been dropped as well.
        EXPECT_TRUE(log.contains("channel 2 of animation 0 dropped: no such sampler"));
        ASSERT_EQ(1u, model->document().animations[0].channels.size());
        // The surviving channel still names sampler 1, so dropping a channel neither removes its
        // sampler nor renumbers the others.
        EXPECT_EQ(1, model->document().animations[0].channels[0].sampler);
    }
}

}  // namespace
