// Turns pending GL and EGL errors into log lines that name the code, the call and its place in the
// source. The GL macros drain old errors, run the call and then check it, so that an error is
// reported against the call that raised it.
#define LOG_TAG "VEXIMAGING"
#include "egl/impl/EglCheck.h"

#include <cstring>

#include <log/log.h>

namespace eglcheck {
namespace {

struct ErrorName {
    int code;
    const char* name;
};

// One table serves both interfaces because their codes do not overlap: EGL starts at 0x3000, and 0
// is GL's own success code.
constexpr ErrorName kErrorNames[] = {
    {0x3000, "EGL_SUCCESS"},
    {0x3001, "EGL_NOT_INITIALIZED"},
    {0x3002, "EGL_BAD_ACCESS"},
    {0x3003, "EGL_BAD_ALLOC"},
    {0x3004, "EGL_BAD_ATTRIBUTE"},
    {0x3005, "EGL_BAD_CONFIG"},
    {0x3006, "EGL_BAD_CONTEXT"},
    {0x3007, "EGL_BAD_CURRENT_SURFACE"},
    {0x3008, "EGL_BAD_DISPLAY"},
    {0x3009, "EGL_BAD_MATCH"},
    {0x300A, "EGL_BAD_NATIVE_PIXMAP"},
    {0x300B, "EGL_BAD_NATIVE_WINDOW"},
    {0x300C, "EGL_BAD_PARAMETER"},
    {0x300D, "EGL_BAD_SURFACE"},
    {0x300E, "EGL_CONTEXT_LOST"},
    {0x0000, "GL_NO_ERROR"},
    {0x0500, "GL_INVALID_ENUM"},
    {0x0501, "GL_INVALID_VALUE"},
    {0x0502, "GL_INVALID_OPERATION"},
    {0x0503, "GL_ERROR_UNKNOWN"},
    {0x0504, "GL_ERROR_UNKNOWN"},
    {0x0505, "GL_OUT_OF_MEMORY"},
    {0x0506, "GL_INVALID_FRAMEBUFFER_OPERATION"},
};

constexpr int kMaxDrainedErrors = 8;

}  // namespace

const char* sourceFile(const char* file) {
    // The result points into file, so it lives only as long as that string: "/a/core/egl/X.cpp"
    // gives "core/egl/X.cpp".
    const char* at = std::strstr(file, "core/");
    return at ? at : file;
}

const char* errorName(int code) {
    for (const ErrorName& entry : kErrorNames) {
        if (entry.code == code) return entry.name;
    }
    return "GL_ERROR_UNKNOWN";
}

void drainGl() {
    // The count is tested first, which limits the loop to 8 reads even if the error never clears.
    for (int i = 0; i < kMaxDrainedErrors && glGetError() != GL_NO_ERROR; ++i) {
    }
}

bool checkGl(const char* call, const char* file, int line) {
    const GLenum error = glGetError();
    if (error == GL_NO_ERROR) return true;
    ALOGE("GL Error: 0x%04x '%s' - %s at %s:%i", error, errorName(error), call, sourceFile(file), line);
    return false;
}

bool checkEgl(const char* call, const char* file, int line) {
    const EGLint error = eglGetError();
    if (error == EGL_SUCCESS) return true;
    ALOGE("EGL Error: 0x%04x '%s' - %s at %s:%i", error, errorName(error), call, sourceFile(file), line);
    return false;
}

bool checkEglResult(EGLBoolean result, const char* call, const char* file, int line) {
    // eglGetError() also resets the error to EGL_SUCCESS, so it is read once and kept for both the
    // test and the message.
    const EGLint error = eglGetError();
    if (result == EGL_TRUE && error == EGL_SUCCESS) return true;
    ALOGE("EGL Error: 0x%04x '%s' - %s at %s:%i", error, errorName(error), call, sourceFile(file), line);
    return result == EGL_TRUE;
}

}  // namespace eglcheck
