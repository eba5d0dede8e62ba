// The sequences that nearly every program owner repeats: building a program from the pass-through
// vertex shader and a fragment shader with its names registered, and binding an image to a free
// texture unit for one sampler. Thread: the GL thread.
#pragma once
#include <initializer_list>

#include <utils/StrongPointer.h>

#include "egl/EglImage.h"
#include "egl/EglProgram.h"
#include "egl/EglProgramManager.h"

/// One name to register after linking: kind is EglProgram::INDEXER_ATTRIBUTE or INDEXER_UNIFORM,
/// glType the GLSL type (e.g. GL_FLOAT_VEC2, GL_SAMPLER_2D).
struct ProgramName {
    const char* name;
    int kind;
    int glType;
};

/// Builds *out from the default vertex shader and fragmentSource, links it, binds it and registers
/// names. 0; -5 when the program cannot be made; -1 when the shader does not compile; the link result
/// otherwise. On failure the half-made program is released and *out is null.
int buildProgram(const char* fragmentSource, std::initializer_list<ProgramName> names, android::sp<EglProgram>* out);
/// The same with a vertex shader of the caller's (the pass-through one when vertexSource is null).
int buildProgram(const char* vertexSource, const char* fragmentSource, std::initializer_list<ProgramName> names,
                 android::sp<EglProgram>* out);

/// Binds image on the manager's next free texture unit and sets the sampler uniform name of program
/// to it; the active unit is 0 again afterwards. Call while drawing; the unit is handed out again next
/// frame. The unit (2 and up), or -5 when no unit is left, -7 when the image is not initialized.
int bindSampler(EglProgramManager& manager, EglProgram& program, const char* name, EglImage& image);
