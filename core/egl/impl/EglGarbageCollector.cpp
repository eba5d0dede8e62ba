/*
 * Collects GL objects that are no longer wanted until release() frees them together. The put
 * methods make no GL call and share one lock, so they can run on a thread without a context, while
 * release() needs the context current.
 */
#include "egl/EglGarbageCollector.h"

#include <vector>

void EglGarbageCollector::putTexture(GLuint texture) {
    if (texture == 0) return;
    std::lock_guard<std::mutex> lock(mLock);
    mTextures.insert(texture);
}

void EglGarbageCollector::putEglImage(const android::sp<EglImage>& image) {
    if (image == nullptr) return;
    std::lock_guard<std::mutex> lock(mLock);
    mImages.insert(image);
}

void EglGarbageCollector::putEglProgram(const android::sp<EglProgram>& program) {
    if (program == nullptr) return;
    std::lock_guard<std::mutex> lock(mLock);
    mPrograms.insert(program);
}

void EglGarbageCollector::putEglBuffer(const android::sp<EglBuffer>& buffer) {
    if (buffer == nullptr) return;
    std::lock_guard<std::mutex> lock(mLock);
    mBuffers.insert(buffer);
}

void EglGarbageCollector::release() {
    {
        // The inner block ends the lock before the delete methods take it again; std::mutex is not
        // recursive, so holding it across them would deadlock.
        std::lock_guard<std::mutex> lock(mLock);
        if (!mTextures.empty()) {
            const std::vector<GLuint> names(mTextures.begin(), mTextures.end());
            glDeleteTextures(static_cast<GLsizei>(names.size()), names.data());
            mTextures.clear();
        }
    }
    deleteEglImages();
    deleteEglPrograms();
    deleteEglBuffers();
}

void EglGarbageCollector::deleteEglImages() {
    std::lock_guard<std::mutex> lock(mLock);
    // Runs under the lock, so an image's release() must not put anything back into this collector.
    for (const android::sp<EglImage>& image : mImages) image->release();
    mImages.clear();
}

void EglGarbageCollector::deleteEglPrograms() {
    std::lock_guard<std::mutex> lock(mLock);
    for (const android::sp<EglProgram>& program : mPrograms) program->release();
    mPrograms.clear();
}

void EglGarbageCollector::deleteEglBuffers() {
    std::lock_guard<std::mutex> lock(mLock);
    for (const android::sp<EglBuffer>& buffer : mBuffers) buffer->release();
    mBuffers.clear();
}

// Frees whatever is still queued, so with objects waiting the collector has to be destroyed where
// the GL context is current.
EglGarbageCollector::~EglGarbageCollector() {
    release();
}
