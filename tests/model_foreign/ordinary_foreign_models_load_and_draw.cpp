// The ordinary samples of Debian's assimp-testmodels: every OBJ that comes with its MTL and every glTF
// 2.0 file loads through the engine's package layout and draws on real GL; an OBJ without an MTL is
// refused, as the model folder requires one.
#include "ForeignModels.h"

namespace foreign {
namespace {

// True as soon as one primitive of any mesh is a triangle list. A mode of -1 is tinygltf's unset
// value and counts too, since glTF's default mode is triangles. Strips, fans, lines and points
// don't count.
bool hasTriangles(const tinygltf::Model& document) {
    for (const tinygltf::Mesh& mesh : document.meshes) {
        for (const tinygltf::Primitive& primitive : mesh.primitives) {
            if (primitive.mode == TINYGLTF_MODE_TRIANGLES || primitive.mode == -1) return true;
        }
    }
    return false;
}

// Valid files that need what the engine does not read (compressed meshes) or have nothing to draw at
// all; the malformed test runs them.
bool unusual(const fs::path& file) {
    // Matched case-sensitively on the whole path, unlike namedMalformed, which lower-cases the
    // relative one. The malformed test picks its samples by the same two words, so change both
    // together or a sample is run twice or not at all.
    const std::string path = file.string();
    return path.find("draco") != std::string::npos || path.find("TestNoRootNode") != std::string::npos;
}

TEST_F(ForeignModelTest, obj_samples_with_their_mtl_load_and_draw) {
    DiskPackage package;
    std::vector<Outcome> outcomes;
    int n = 0;
    for (const fs::path& obj : filesWithExtension(modelsRoot() / "OBJ", ".obj")) {
        if (namedMalformed(obj) || mtlOf(obj).empty()) continue;
        Outcome o(fs::relative(obj, modelsRoot()).string());
        vexhost::LogCapture log;
        // n grows only for samples that are used, so each gets a folder of its own and no textures
        // are left over from the one before.
        const std::string folder = package.addObj(obj, n++);
        android::sp<ObjModel> model = new ObjModel(android::String8(package.name()), android::String8(folder.c_str()));
        model->attachRelease(mRelease);
        model->initialize();
        // The result of initialize() is not looked at for an OBJ; the sub-mesh count from
        // beginDraw() decides whether it loaded. The pair is closed at once because drawObj()
        // opens its own.
        const int subMeshes = model->beginDraw();
        model->endDraw();
        o.loaded = subMeshes > 0;
        EXPECT_TRUE(o.loaded) << o.sample << ": " << reasonFrom(log);
        // vertexData() is a flat float array with kVertexFloats per vertex and three vertices per
        // triangle, so 36 vertices are reported as 12 triangles.
        const size_t vertices = model->vertexData().size() / ObjModel::kVertexFloats;
        if (o.loaded) {
            o.drawnPixels = drawObj(o.sample, model);
            // Sub-meshes without any vertices may leave the target grey.
            if (vertices > 0) {
                EXPECT_GT(o.drawnPixels, 0) << o.sample << " draws nothing";
            }
            o.why = std::to_string(subMeshes) + " sub-meshes, " + std::to_string(vertices / 3) + " triangles, " +
                    std::to_string(o.drawnPixels) + " pixels";
        } else {
            o.why = reasonFrom(log);
        }
        model->release();
        flush();
        outcomes.push_back(o);
    }
    report("OBJ samples with their MTL", outcomes);
    // filesWithExtension() gives an empty list for a folder it can't read, and the loop would then
    // pass without checking anything; the minimum catches that.
    EXPECT_GE(outcomes.size(), 8u) << "fewer OBJ samples with an MTL than the package ships";
}

TEST_F(ForeignModelTest, obj_samples_without_an_mtl_are_refused) {
    DiskPackage package;
    std::vector<Outcome> outcomes;
    int n = 0;
    for (const fs::path& obj : filesWithExtension(modelsRoot() / "OBJ", ".obj")) {
        if (namedMalformed(obj) || !mtlOf(obj).empty()) continue;
        Outcome o(fs::relative(obj, modelsRoot()).string());
        vexhost::LogCapture log;
        // No substitute MTL is passed, so the folder holds no model.mtl and the refusal can be
        // tested.
        const std::string folder = package.addObj(obj, n++);
        android::sp<ObjModel> model = new ObjModel(android::String8(package.name()), android::String8(folder.c_str()));
        model->attachRelease(mRelease);
        model->initialize();
        o.loaded = model->beginDraw() > 0;
        model->endDraw();
        EXPECT_FALSE(o.loaded) << o.sample;
        // Ties the refusal to the missing MTL rather than to some other failure, so this text must
        // follow the engine's log message.
        EXPECT_TRUE(log.contains("load mtl failed")) << o.sample;
        o.why = reasonFrom(log);
        model->release();
        outcomes.push_back(o);
    }
    flush();
    report("OBJ samples without an MTL", outcomes);
    EXPECT_GE(outcomes.size(), 8u);
}

TEST_F(ForeignModelTest, gltf2_samples_load_and_draw) {
    DiskPackage package;
    std::vector<Outcome> outcomes;
    int n = 0;
    for (const fs::path& gltf : filesWithExtension(modelsRoot() / "glTF2", ".gltf")) {
        if (namedMalformed(gltf) || unusual(gltf)) continue;
        Outcome o(fs::relative(gltf, modelsRoot()).string());
        vexhost::LogCapture log;
        const std::string folder = package.addGltf(gltf, n++);
        android::sp<glTFModel> model = new glTFModel(android::String8(package.name()), android::String8(folder.c_str()),
                                                     IModel::MODEL_TYPE_CHARACTER);
        model->attachRelease(mRelease);
        // Here the return value decides, with 0 for success.
        o.loaded = model->initialize() == 0;
        EXPECT_TRUE(o.loaded) << o.sample << ": " << reasonFrom(log);
        if (o.loaded) {
            o.drawnPixels = drawGltf(o.sample, model);
            // A document with only points or lines, or without root nodes, may draw nothing, so
            // pixels are demanded only when there are triangles and a root to reach them from.
            if (hasTriangles(model->document()) && !model->roots().empty()) {
                EXPECT_GT(o.drawnPixels, 0) << o.sample << " draws nothing";
            }
            o.why = std::to_string(model->nodes().size()) + " nodes, " + std::to_string(o.drawnPixels) + " pixels";
        } else {
            o.why = reasonFrom(log);
        }
        model->release();
        flush();
        outcomes.push_back(o);
    }
    report("glTF 2.0 samples", outcomes);
    EXPECT_GE(outcomes.size(), 20u) << "fewer glTF 2.0 samples than the package ships";
}

}  // namespace
}  // namespace foreign
