// Wraps one GL program: its shaders, linking, and uniforms and attributes set by name. The order
// is initialize(), then bind the shaders and link, then addNameIndexer() for the names in use,
// since GL gives locations only for a linked program. The setters look names up in mIndexer and
// quietly skip those that are missing or of the other kind. Uniform setters act on the program in
// use, so call bindProgram() before them.
#define LOG_TAG "VEXIMAGING"
#include "egl/impl/EglProgramImpl.h"

#include <log/log.h>

#include "egl/impl/EglCheck.h"
#include "egl/impl/default.vert.h"
#include "platform/Status.h"

namespace {

constexpr int kInfoLogSize = 1024;
constexpr int kMaxAttachedShaders = 16;
constexpr GLuint kShaderGlError = static_cast<GLuint>(-1);

// The vector and matrix uniform setters by component count (matrices: by dimension), from kFirst on.
template <typename T>
using VectorSetter = void(GL_APIENTRY*)(GLint, GLsizei, const T*);
using MatrixSetter = void(GL_APIENTRY*)(GLint, GLsizei, GLboolean, const GLfloat*);

constexpr int kFirstComponents = 1;
constexpr VectorSetter<GLint> kIntVectorSetters[] = {glUniform1iv, glUniform2iv, glUniform3iv, glUniform4iv};
constexpr VectorSetter<GLfloat> kFloatVectorSetters[] = {glUniform1fv, glUniform2fv, glUniform3fv, glUniform4fv};
constexpr int kFirstDimension = 2;
constexpr MatrixSetter kMatrixSetters[] = {glUniformMatrix2fv, glUniformMatrix3fv, glUniformMatrix4fv};

// The row for n of a table whose first row serves first; null when n has none.
template <typename Setter, size_t N>
Setter setterFor(const Setter (&table)[N], int first, int n) {
    // The lower bound is tested before subtracting. For matrices, dimension 3 gives row 3 - 2 = 1,
    // glUniformMatrix3fv; dimension 5 gives 3, past the last row, and so null.
    return n >= first && n - first < static_cast<int>(N) ? table[n - first] : nullptr;
}

}  // namespace

android::sp<EglProgram> EglProgram::create(int id) {
    return new EglProgramImpl(id);
}

int EglProgramImpl::initialize(bool withDefaultVertexShader) {
    // Initialized again: the first program goes, rather than being lost.
    release();
    if (!GL_CHECKED_INTO(mProgramId, glCreateProgram())) return kErrorGL;
    if (mProgramId == 0) {
        ALOGE("Could not create a new program");
        return kErrorNoResources;
    }
    if (!withDefaultVertexShader) return kOk;
    const GLuint shader = loadShader(GL_VERTEX_SHADER, kDefaultVert);
    if (shader == 0) {
        ALOGE("Failed to load vertex shader.");
        return kErrorNoResources;
    }
    // Not linked yet, because the fragment shader is still to come.
    return bindVertexShader(shader, false);
}

void EglProgramImpl::release() {
    if (mProgramId != 0) {
        GLuint shaders[kMaxAttachedShaders] = {};
        GLsizei count = 0;
        glGetAttachedShaders(mProgramId, kMaxAttachedShaders, &count, shaders);
        // The shaders were marked for deletion when they were bound, so detaching lets GL free
        // them.
        for (GLsizei i = 0; i < count; ++i) glDetachShader(mProgramId, shaders[i]);
        GL_CHECKED(glDeleteProgram(mProgramId));
        mProgramId = 0;
    }
    // The shaders were freed with the program, and GL may hand their names to the next shader made:
    // detaching a kept name later would take that shader out of a program it belongs to.
    mVertexId = 0;
    mFragmentId = 0;
    // Cached locations belong to the old program and would point at the wrong variables in a new
    // one.
    mIndexer.clear();
}

GLuint EglProgramImpl::loadShader(GLenum shaderType, const char* source) const {
    GLuint shaderId = 0;
    if (!GL_CHECKED_INTO(shaderId, glCreateShader(shaderType))) return kShaderGlError;
    if (shaderId == 0) {
        ALOGE("Failed to create a shader of type 0x%x (%s)", shaderType,
              shaderType == GL_FRAGMENT_SHADER ? "GL_FRAGMENT_SHADER" : "GL_VERTEX_SHADER");
        return 0;
    }
    if (!GL_CHECKED(glShaderSource(shaderId, 1, &source, NULL))) return kShaderGlError;
    if (!GL_CHECKED(glCompileShader(shaderId))) return kShaderGlError;
    GLint compiled = 0;
    // glCompileShader reports a bad source through this status, not as a GL error, so both have to
    // be checked.
    glGetShaderiv(shaderId, GL_COMPILE_STATUS, &compiled);
    if (compiled != 0) return shaderId;

    ALOGE("Failed to compile shader: %s", source);
    char info[kInfoLogSize] = {};
    glGetShaderInfoLog(shaderId, kInfoLogSize - 1, nullptr, info);
    ALOGE("Failed Info: %s\n", info);
    // A shader that failed to compile is deleted here, so the caller has nothing to free when it
    // gets 0.
    GL_CHECKED(glDeleteShader(shaderId));
    return 0;
}

int EglProgramImpl::bindProgram() {
    if (mProgramId == 0) {
        ALOGE("Error: glUseProgram at %s:%i", EGL_SOURCE_FILE, __LINE__);
        return kErrorGL;
    }
    glUseProgram(mProgramId);
    return kOk;
}

void EglProgramImpl::unbindProgram() {
    glUseProgram(0);
}

int EglProgramImpl::bindVertexShader(GLuint shader, bool link) {
    // GL uses 0 for no object, so neither id can be attached.
    if (shader == 0 || mProgramId == 0) return kErrorGL;
    mVertexId = shader;
    if (!GL_CHECKED(glAttachShader(mProgramId, mVertexId))) return kErrorGL;
    // Deleting an attached shader only marks it. GL keeps it until it is detached or the program
    // goes, so the caller hands over the shader and must not delete it again.
    GL_CHECKED(glDeleteShader(mVertexId));
    return link ? compileShader() : kOk;
}

int EglProgramImpl::bindFragmentShader(GLuint shader, bool link) {
    if (shader == 0 || mProgramId == 0) return kErrorGL;
    mFragmentId = shader;
    if (!GL_CHECKED(glAttachShader(mProgramId, mFragmentId))) return kErrorGL;
    GL_CHECKED(glDeleteShader(mFragmentId));
    // Linking needs both shaders attached, so pass true with whichever is bound last.
    return link ? compileShader() : kOk;
}

int EglProgramImpl::compileShader() {
    if (!GL_CHECKED(glLinkProgram(mProgramId))) return kErrorGL;
    GLint linkStatus = 0;
    GL_CHECKED(glGetProgramiv(mProgramId, GL_LINK_STATUS, &linkStatus));
    // A failed link raises no GL error either; the status tells. Linking may move locations, so
    // names are to be indexed after it.
    if (linkStatus == GL_TRUE) return kOk;
    ALOGE("GL Error: Program failed to link.");
    return kErrorGL;
}

void EglProgramImpl::unBindVertexShader() {
    if (mVertexId != 0) {
        // Detaching also frees the shader, since bindVertexShader() marked it. Binding another one
        // takes a newly loaded shader.
        GL_CHECKED(glDetachShader(mProgramId, mVertexId));
        mVertexId = 0;
    }
    // The names go as well, because the next link may place them elsewhere. Add them again after
    // it.
    mIndexer.clear();
}

void EglProgramImpl::unBindFragmentShader() {
    if (mFragmentId != 0) {
        GL_CHECKED(glDetachShader(mProgramId, mFragmentId));
        mFragmentId = 0;
    }
    mIndexer.clear();
}

bool EglProgramImpl::addNameIndexer(const char* name, int kind, int glType) {
    if (mProgramId == 0 || name == nullptr) return false;
    // Adding a name again reuses its entry and looks the location up afresh. A name has one entry,
    // so the kind given last counts.
    std::unique_ptr<NameIndexerObj>& entry = mIndexer[name];
    if (entry == nullptr) entry = std::make_unique<NameIndexerObj>();
    entry->kind = kind;
    entry->glType = glType;
    if (kind == INDEXER_ATTRIBUTE) {
        // GL answers -1 for a name the linked program does not use. The entry is still kept and
        // the method returns true; the setters then skip it.
        entry->location = glGetAttribLocation(mProgramId, name);
    } else if (kind == INDEXER_UNIFORM) {
        entry->location = glGetUniformLocation(mProgramId, name);
    } else {
        entry->location = 0;
    }
    return true;
}

GLint EglProgramImpl::location(const char* name, int kind) const {
    if (name == nullptr) return -1;
    const auto found = mIndexer.find(name);
    // The kind must match, so an attribute's location is never passed to a uniform call.
    if (found == mIndexer.end() || found->second->kind != kind) return -1;
    return found->second->location;
}

void EglProgramImpl::setUniformi(const char* name, int value) {
    const GLint at = location(name, INDEXER_UNIFORM);
    if (at != -1) glUniform1i(at, value);
}

void EglProgramImpl::setUniformiv(const char* name, int components, int count, const int* values) {
    const GLint at = location(name, INDEXER_UNIFORM);
    const VectorSetter<GLint> set = setterFor(kIntVectorSetters, kFirstComponents, components);
    // count is the number of array elements, not of values: 3 components with a count of 2 read 6
    // ints. An unsupported component count sets nothing.
    if (at != -1 && set) set(at, count, values);
}

void EglProgramImpl::setUniformf(const char* name, float value) {
    const GLint at = location(name, INDEXER_UNIFORM);
    if (at != -1) glUniform1f(at, value);
}

void EglProgramImpl::setUniformfv(const char* name, int components, int count, const float* values) {
    const GLint at = location(name, INDEXER_UNIFORM);
    const VectorSetter<GLfloat> set = setterFor(kFloatVectorSetters, kFirstComponents, components);
    if (at != -1 && set) set(at, count, values);
}

void EglProgramImpl::setUniformMatrixfv(const char* name, int dimension, int count, const float* values) {
    const GLint at = location(name, INDEXER_UNIFORM);
    const MatrixSetter set = setterFor(kMatrixSetters, kFirstDimension, dimension);
    // GL_FALSE means the values are in column order, the only layout OpenGL ES 2.0 accepts here.
    if (at != -1 && set) set(at, count, GL_FALSE, values);
}

void EglProgramImpl::bindVertexAttrib(const char* name, int size, GLenum type, GLboolean normalized, int stride,
                                      const void* data) {
    const GLint at = location(name, INDEXER_ATTRIBUTE);
    if (at == -1) return;
    // GL stores the pointer and reads through it when drawing, so client memory must stay valid
    // until then. With a buffer bound to GL_ARRAY_BUFFER, data is an offset into it.
    glVertexAttribPointer(at, size, type, normalized, stride, data);
    glEnableVertexAttribArray(at);
}

void EglProgramImpl::bindVertexAttrib(const char* name, int size, int stride, const void* data) {
    bindVertexAttrib(name, size, GL_FLOAT, GL_FALSE, stride, data);
}

void EglProgramImpl::bindVertexAttrib(const char* name, int size, const void* data) {
    // A stride of 0 tells GL that the vertices are tightly packed.
    bindVertexAttrib(name, size, GL_FLOAT, GL_FALSE, 0, data);
}

void EglProgramImpl::bindTexcoordAttrib(const char* name, const void* data, int) {
    // Two floats per vertex: four vertices read 8 floats from data.
    bindVertexAttrib(name, 2, GL_FLOAT, GL_FALSE, 0, data);
}

void EglProgramImpl::unBindVertexAttrib(const char* name) {
    const GLint at = location(name, INDEXER_ATTRIBUTE);
    // Turns the array off, so that a later draw does not read through the old pointer.
    if (at != -1) glDisableVertexAttribArray(at);
}
