// A GL buffer object for one target (vertex or index data). No error checks, no log lines.
// Thread: the thread whose EGL context is current (no lock).
#pragma once
#include <GLES2/gl2.h>

#include <utils/RefBase.h>
#include <utils/StrongPointer.h>

class EglBuffer : public virtual android::RefBase {
  protected:
    // Declared first: the two destructors take the first slots of the table.
    virtual ~EglBuffer() {}

  public:
    /// A buffer for target (e.g. GL_ARRAY_BUFFER) without a GL object; no GL call.
    static android::sp<EglBuffer> create(GLenum target);

    /// Deletes the GL buffer when there is one; always 0. Owners off the GL thread hand the buffer
    /// to EglProgramManager::releaseEglBuffer instead.
    virtual int release() = 0;
    /// Generates the GL buffer; always 0.
    virtual int initialize() = 0;
    /// Binds the buffer to its target; nothing before initialize().
    virtual void bindBuffer() = 0;
    virtual void unbindBuffer() = 0;
    /// Binds the buffer and uploads size bytes; nothing before initialize(). The buffer stays bound.
    virtual void setData(const void* data, int size, GLenum usage) = 0;
};
