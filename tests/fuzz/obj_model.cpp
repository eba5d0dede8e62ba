// OBJ models as package authors write them: the input is split at its first zero byte into "model.obj"
// and "model.mtl" (a missing MTL part stays an empty file, which does not load), loaded and drawn with
// the sub-mesh protocol as the 3D components draw them.
#include <algorithm>
#include <cstdint>

#include <GLES2/gl2.h>

#include "FuzzSupport.h"
#include "model/obj/ObjModel.h"
#include "model/program/AssetProgram.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const fuzz::GlContext context;
    static const fuzz::ScratchPackage package;
    static const android::sp<AssetProgram> programs = [] {
        android::sp<AssetProgram> cache = new AssetProgram();
        cache->initialize();
        return cache;
    }();
    const uint8_t* split = std::find(data, data + size, uint8_t{0});
    package.write("sample/3D_model_0/model.obj", data, static_cast<size_t>(split - data));
    const uint8_t* mtl = split == data + size ? split : split + 1;
    package.write("sample/3D_model_0/model.mtl", mtl, static_cast<size_t>(data + size - mtl));

    android::sp<ObjModel> model =
        new ObjModel(android::String8(package.name()), android::String8("sample/3D_model_0/"));
    model->initialize();
    const int meshes = model->beginDraw();
    for (int i = 0; i < meshes; ++i) {
        const auto type = model->getSubProgramType(static_cast<unsigned>(i));
        const android::sp<EglProgram> program = programs->getProgram(type);
        if (program == nullptr) continue;
        if (model->beginSubDraw(static_cast<unsigned>(i), program, type, 2) < 0) continue;
        model->endSubDraw(static_cast<unsigned>(i), program, type);
    }
    model->endDraw();
    glFinish();
    model->release();
    return 0;
}
