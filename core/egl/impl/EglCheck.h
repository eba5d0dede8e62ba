// Error checks of the GL object layer: every creating, compiling, linking, attaching, set-up binding
// or deleting call goes through one of these macros, which log
//   "GL Error: 0x%04x '%s' - %s at %s:%i" / "EGL Error: 0x%04x '%s' - %s at %s:%i"
// with the error code, its name, the call as written here, and the source file and line.
// Draw-time calls are never checked. GL thread only.
#pragma once
#include <EGL/egl.h>
#include <GLES2/gl2.h>

namespace eglcheck {

/// Name of a GL or EGL error code; "GL_ERROR_UNKNOWN" for codes outside the table.
const char* errorName(int code);

/// The source path from the engine's "core/" folder on, for messages that name their place.
const char* sourceFile(const char* file);

/// Discards GL errors left pending by earlier unchecked calls, so that they are not blamed on the
/// next checked call. Reads at most a few errors (a lost context could report one forever).
void drainGl();

/// True when glGetError() reports no error; otherwise logs the GL form and returns false.
bool checkGl(const char* call, const char* file, int line);

/// True when eglGetError() is EGL_SUCCESS; otherwise logs the EGL form and returns false.
bool checkEgl(const char* call, const char* file, int line);

/// For EGLBoolean calls: true only when the call returned EGL_TRUE and no EGL error is pending. Logs
/// when either fails ("EGL_SUCCESS" as the name when only the result was false).
bool checkEglResult(EGLBoolean result, const char* call, const char* file, int line);

}  // namespace eglcheck

/// The current source file as messages show it.
#define EGL_SOURCE_FILE ::eglcheck::sourceFile(__FILE__)

/// Runs a GL call (an expression or statement) and checks it; evaluates to true when it succeeded.
#define GL_CHECKED(call) (::eglcheck::drainGl(), (call), ::eglcheck::checkGl(#call, __FILE__, __LINE__))

/// Stores the value of a GL call in lhs and checks it; evaluates to true when it succeeded.
#define GL_CHECKED_INTO(lhs, call) \
    (::eglcheck::drainGl(), (lhs) = (call), ::eglcheck::checkGl(#call, __FILE__, __LINE__))

/// Stores the value of an EGL call in lhs and checks the EGL error; true when it succeeded.
#define EGL_CHECKED_INTO(lhs, call) ((lhs) = (call), ::eglcheck::checkEgl(#call, __FILE__, __LINE__))

/// Runs an EGLBoolean EGL call; true when it returned EGL_TRUE without an EGL error.
#define EGL_CHECKED_BOOL(call) ::eglcheck::checkEglResult((call), #call, __FILE__, __LINE__)
