// Queue between the threads that drop GL objects and the GL thread that may free them: any thread puts
// texture names, images, programs and buffers in; release() on the GL thread frees everything queued.
// Thread: put* on any thread; release() and destruction on the GL thread.
#pragma once
#include <mutex>
#include <set>

#include <GLES2/gl2.h>

#include <utils/RefBase.h>
#include <utils/StrongPointer.h>

#include "egl/EglBuffer.h"
#include "egl/EglImage.h"
#include "egl/EglProgram.h"

class EglGarbageCollector : public virtual android::RefBase {
  public:
    EglGarbageCollector() = default;

    /// Queues a texture name; 0 is ignored, a name already queued is kept once.
    void putTexture(GLuint texture);
    /// Queues an image (held strongly until freed); null is ignored, duplicates are kept once.
    void putEglImage(const android::sp<EglImage>& image);
    /// Queues a program (held strongly until freed); null is ignored, duplicates are kept once.
    void putEglProgram(const android::sp<EglProgram>& program);
    /// Queues a GL buffer (held strongly until freed); null is ignored, duplicates are kept once.
    void putEglBuffer(const android::sp<EglBuffer>& buffer);
    /// Frees everything queued: textures, then images, then programs, then buffers. GL thread only;
    /// makes no GL call when nothing is queued.
    void release();

  protected:
    /// Frees what is still queued; runs where the owning manager is destroyed, on the GL thread.
    ~EglGarbageCollector() override;

  private:
    void deleteEglImages();
    void deleteEglPrograms();
    void deleteEglBuffers();

    std::set<GLuint> mTextures;
    std::set<android::sp<EglImage>> mImages;
    std::set<android::sp<EglProgram>> mPrograms;
    std::set<android::sp<EglBuffer>> mBuffers;
    std::mutex mLock;
};
