// Placeholder until the OBJ loader lands.
#include "model/obj/ObjModel.h"

ObjModel::ObjModel(android::String8 root, android::String8 modelPath)
    : IModel(MODEL_TYPE_OBJ, root, modelPath), mMaterial(new AssetMaterial(root)) {}
ObjModel::~ObjModel() = default;
int ObjModel::initialize() { return 0; }
int ObjModel::loadObj() { return -1; }
int ObjModel::release() { return 0; }
int ObjModel::beginDraw() { return 0; }
AssetProgram::ProgramType ObjModel::getSubProgramType(unsigned int) { return AssetProgram::PROGRAM_TYPE_OBJ; }
int ObjModel::beginSubDraw(unsigned int, const android::sp<EglProgram>&, AssetProgram::ProgramType, unsigned int) {
    return -2;
}
void ObjModel::endSubDraw(unsigned int, const android::sp<EglProgram>&, AssetProgram::ProgramType) {}
void ObjModel::endDraw() {}
