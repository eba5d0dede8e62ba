#include "filter/lut/lutEffects.h"

#include <GLES2/gl2ext.h>
#include <log/log.h>

#include "PxImage.h"
#include "egl/EglProgramManager.h"
#include "egl/ProgramBuilder.h"
#include "egl/CallerGlState.h"
#include "filter/external/ExternalFilterLibrary.h"
#include "filter/lut/lookup_table.frag.h"
#include "platform/Status.h"
#include "platform/device/DevicePath.h"

// This module logs without a tag.

namespace {

constexpr int kNotInCatalog = -1;
constexpr const char* kParameterKey = "parameter";

}  // namespace

lutEffects::lutEffects(int filterType, const void* name)
    : mCatalog(VexBuiltInFilterCatalog::create(VexBuiltInFilterCatalog::BUILT_IN_FILTER_LUT_PRELOAD)),
      mPkgAndFileName(name != nullptr ? static_cast<const char*>(name) : ""),
      mFilterType(filterType) {
    ALOGD("lutEffects::%s mPkgAndFileName : %s[PDK]", "lutEffects", mPkgAndFileName.c_str());
}

lutEffects::~lutEffects() {
    if (mLUTProgrm != nullptr) mLUTProgrm->release();
    if (mTable != nullptr) mTable->release();
}

int lutEffects::setOption(const char* key, const char* value) {
    if (key == nullptr || std::string(key) != kParameterKey) return 0;
    readStrengthOptions(value, mLevel, mVignette);
    return 1;
}

std::string lutEffects::tablePath() const {
    std::string file = mPkgAndFileName;
    const size_t comma = file.find(',');
    if (comma != std::string::npos) file[comma] = '.';
    if (!ExternalFilterLibrary::isPlainFileName(file)) return std::string();
    const bool preloaded = mCatalog->getBuiltInLUTFilterId(file.c_str()) != kNotInCatalog;
    return std::string(preloaded ? kPreloadDir : kDownloadDir) + file;
}

int lutEffects::loadPartialShader(EglProgramManager& manager) {
    manager.setUsePrimaryProgram(false);
    if (mLUTProgrm != nullptr) mLUTProgrm->release();
    mLUTProgrm = nullptr;
    if (mTable != nullptr) mTable->release();
    mTable = nullptr;
    const int built = buildProgram(kLookupTableFrag,
                                   {
                                       {"a_position", EglProgram::INDEXER_ATTRIBUTE, GL_FLOAT_VEC4},
                                       {"a_texcoord", EglProgram::INDEXER_ATTRIBUTE, GL_FLOAT_VEC2},
                                       {"texSampler", EglProgram::INDEXER_UNIFORM, GL_SAMPLER_EXTERNAL_OES},
                                       {"lookupSampler", EglProgram::INDEXER_UNIFORM, GL_SAMPLER_2D},
                                       {"u_level", EglProgram::INDEXER_UNIFORM, GL_FLOAT},
                                       {"u_ratio", EglProgram::INDEXER_UNIFORM, GL_FLOAT},
                                       {"u_vignette_min", EglProgram::INDEXER_UNIFORM, GL_FLOAT},
                                       {"u_vignette_max", EglProgram::INDEXER_UNIFORM, GL_FLOAT},
                                   },
                                   &mLUTProgrm);
    if (built != kOk) return built;
    loadTable();
    return kOk;
}

bool lutEffects::loadTable() {
    const std::string devicePath = tablePath();
    if (devicePath.empty()) {
        ALOGW("lutEffects : %s names no table file", mPkgAndFileName.c_str());
        return false;
    }
    const std::string path = DevicePath::resolve(devicePath.c_str());
    PxImage record(kPxFourccRGBA);
    if (PxImage_loadFromFile(&record, path.c_str()) != kPxOk || record.data == nullptr) {
        ALOGW("lutEffects : cannot read the table %s; the picture passes unchanged", path.c_str());
        return false;
    }
    ALOGD("lutEffects::%s : loadFromFile done, fullPathStr : %s", "loadPartialShader", path.c_str());
    if (record.width != kTableSize || record.height != kTableSize) {
        ALOGW("lutEffects : the table %s is %dx%d, not %dx%d; the picture passes unchanged", path.c_str(), record.width,
              record.height, kTableSize, kTableSize);
        return false;
    }
    android::sp<EglImage> table = EglImage::create(EglImage::IMAGE_TYPE_TEXTURE, kTableSize, kTableSize, kPxFourccRGBA,
                                                   GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE, GL_LINEAR, GL_LINEAR);
    if (table->initialize() != kOk || table->setImageData(record, 0) != kOk) {
        ALOGW("lutEffects : cannot make the table texture; the picture passes unchanged");
        table->release();
        return false;
    }
    mTable = table;
    return true;
}

int lutEffects::onDrawFrame(EglProgramManager& manager) {
    const CallerGlState caller;
    if (mLUTProgrm == nullptr) {
        ALOGD("lutEffects : mLUTProgrm is NULL");
        return kOk;
    }
    // The values options write are read once for the frame.
    const float level = mTable != nullptr ? mLevel.load(std::memory_order_relaxed) : 0.0f;
    EglProgramManager::beginDraw(mLUTProgrm);
    manager.resetAvailableTextures();
    if (mTable != nullptr) {
        bindSampler(manager, *mLUTProgrm, "lookupSampler", *mTable);
        mVignette.apply(*mLUTProgrm, manager);
    } else {
        // Without a table nothing changes: strength 0 and no vignette; the sampler still needs a unit of its
        // own, away from the camera's external texture.
        const int unit = manager.getNextAvailableTexture();
        if (unit > 0) {
            glActiveTexture(GL_TEXTURE0 + unit);
            glBindTexture(GL_TEXTURE_2D, 0);
            glActiveTexture(GL_TEXTURE0);
            mLUTProgrm->setUniformi("lookupSampler", unit);
        }
        const EdgeVignette::Uniforms none =
            EdgeVignette::compute(manager.getPreviewWidth(), manager.getPreviewHeight(), 0.0f);
        mLUTProgrm->setUniformf("u_ratio", none.ratio);
        mLUTProgrm->setUniformf("u_vignette_min", none.innerRadius);
        mLUTProgrm->setUniformf("u_vignette_max", none.outerRadius);
    }
    mLUTProgrm->setUniformf("u_level", level);
    EglProgramManager::endDraw(mLUTProgrm, manager);
    return kOk;
}

int lutEffects::releaseGL(EglProgramManager& manager) {
    if (mLUTProgrm != nullptr) manager.releaseEglProgram(mLUTProgrm);
    if (mTable != nullptr) manager.releaseEglImage(mTable);
    mLUTProgrm = nullptr;
    mTable = nullptr;
    return kOk;
}
