// The deliberately broken samples of Debian's assimp-testmodels (folders and files named invalid,
// malformed, out of range, missing, recursive, wrong types, ...), with the unusual valid ones (compressed
// meshes, documents without a root node, glTF 1.0 files): each is refused or loads without what is bad,
// draws once when it loaded, and neither crashes nor hangs the loader.
#include "ForeignModels.h"

namespace foreign {
namespace {

// A material file that lets the parser read a broken OBJ (a folder without one is refused unread).
constexpr const char* kPlainMtl = "newmtl plain\nKd 0.8 0.8 0.8\n";

TEST_F(ForeignModelTest, malformed_obj_samples_load_nothing_harmful) {
    DiskPackage package;
    std::vector<Outcome> outcomes;
    int n = 0;
    std::vector<fs::path> samples = filesWithExtension(modelsRoot() / "invalid", ".obj");
    // The ordinary samples without an MTL go through the parser here as well.
    for (const fs::path& obj : filesWithExtension(modelsRoot() / "OBJ", ".obj")) {
        if (mtlOf(obj).empty()) samples.push_back(obj);
    }
    for (const fs::path& obj : samples) {
        Outcome o(fs::relative(obj, modelsRoot()).string());
        vexhost::LogCapture log;
        const std::string folder = package.addObj(obj, n++, kPlainMtl);
        android::sp<ObjModel> model = new ObjModel(android::String8(package.name()), android::String8(folder.c_str()));
        model->attachRelease(mRelease);
        model->initialize();
        const int subMeshes = model->beginDraw();
        model->endDraw();
        o.loaded = subMeshes > 0;
        if (o.loaded) {
            o.drawnPixels = drawObj(o.sample, model);
            o.why = std::to_string(subMeshes) + " sub-meshes, " +
                    std::to_string(model->vertexData().size() / ObjModel::kVertexFloats / 3) + " triangles";
        } else {
            o.why = log.contains("failed") ? reasonFrom(log) : "read, but the parser found no shape";
        }
        // Whatever loaded holds finite numbers only.
        for (float v : model->vertexData()) {
            if (!std::isfinite(v)) {
                ADD_FAILURE() << o.sample << " holds a value that is not finite";
                break;
            }
        }
        model->release();
        flush();
        outcomes.push_back(o);
    }
    report("Broken OBJ samples, and those without an MTL given a plain one", outcomes);
    EXPECT_GE(outcomes.size(), 3u);
}

TEST_F(ForeignModelTest, malformed_gltf_samples_are_refused_or_trimmed) {
    DiskPackage package;
    std::vector<Outcome> outcomes;
    int n = 0;
    std::vector<fs::path> samples;
    for (const fs::path& gltf : filesWithExtension(modelsRoot(), ".gltf")) {
        const std::string path = gltf.string();
        const bool version1 = fs::relative(gltf, modelsRoot()).begin()->string() == "glTF";
        if (namedMalformed(gltf) || version1 || path.find("draco") != std::string::npos ||
            path.find("TestNoRootNode") != std::string::npos)
            samples.push_back(gltf);
    }
    for (const fs::path& gltf : samples) {
        Outcome o(fs::relative(gltf, modelsRoot()).string());
        vexhost::LogCapture log;
        const std::string folder = package.addGltf(gltf, n++);
        android::sp<glTFModel> model = new glTFModel(android::String8(package.name()), android::String8(folder.c_str()),
                                                     IModel::MODEL_TYPE_CHARACTER);
        model->attachRelease(mRelease);
        o.loaded = model->initialize() == 0;
        if (o.loaded) {
            o.drawnPixels = drawGltf(o.sample, model);
            o.why = std::to_string(model->nodes().size()) + " nodes, " + std::to_string(o.drawnPixels) + " pixels";
            const std::string dropped = warningFrom(log);
            if (!dropped.empty()) o.why += "; " + dropped;
        } else {
            o.why = reasonFrom(log);
            EXPECT_FALSE(o.why.empty()) << o.sample << " is refused without a log line";
        }
        // A buffer that cannot be read fails the load.
        if (o.sample.find("MissingBin") != std::string::npos) {
            EXPECT_FALSE(o.loaded) << o.sample;
        }
        model->release();
        flush();
        outcomes.push_back(o);
    }
    report("Broken and unusual glTF samples", outcomes);
    EXPECT_GE(outcomes.size(), 15u);
}

}  // namespace
}  // namespace foreign
