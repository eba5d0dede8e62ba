// The smart-filter record: the caller's scene analysis, 52 bytes of 13 little-endian 4-byte fields,
// sent as the byte option "smartfilter"; and the uniform values the smart-filter shader takes from it.
// Thread: the functions on any thread; SmartFilterState may be shared between threads.
#pragma once
#include <cstddef>
#include <cstdint>
#include <mutex>

#include "egl/ProgramBuilder.h"

class EglProgram;

/// The decoded record, in the order of its fields.
struct SmartFilterRecord {
    static constexpr int kBytes = 52;
    float saturation;           // 0 = none; / 200, negative = toward grey
    float contrast;             // 0 = none; / 200
    float highlight;            // 0 = none; / 200
    float shadow;               // 0 = none; / 200
    float faceExists;           // > 0 when a face was found; also the face result's weight
    int32_t faceHueMean;        // degrees
    float splitToningStrength;  // 0 = none
    int32_t lowlightRGB[3];     // shadow toning colour, 0..255
    int32_t highlightRGB[3];    // highlight toning colour, 0..255
};

/// The shader's uniform values; the defaults draw the input unchanged.
struct SmartFilterValues {
    float contrast = 1.0f;                    // "u_contrast"
    float saturate = 0.0f;                    // "u_saturate"
    float faceHue = 0.0f;                     // "u_face_hue", 0..1
    float existsFace = 0.0f;                  // "u_exists_face"
    float inputShadow = 0.0f;                 // "u_input_shadow"
    float outputShadow = 0.0f;                // "u_output_shadow"
    float inputLevel = 0.5f;                  // "u_input_level"
    float outputLevel = 0.5f;                 // "u_output_level"
    float splitToningStrength = 0.0f;         // "u_split_toning_strength"
    float lowlight[3] = {0.0f, 0.0f, 0.0f};   // "u_lowlight_rgb", 0..1
    float highlight[3] = {0.0f, 0.0f, 0.0f};  // "u_highlight_rgb", 0..1
};

namespace smart {
/// faceHueMean is divided by this to give the filter's face hue.
constexpr float kFilterHueDivisor = 360.0f;
/// The thumbnails divide by this instead.
constexpr float kThumbnailHueDivisor = 255.0f;

/// Decodes data into *out. False (out untouched) when data is null or size is below 52; bytes beyond
/// 52 are not read.
bool readRecord(const unsigned char* data, int size, SmartFilterRecord* out);
/// Logs the record at error priority in the engine's fixed format.
void logRecord(const SmartFilterRecord& record);
/// The uniform values of record, with the face hue faceHueMean / hueDivisor.
SmartFilterValues toValues(const SmartFilterRecord& record, float hueDivisor);
/// Sets the eleven uniforms of the bound smart-filter program.
void setUniforms(EglProgram& program, const SmartFilterValues& values);

/// The names the smart-filter shader needs registered, besides those of the vertex shader:
/// "texSampler" and the eleven uniforms.
extern const ProgramName kUniformNames[12];
/// The smart-filter fragment shader: external camera texture "texSampler", varying "v_texcoord".
const char* fragmentShader();
}  // namespace smart

/// The current values, written by option callers and read once per frame by a drawing thread.
/// Thread: any.
class SmartFilterState {
  public:
    void set(const SmartFilterValues& values) {
        std::lock_guard<std::mutex> lock(mLock);
        mValues = values;
    }
    SmartFilterValues get() const {
        std::lock_guard<std::mutex> lock(mLock);
        return mValues;
    }

  private:
    mutable std::mutex mLock;
    SmartFilterValues mValues;
};
