/*
 * Builds a ready program from shader sources, and ties an image to a sampler through a free
 * texture unit. A build that fails at any step releases the half-made program and leaves the
 * caller's pointer null, so a non-null result is complete.
 */
#include "egl/ProgramBuilder.h"

#include <GLES2/gl2.h>

#include "platform/Status.h"

int buildProgram(const char* fragmentSource, std::initializer_list<ProgramName> names, android::sp<EglProgram>* out) {
    return buildProgram(nullptr, fragmentSource, names, out);
}

int buildProgram(const char* vertexSource, const char* fragmentSource, std::initializer_list<ProgramName> names,
                 android::sp<EglProgram>* out) {
    *out = nullptr;
    android::sp<EglProgram> program = EglProgram::create(0);
    // True when the caller brought no vertex shader; the block that loads one is then skipped.
    int result = program->initialize(vertexSource == nullptr);
    if (result != kOk) {
        program->release();
        // Hides the code initialize gave, while a failed bind of a shader below passes its own
        // code on.
        return kErrorNoResources;
    }
    if (vertexSource != nullptr) {
        const GLuint vertex = program->loadShader(GL_VERTEX_SHADER, vertexSource);
        if (vertex == 0) {
            program->release();
            return kErrorGL;
        }
        result = program->bindVertexShader(vertex, false);
        if (result != kOk) {
            program->release();
            return result;
        }
    }
    const GLuint shader = program->loadShader(GL_FRAGMENT_SHADER, fragmentSource);
    if (shader == 0) {
        program->release();
        return kErrorGL;
    }
    result = program->bindFragmentShader(shader, true);
    if (result != kOk) {
        program->release();
        return result;
    }
    program->bindProgram();
    for (const ProgramName& entry : names) program->addNameIndexer(entry.name, entry.kind, entry.glType);
    *out = program;
    return kOk;
}

int bindSampler(EglProgramManager& manager, EglProgram& program, const char* name, EglImage& image) {
    const int unit = manager.getNextAvailableTexture();
    if (unit < 0) return unit;
    // For unit 2 the image lands on GL_TEXTURE2, then unit 0 is made active again so that later
    // binds do not replace it.
    glActiveTexture(GL_TEXTURE0 + unit);
    const int bound = image.bindTexture();
    glActiveTexture(GL_TEXTURE0);
    // Set even when nothing was bound: a sampler left on unit 0 would meet the external camera texture.
    program.setUniformi(name, unit);
    return bound != kOk ? bound : unit;
}
