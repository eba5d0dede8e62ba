// OBJ models as package authors write them: the input is split at its first zero byte into "model.obj"
// and "model.mtl" (a missing MTL part stays an empty file, which does not load), loaded and drawn with
// the sub-mesh protocol as the 3D components draw them.
#include <cstdint>

#include <GLES2/gl2.h>

#include "FuzzSupport.h"
#include "ModelPrograms.h"
#include "model/obj/ObjModel.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const fuzz::GlContext context;
    static const fuzz::ScratchPackage package;
    const android::sp<AssetProgram>& programs = fuzz::modelPrograms();
    package.writeSplit("sample/3D_model_0/model.obj", "sample/3D_model_0/model.mtl", data, size);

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
