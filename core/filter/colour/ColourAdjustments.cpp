// Builds a family of colour adjustments from one table and one shader text. A row's stage bits
// decide which switches are on in the shader, which uniforms are registered at load and which are
// set on each frame, so these three must stay in step. Each object draws with a program of its own
// instead of the manager's primary one. setOption swaps the parameters under mLock and onDrawFrame
// works from a copy, so a frame never mixes two sets.
#define LOG_TAG "VEXIMAGING"
#include "filter/colour/ColourAdjustments.h"

#include <cstring>
#include <map>
#include <string>

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>
#include <log/log.h>

#include "egl/EglProgram.h"
#include "egl/EglProgramManager.h"
#include "egl/ProgramBuilder.h"
#include "filter/colour/colour_adjust.frag.h"
#include "egl/CallerGlState.h"
#include "platform/Status.h"

namespace {

// The shader stages, in the order the shader applies them.
enum ColourStage : unsigned {
    // One bit per stage, so a set of stages fits in one unsigned, which also serves as the key of
    // the shader texts.
    kStageTint = 1u << 0,
    kStageSaturate = 1u << 1,
    kStageTemperature = 1u << 2,
    kStageContrast = 1u << 3,
    kStageLevel = 1u << 4,
    kStageBrightness = 1u << 5,
};

// Bits 0 to 4, value 31.
constexpr unsigned kAllButBrightness = kStageTint | kStageSaturate | kStageTemperature | kStageContrast | kStageLevel;

// The switch of each stage in colour_adjust.frag.
struct StageSwitch {
    unsigned stage;
    const char* macro;
};
// Every stage needs an entry: shaderText defines only the macros listed here.
constexpr StageSwitch kStageSwitches[] = {
    {kStageTint, "USE_TINT"},         {kStageSaturate, "USE_SATURATE"}, {kStageTemperature, "USE_TEMPERATURE"},
    {kStageContrast, "USE_CONTRAST"}, {kStageLevel, "USE_LEVEL"},       {kStageBrightness, "USE_BRIGHTNESS"},
};

// The uniforms each stage reads, registered after linking.
struct StageUniform {
    unsigned stage;
    const char* name;
    int glType;
};
// A stage may own several uniforms: temperature has two, level four. Each name must also be set
// under the same stage in onDrawFrame, or it keeps the value GL gives it at linking.
constexpr StageUniform kStageUniforms[] = {
    {kStageTint, "u_tint_color", GL_FLOAT_VEC3},    {kStageSaturate, "u_saturate", GL_FLOAT},
    {kStageTemperature, "u_temperature", GL_FLOAT}, {kStageTemperature, "u_temperature_positive", GL_FLOAT},
    {kStageContrast, "u_contrast", GL_FLOAT},       {kStageLevel, "u_input_shadow", GL_FLOAT},
    {kStageLevel, "u_output_shadow", GL_FLOAT},     {kStageLevel, "u_input_level", GL_FLOAT},
    {kStageLevel, "u_output_level", GL_FLOAT},      {kStageBrightness, "u_brightness", GL_FLOAT},
};

ColourParameters look(float temperature, float temperaturePositive, float contrast, float saturate,
                      std::array<float, 3> tint, ColourLevels levels) {
    // Brightness keeps its default, which has no effect on the picture because no row made with
    // look has the brightness stage.
    ColourParameters p;
    p.temperature = temperature;
    p.temperaturePositive = temperaturePositive;
    p.contrast = contrast;
    p.saturate = saturate;
    p.tint = tint;
    p.levels = levels;
    return p;
}

ColourLevels levels(float inputShadow, float outputShadow, float inputLevel, float outputLevel) {
    ColourLevels l;
    l.inputShadow = inputShadow;
    l.outputShadow = outputShadow;
    l.inputLevel = inputLevel;
    l.outputLevel = outputLevel;
    return l;
}

// Gives each class a plain function pointer that the table can hold. The new object belongs to the
// caller.
template <typename T>
VexFilter* make() {
    return new T();
}

}  // namespace

// One colour adjustment: its stages, the keys it reads and its values at construction.
struct ColourRow {
    int id;
    unsigned stages;
    // With kNone the look is fixed, and setOption passes every key on to VexFilter.
    ColourControl control;
    // Copied into each new object; later options change the copy, not the row.
    ColourParameters initial;
    VexFilter* (*make)();
};

namespace {

// Values of an unused stage are placeholders: Vivid has no tint stage and Serene no temperature
// stage, so their zeros there are never sent to the shader.
const ColourRow kColourRows[] = {
    {kFilterCustomColor, kAllButBrightness, ColourControl::kCustom, {}, make<CustomColor>},
    {kFilterBreezy, kAllButBrightness, ColourControl::kNone,
     look(0.1f, 0.025f, 1.05f, 0.2f, {0.015f, 0.0f, 0.015f}, levels(0.0f, 0.075f, 0.5f, 0.4875f)), make<Breezy>},
    {kFilterVivid, kStageSaturate | kStageTemperature | kStageContrast | kStageLevel, ColourControl::kNone,
     look(-0.15f, 0.0f, 1.1f, 0.25f, {0.0f, 0.0f, 0.0f}, levels(0.0f, 0.0f, 0.5f, 0.525f)), make<Vivid>},
    {kFilterNostalgic, kAllButBrightness, ColourControl::kNone,
     look(0.2f, 0.05f, 0.9f, -0.5f, {0.09f, 0.0f, 0.09f}, levels(0.0f, 0.0f, 0.5375f, 0.5f)), make<Nostalgic>},
    {kFilterSoft, kAllButBrightness, ColourControl::kNone,
     look(0.1f, 0.025f, 0.85f, -0.1f, {0.06f, 0.0f, 0.06f}, levels(0.0f, 0.0f, 0.5f, 0.55f)), make<Soft>},
    {kFilterSerene, kStageTint | kStageSaturate | kStageContrast | kStageLevel, ColourControl::kNone,
     look(0.0f, 0.0f, 1.15f, 0.15f, {0.0f, 0.045f, 0.0f}, levels(0.0f, 0.0125f, 0.5125f, 0.4875f)), make<Serene>},
    {kFilterBrightness, kStageBrightness, ColourControl::kBrightness, {}, make<Brightness>},
    {kFilterTemperature, kStageTemperature, ColourControl::kTemperature, {}, make<Temperature>},
    {kFilterContrast, kStageContrast, ColourControl::kContrast, {}, make<Contrast>},
    {kFilterSaturate, kStageSaturate, ColourControl::kSaturate, {}, make<Saturate>},
    {kFilterTintControl, kStageTint, ColourControl::kTint, {}, make<TintControl>},
    {kFilterHighlightShadow, kStageLevel, ColourControl::kHighlightShadow, {}, make<HighlightShadow>},
};

// Returns a pointer into the static table, which callers may keep, or null for an id without a
// row.
const ColourRow* findRow(int id) {
    for (const ColourRow& row : kColourRows) {
        if (row.id == id) return &row;
    }
    return nullptr;
}

// The shader text with the stage switches defined after its first line (the extension directive).
std::string shaderText(unsigned stages) {
    const std::string source = kColourAdjustFrag;
    // One past the newline, so the first line stays whole and the switches begin on a line of
    // their own.
    const size_t firstLineEnd = source.find('\n') + 1;
    std::string switches;
    for (const StageSwitch& s : kStageSwitches) {
        // Unused stages are defined as 0 rather than left out. For Contrast, USE_CONTRAST is 1 and
        // the other five are 0.
        switches += std::string("#define ") + s.macro + ((stages & s.stage) != 0 ? " 1\n" : " 0\n");
    }
    return source.substr(0, firstLineEnd) + switches + source.substr(firstLineEnd);
}

// One text per stage set, made once and kept for the life of the process.
const char* shaderFor(unsigned stages) {
    static const std::map<unsigned, std::string> texts = [] {
        std::map<unsigned, std::string> all;
        // Rows with equal stages share a text, as emplace ignores a key already present: the
        // twelve rows yield nine texts.
        for (const ColourRow& row : kColourRows) all.emplace(row.stages, shaderText(row.stages));
        return all;
    }();
    // The map is not changed once built, so the pointer stays valid and reading needs no lock. A
    // stage set that belongs to no row would make at() throw.
    return texts.at(stages).c_str();
}

}  // namespace

// The id must have a row, because the result of findRow is dereferenced at once. The object refers
// to its row and takes its own copy of the starting values.
ColourAdjustment::ColourAdjustment(int id) : mRow(*findRow(id)), mParameters(mRow.initial) {}

ColourAdjustment::~ColourAdjustment() {
    if (mProgram != nullptr) mProgram->release();
}

int ColourAdjustment::getFilterType() const {
    return mRow.id;
}

const char* ColourAdjustment::getFragmentShader() const {
    return shaderFor(mRow.stages);
}

ColourParameters ColourAdjustment::parameters() const {
    std::lock_guard<std::mutex> lock(mLock);
    return mParameters;
}

int ColourAdjustment::loadPartialShader(EglProgramManager& manager) {
    // This effect draws with mProgram in onDrawFrame, not with the manager's primary program.
    manager.setUsePrimaryProgram(false);
    // On a reload the former program is released before its pointer is reused for the new one.
    if (mProgram != nullptr) {
        mProgram->release();
        mProgram = nullptr;
    }
    const int result = buildProgram(getFragmentShader(),
                                    {{"a_position", EglProgram::INDEXER_ATTRIBUTE, GL_FLOAT_VEC4},
                                     {"a_texcoord", EglProgram::INDEXER_ATTRIBUTE, GL_FLOAT_VEC2},
                                     {"texSampler", EglProgram::INDEXER_UNIFORM, GL_SAMPLER_EXTERNAL_OES}},
                                    &mProgram);
    if (result != kOk) {
        ALOGE("ColourAdjustment %d: could not build the program: %d", mRow.id, result);
        return result;
    }
    for (const StageUniform& u : kStageUniforms) {
        // Only uniforms of stages switched on in this shader are registered; HighlightShadow, for
        // example, registers the four level uniforms and no others.
        if ((mRow.stages & u.stage) != 0) mProgram->addNameIndexer(u.name, EglProgram::INDEXER_UNIFORM, u.glType);
    }
    return kOk;
}

int ColourAdjustment::onDrawFrame(EglProgramManager& manager) {
    const CallerGlState caller;
    if (mProgram == nullptr) return kOk;
    // One copy, taken under the lock before the first uniform is set. A setOption arriving during
    // the draw shows from the next frame on.
    const ColourParameters p = parameters();
    // Comes before the uniforms because GL sets them in the program currently in use.
    EglProgramManager::beginDraw(mProgram);
    const unsigned stages = mRow.stages;
    if ((stages & kStageTemperature) != 0) {
        mProgram->setUniformf("u_temperature", p.temperature);
        mProgram->setUniformf("u_temperature_positive", p.temperaturePositive);
    }
    if ((stages & kStageContrast) != 0) mProgram->setUniformf("u_contrast", p.contrast);
    if ((stages & kStageSaturate) != 0) mProgram->setUniformf("u_saturate", p.saturate);
    // One vector of three floats.
    if ((stages & kStageTint) != 0) mProgram->setUniformfv("u_tint_color", 3, 1, p.tint.data());
    if ((stages & kStageLevel) != 0) {
        mProgram->setUniformf("u_input_shadow", p.levels.inputShadow);
        mProgram->setUniformf("u_output_shadow", p.levels.outputShadow);
        mProgram->setUniformf("u_input_level", p.levels.inputLevel);
        mProgram->setUniformf("u_output_level", p.levels.outputLevel);
    }
    if ((stages & kStageBrightness) != 0) mProgram->setUniformf("u_brightness", p.brightness);
    EglProgramManager::endDraw(mProgram, manager);
    return kOk;
}

int ColourAdjustment::releaseGL(EglProgramManager& manager) {
    if (mProgram != nullptr) manager.releaseEglProgram(mProgram);
    // The manager now has the program; clearing the pointer stops a second release in the
    // destructor and makes later draws return early.
    mProgram = nullptr;
    return kOk;
}

int ColourAdjustment::setOption(const char* key, const char* value) {
    // The control is tested first, then null, so strcmp never sees a null key.
    if (mRow.control == ColourControl::kNone || key == nullptr || std::strcmp(key, "parameter") != 0) {
        return VexFilter::setOption(key, value);
    }
    // Parsed before the lock is taken, so a drawing thread waits only for the assignment. The
    // whole set is replaced at once.
    const ColourParameters p = parametersFromOptions(mRow.control, value);
    std::lock_guard<std::mutex> lock(mLock);
    mParameters = p;
    return 1;
}

// The caller owns the result; an id without a row gives null, which has to be checked before use.
VexFilter* makeColourAdjustment(int id) {
    const ColourRow* row = findRow(id);
    return row != nullptr ? row->make() : nullptr;
}
