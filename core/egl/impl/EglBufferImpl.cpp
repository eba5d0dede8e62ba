#include "egl/EglBuffer.h"

#include "platform/Status.h"

namespace {

/// The EglBuffer of the engine. Thread: the GL thread.
class EglBufferImpl : public EglBuffer {
  public:
    explicit EglBufferImpl(GLenum target) : mTarget(target) {}

    int release() override {
        if (mBuffer != 0) {
            glDeleteBuffers(1, &mBuffer);
            mBuffer = 0;
        }
        return kOk;
    }
    int initialize() override {
        release();  // initialized again: the first buffer goes, rather than being lost
        glGenBuffers(1, &mBuffer);
        return kOk;
    }
    void bindBuffer() override {
        if (mBuffer != 0) glBindBuffer(mTarget, mBuffer);
    }
    void unbindBuffer() override { glBindBuffer(mTarget, 0); }
    void setData(const void* data, int size, GLenum usage) override {
        if (mBuffer == 0) return;
        glBindBuffer(mTarget, mBuffer);
        glBufferData(mTarget, size, data, usage);
    }

  private:
    GLenum mTarget;
    GLuint mBuffer = 0;
};

}  // namespace

android::sp<EglBuffer> EglBuffer::create(GLenum target) {
    return new EglBufferImpl(target);
}
