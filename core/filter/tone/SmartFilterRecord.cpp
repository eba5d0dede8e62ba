// Decodes the smart-filter record and turns it into shader uniforms. readRecord takes the bytes
// apart, toValues converts the fields to the shader's ranges, and setUniforms writes them to the
// program by name. The functions keep no state between calls, so callers hold the values
// themselves.
#define LOG_TAG "VEXIMAGING"
#include "filter/tone/SmartFilterRecord.h"

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>
#include <log/log.h>

#include "egl/EglProgram.h"
#include "filter/tone/smart_filter.frag.h"
#include "platform/math/ByteBuffer.h"

namespace {
// Record changes are given in these units.
constexpr float kChangeScale = 200.0f;
// Highlight and shadow changes move the levels by this share.
constexpr float kLevelShare = 0.25f;
// Negative contrast acts at this share.
constexpr float kLessContrastShare = 0.5f;
constexpr float kColourScale = 255.0f;

// A change of 50 gives 0.25 and one of -50 gives -0.25.
float change(float v) {
    return v == 0.0f ? 0.0f : v / kChangeScale;
}
float colour(int32_t v) {
    return v == 0 ? 0.0f : static_cast<float>(v) / kColourScale;
}
}  // namespace

namespace smart {

// The u_ names must stay the same as those in setUniforms, which looks them up by string.
const ProgramName kUniformNames[12] = {
    {"texSampler", EglProgram::INDEXER_UNIFORM, GL_SAMPLER_EXTERNAL_OES},
    {"u_contrast", EglProgram::INDEXER_UNIFORM, GL_FLOAT},
    {"u_saturate", EglProgram::INDEXER_UNIFORM, GL_FLOAT},
    {"u_face_hue", EglProgram::INDEXER_UNIFORM, GL_FLOAT},
    {"u_exists_face", EglProgram::INDEXER_UNIFORM, GL_FLOAT},
    {"u_input_shadow", EglProgram::INDEXER_UNIFORM, GL_FLOAT},
    {"u_output_shadow", EglProgram::INDEXER_UNIFORM, GL_FLOAT},
    {"u_input_level", EglProgram::INDEXER_UNIFORM, GL_FLOAT},
    {"u_output_level", EglProgram::INDEXER_UNIFORM, GL_FLOAT},
    {"u_split_toning_strength", EglProgram::INDEXER_UNIFORM, GL_FLOAT},
    {"u_lowlight_rgb", EglProgram::INDEXER_UNIFORM, GL_FLOAT_VEC3},
    {"u_highlight_rgb", EglProgram::INDEXER_UNIFORM, GL_FLOAT_VEC3},
};

// Decodes into a local record and copies it out at the end, so a refused call leaves *out as it
// was.
bool readRecord(const unsigned char* data, int size, SmartFilterRecord* out) {
    if (data == nullptr || size < SmartFilterRecord::kBytes || out == nullptr) return false;
    ByteBuffer reader(data, SmartFilterRecord::kBytes);
    SmartFilterRecord r{};
    // Each read moves on by 4 bytes, so the order of these statements is the record's layout: 7
    // single fields and 2 groups of 3 make 13 fields, or 52 bytes.
    r.saturation = reader.getFloat();
    r.contrast = reader.getFloat();
    r.highlight = reader.getFloat();
    r.shadow = reader.getFloat();
    r.faceExists = reader.getFloat();
    r.faceHueMean = reader.getInt();
    r.splitToningStrength = reader.getFloat();
    for (int32_t& c : r.lowlightRGB) c = reader.getInt();
    for (int32_t& c : r.highlightRGB) c = reader.getInt();
    *out = r;
    return true;
}

// The integer fields are cast because %f takes a double; passing an int there is undefined.
void logRecord(const SmartFilterRecord& r) {
    ALOGE(
        "contrast : %f, saturation : %f, faceHueMean : %f, faceExists : %f, highlight : %f, shadow : %f, "
        "splitToningStrength : %f, lowlightRGB[%.1f, %.1f, %.1f], highlightRGB[%.1f, %.1f, %.1f]",
        r.contrast, r.saturation, static_cast<double>(r.faceHueMean), r.faceExists, r.highlight, r.shadow,
        r.splitToningStrength, static_cast<double>(r.lowlightRGB[0]), static_cast<double>(r.lowlightRGB[1]),
        static_cast<double>(r.lowlightRGB[2]), static_cast<double>(r.highlightRGB[0]),
        static_cast<double>(r.highlightRGB[1]), static_cast<double>(r.highlightRGB[2]));
}

// A record of zeros gives the defaults of SmartFilterValues, which leave the picture unchanged.
SmartFilterValues toValues(const SmartFilterRecord& r, float hueDivisor) {
    SmartFilterValues v;
    const float contrastChange = change(r.contrast);
    // Contrast 40 gives 1.2, but -40 gives only 0.9 because the negative side is halved.
    v.contrast = contrastChange > 0.0f ? 1.0f + contrastChange : 1.0f + contrastChange * kLessContrastShare;
    v.saturate = change(r.saturation);
    v.faceHue = static_cast<float>(r.faceHueMean) / hueDivisor;
    v.existsFace = r.faceExists;
    // Highlight 80 gives h = 0.1 and shadow 40 gives s = 0.05.
    const float h = change(r.highlight) * kLevelShare;
    const float s = change(r.shadow) * kLevelShare;
    v.inputShadow = s > 0.0f ? s : 0.0f;
    v.outputShadow = s <= 0.0f ? -s : 0.0f;
    // The sign decides which side moves. With h = 0.1 and s = 0.05 the input level is 0.45 and the
    // output level 0.6; with both negated they are 0.6 and 0.45. The shadow pair follows the same
    // split, so at most one of its two values is nonzero.
    v.inputLevel = (h > 0.0f ? 0.5f : 0.5f - h) - (s > 0.0f ? s : 0.0f);
    v.outputLevel = (h > 0.0f ? 0.5f + h : 0.5f) + (s <= 0.0f ? s : 0.0f);
    v.splitToningStrength = r.splitToningStrength;
    for (int i = 0; i < 3; ++i) {
        v.lowlight[i] = colour(r.lowlightRGB[i]);
        v.highlight[i] = colour(r.highlightRGB[i]);
    }
    return v;
}

// The program must be bound already; SmartFilter calls this between beginDraw and endDraw.
void setUniforms(EglProgram& program, const SmartFilterValues& v) {
    program.setUniformf("u_contrast", v.contrast);
    program.setUniformf("u_saturate", v.saturate);
    program.setUniformf("u_face_hue", v.faceHue);
    program.setUniformf("u_exists_face", v.existsFace);
    program.setUniformf("u_input_shadow", v.inputShadow);
    program.setUniformf("u_output_shadow", v.outputShadow);
    program.setUniformf("u_input_level", v.inputLevel);
    program.setUniformf("u_output_level", v.outputLevel);
    program.setUniformf("u_split_toning_strength", v.splitToningStrength);
    // Each colour is one vector of three floats.
    program.setUniformfv("u_lowlight_rgb", 3, 1, v.lowlight);
    program.setUniformfv("u_highlight_rgb", 3, 1, v.highlight);
}

const char* fragmentShader() {
    return kSmartFilterFrag;
}

}  // namespace smart
