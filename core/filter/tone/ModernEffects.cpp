// Bakes a tone-curve preset into a 256-entry colour table and draws the camera picture through it.
// The constructor does all the CPU work: it loads the preset into mParms, folds the four curves
// into three channel tables, packs them as RGBA bytes and applies contrast and exposure.
// loadPartialShader uploads those bytes as a texture next to the program, and onDrawFrame draws
// nothing until that has succeeded. setOption only changes the strength and the vignette, which
// reach the shader as uniforms on each frame, so neither needs the table rebuilt.
#define LOG_TAG "VEXIMAGING"
#include "filter/tone/ModernEffects.h"

#include <algorithm>
#include <string>

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>
#include <log/log.h>

#include "PxImage.h"
#include "egl/EglImage.h"
#include "egl/EglProgram.h"
#include "egl/EglProgramManager.h"
#include "egl/ProgramBuilder.h"
#include "egl/CallerGlState.h"
#include "filter/tone/ToneCurve.h"
#include "filter/tone/tone_curve.frag.h"
#include "platform/Status.h"

namespace {

constexpr uint8_t kOpaque = 255;

// v when 0 < v < 255, else the nearer end.
float clampLevel(float v) {
    if (v <= 0.0f) return 0.0f;
    if (v >= 255.0f) return 255.0f;
    return v;
}

// The curve of c as 256 offsets (curve(x) - x); a curve without points is the identity, and at most
// EffectTableCurve::kMaxPoints points are read.
std::array<float, tone::kLevels> curveOffsets(const EffectTableCurve& c) {
    // The zero fill matters: getPreparedSplineCurve writes nothing for a count below 1, and
    // offsets of 0 are the identity curve.
    std::array<float, tone::kLevels> out{};
    // A record filled from a package may claim more points than it holds.
    getPreparedSplineCurve(c.points, out.data(), std::min<int32_t>(c.count, EffectTableCurve::kMaxPoints));
    return out;
}

// Derives the 2D-texture shader from the external one by text edits, so both variants share one
// source. The search resumes at the replaced position, which ends because "sampler2D" does not
// contain the searched name.
std::string makePlainTextureVariant() {
    std::string text = kToneCurveFrag;
    const std::string extension = "#extension GL_OES_EGL_image_external : require\n";
    const size_t at = text.find(extension);
    if (at != std::string::npos) text.erase(at, extension.size());
    const std::string external = "samplerExternalOES";
    for (size_t pos = text.find(external); pos != std::string::npos; pos = text.find(external, pos)) {
        text.replace(pos, external.size(), "sampler2D");
    }
    return text;
}

}  // namespace

namespace tone {

// The curves are chained, not added: the channel's result is the level at which the master is
// looked up. With a red offset of +20 at level 100 and a master offset of -10 at level 120,
// red[100] is 110.
void curveTables(const EffectTableParms& parms, int32_t* red, int32_t* green, int32_t* blue) {
    const auto master = curveOffsets(parms.master);
    const std::array<float, kLevels> channel[3] = {curveOffsets(parms.red), curveOffsets(parms.green),
                                                   curveOffsets(parms.blue)};
    int32_t* const tables[3] = {red, green, blue};
    for (int i = 0; i < kLevels; ++i) {
        for (int c = 0; c < 3; ++c) {
            // The clamp also keeps j a valid index into master.
            const int j = static_cast<int>(clampLevel(channel[c][i] + static_cast<float>(i)));
            tables[c][i] = static_cast<int32_t>(clampLevel(master[j] + static_cast<float>(j)));
        }
    }
}

// Works in place on the bytes already in table, so a second call on the same table compounds both
// effects. Negative contrast is halved before squaring: 0.2 gives k = 1.44, while -0.2 gives c =
// -0.1 and k = 0.81.
void applyContrastExposure(const EffectTableParms& parms, ColourTable& table) {
    const float c = parms.contrast >= 0.0f ? parms.contrast : parms.contrast * 0.5f;
    const float k = (1.0f + c) * (1.0f + c);
    const float e = (1.0f + parms.exposure) * (1.0f + parms.exposure);
    for (size_t i = 0; i < kLevels; ++i) {
        uint8_t* entry = &table[i * 4];
        for (int ch = 0; ch < 3; ++ch) {
            const float b = static_cast<float>(entry[ch]);
            // Contrast pivots on the middle of the range and is cut to a whole level before
            // exposure multiplies it. For b = 200 and k = 1.44 this is 231; with exposure 0.1, e
            // is 1.21 and the entry ends at 255.
            const float w = static_cast<float>(static_cast<int>(clampLevel((0.5f + k * (b / 255.0f - 0.5f)) * 255.0f)));
            entry[ch] = static_cast<uint8_t>(static_cast<int>(clampLevel(e * w)));
        }
        entry[3] = kOpaque;
    }
}

// Repeats the constructor's steps without needing a filter object. A change to the packing or the
// order here has to be made there too, or the two tables differ for the same preset.
ColourTable buildColourTable(const EffectTableParms& parms) {
    std::array<int32_t, kLevels> red{}, green{}, blue{};
    curveTables(parms, red.data(), green.data(), blue.data());
    ColourTable table{};
    for (int i = 0; i < kLevels; ++i) {
        table[i * 4 + 0] = static_cast<uint8_t>(red[i] & 0xff);
        table[i * 4 + 1] = static_cast<uint8_t>(green[i] & 0xff);
        table[i * 4 + 2] = static_cast<uint8_t>(blue[i] & 0xff);
        table[i * 4 + 3] = kOpaque;
    }
    // Comes last because contrast and exposure act on the output of the curves.
    applyContrastExposure(parms, table);
    return table;
}

}  // namespace tone

const char* getEffectFragmentShader(int external) {
    if (external != 0) return kToneCurveFrag;
    // Built once, on the first call with 0. Being static, it keeps the returned pointer valid
    // after the call.
    static const std::string plain = makePlainTextureVariant();
    return plain.c_str();
}

// mFilterId keeps the id as given, so getFilterType answers it even when the default preset was
// loaded in its place.
ModernEffects::ModernEffects(int id) : mFilterId(id), mParms{} {
    IEffectTable::parseEffectInfo(id, mParms);
    ALOGD("%s from filterID %d", "ModernEffects", mParms.filterId);
    initCurveData();
    for (int i = 0; i < tone::kLevels; ++i) {
        mColourTable[i * 4 + 0] = static_cast<uint8_t>(mRedTable[i] & 0xff);
        mColourTable[i * 4 + 1] = static_cast<uint8_t>(mGreenTable[i] & 0xff);
        mColourTable[i * 4 + 2] = static_cast<uint8_t>(mBlueTable[i] & 0xff);
        mColourTable[i * 4 + 3] = kOpaque;
    }
    applyParmsToTable();
}

// Releases only what is still held; after releaseGL both pointers are null and nothing happens
// here.
ModernEffects::~ModernEffects() {
    if (mProgram != nullptr) mProgram->release();
    if (mTableImage != nullptr) mTableImage->release();
}

// Refills the three integer tables only. mColourTable keeps its old bytes, since the packing is
// done in the constructor.
void ModernEffects::initCurveData() {
    tone::curveTables(mParms, mRedTable.data(), mGreenTable.data(), mBlueTable.data());
}

// Expects freshly packed curve bytes in mColourTable; running it again would apply contrast and
// exposure twice.
void ModernEffects::applyParmsToTable() {
    tone::applyContrastExposure(mParms, mColourTable);
}

// These are the stored preset values. The shader gets others: onDrawFrame scales the level by the
// intensity, and saturation and fade by that scaled level.
float ModernEffects::getEffectParms(int which) const {
    switch (which) {
        case kParmLevel:
            return mParms.level;
        case kParmSaturate:
            return mParms.saturate;
        case kParmFade:
            return mParms.fade;
        case kParmBw:
            return mParms.bw;
        default:
            return -1.0f;
    }
}

// The old program and texture go first and the new ones are stored only when both exist. A failure
// at any step therefore leaves both members null, and onDrawFrame can test mProgram alone.
int ModernEffects::loadPartialShader(EglProgramManager& manager) {
    manager.setUsePrimaryProgram(false);
    if (mProgram != nullptr) mProgram->release();
    mProgram = nullptr;
    if (mTableImage != nullptr) mTableImage->release();
    mTableImage = nullptr;

    android::sp<EglProgram> program;
    // The external variant goes with the GL_SAMPLER_EXTERNAL_OES type given for texSampler below;
    // change both together.
    const int built = buildProgram(getEffectFragmentShader(1),
                                   {
                                       {"a_position", EglProgram::INDEXER_ATTRIBUTE, GL_FLOAT_VEC4},
                                       {"a_texcoord", EglProgram::INDEXER_ATTRIBUTE, GL_FLOAT_VEC2},
                                       {"texSampler", EglProgram::INDEXER_UNIFORM, GL_SAMPLER_EXTERNAL_OES},
                                       {"colorSampler", EglProgram::INDEXER_UNIFORM, GL_SAMPLER_2D},
                                       {"u_ratio", EglProgram::INDEXER_UNIFORM, GL_FLOAT},
                                       {"u_level", EglProgram::INDEXER_UNIFORM, GL_FLOAT},
                                       {"u_bw", EglProgram::INDEXER_UNIFORM, GL_FLOAT},
                                       {"u_vignette_min", EglProgram::INDEXER_UNIFORM, GL_FLOAT},
                                       {"u_vignette_max", EglProgram::INDEXER_UNIFORM, GL_FLOAT},
                                       {"u_saturate", EglProgram::INDEXER_UNIFORM, GL_FLOAT},
                                       {"u_fade", EglProgram::INDEXER_UNIFORM, GL_FLOAT},
                                   },
                                   &program);
    if (built != kOk) return built;

    // Without its table the program would sample an incomplete texture (black): draw nothing of ours.
    android::sp<EglImage> image = EglImage::create(EglImage::IMAGE_TYPE_TEXTURE, tone::kLevels, 1, kPxFourccRGBA,
                                                   GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE, GL_LINEAR, GL_LINEAR);
    if (image->initialize() != kOk || image->setImageData(mColourTable.data(), 0) != kOk) {
        ALOGE("ModernEffects: the colour table of %d could not be made", mFilterId);
        // Neither object is in a member yet, so the destructor would not release them.
        image->release();
        program->release();
        return kErrorNoResources;
    }
    mProgram = program;
    mTableImage = image;
    return kOk;
}

int ModernEffects::onDrawFrame(EglProgramManager& manager) {
    const CallerGlState caller;
    if (mProgram == nullptr) return kOk;
    // The intensity is read once, so one frame cannot mix two strengths. A preset level of 0.8 at
    // intensity 0.5 gives 0.4, and a saturation of -0.5 then reaches the shader as -0.2. Black and
    // white is passed unscaled.
    const float level = mParms.level * mIntensity.load(std::memory_order_relaxed);
    EglProgramManager::beginDraw(mProgram);
    manager.resetAvailableTextures();
    bindSampler(manager, *mProgram, "colorSampler", *mTableImage);
    mProgram->setUniformf("u_level", level);
    mProgram->setUniformf("u_bw", mParms.bw);
    mProgram->setUniformf("u_saturate", level * mParms.saturate);
    mProgram->setUniformf("u_fade", level * mParms.fade);
    mVignette.apply(*mProgram, manager);
    EglProgramManager::endDraw(mProgram, manager);
    return kOk;
}

// Clearing the members makes a second call do nothing and keeps the destructor from releasing the
// objects again. mColourTable stays, so loadPartialShader can build everything anew.
int ModernEffects::releaseGL(EglProgramManager& manager) {
    if (mProgram != nullptr) manager.releaseEglProgram(mProgram);
    if (mTableImage != nullptr) manager.releaseEglImage(mTableImage);
    mProgram = nullptr;
    mTableImage = nullptr;
    return kOk;
}

int ModernEffects::setOption(const char* key, const char* value) {
    // The null test must come first, because a std::string cannot be made from a null pointer.
    if (key == nullptr || std::string(key) != "parameter") return 0;
    readStrengthOptions(value, mIntensity, mVignette);
    return 1;
}
