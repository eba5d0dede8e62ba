/*
 * Keeps graphic-buffer images for reuse, so that a matching request skips building one. take()
 * moves an entry from mKept to mLent or creates an image, give() moves it back, and trim() and
 * clear() empty the lists. The byte cap counts both lists, but only kept images can be evicted to
 * meet it. The lock guards the lists; images are released after it is dropped, on the calling
 * thread, which for the EglImageImpl images made here must be the GL thread.
 */
#include "egl/EglImagePool.h"

#include <algorithm>

#include <GLES2/gl2.h>
#include <utils/SystemClock.h>

#include "PxImage.h"
#include "platform/Status.h"

namespace {

// One pointer per thread: a pool made current on one thread is not seen by the others.
thread_local EglImagePool* tCurrent = nullptr;

constexpr size_t kTextureBytesPerPixel = 4;  // the host keeps every graphic buffer's texture as RGBA

bool poolable(EglImage::IMAGE_TYPE type) {
    return type == EglImage::IMAGE_TYPE_EGLIMAGE_INPUT || type == EglImage::IMAGE_TYPE_EGLIMAGE_OUTPUT ||
           type == EglImage::IMAGE_TYPE_EGLIMAGE_OUTPUT_DEPTH;
}

void releaseAll(std::vector<android::sp<EglImage>>& images) {
    for (android::sp<EglImage>& image : images) image->release();
    images.clear();
}

}  // namespace

EglImagePool::EglImagePool(size_t capBytes) : mCapBytes(capBytes) {}

EglImagePool::~EglImagePool() = default;

size_t EglImagePool::bytesOf(const Kind& kind) {
    // Counts the memory twice over, once as the RGBA texture and once as the buffer in its own
    // format. A 100x50 image costs 20000 bytes plus its buffer size; a negative buffer size counts
    // as 0.
    const int32_t buffer = PxImage_requiredSize(kind.width, kind.height, static_cast<uint32_t>(kind.fourcc));
    const size_t pixels = static_cast<size_t>(kind.width) * static_cast<size_t>(kind.height);
    return pixels * kTextureBytesPerPixel + static_cast<size_t>(std::max<int32_t>(buffer, 0));
}

size_t EglImagePool::heldBytesLocked() const {
    size_t bytes = 0;
    for (const Entry& e : mKept) bytes += bytesOf(e.kind);
    for (const Entry& e : mLent) bytes += bytesOf(e.kind);
    return bytes;
}

void EglImagePool::makeRoomLocked(size_t needed, std::vector<android::sp<EglImage>>* released) {
    // With a cap of 100, kept images of 40 (oldest) and 30, 20 lent and 30 needed, 90 + 30 exceeds
    // the cap. Dropping the 40 leaves 50 + 30 = 80 and the loop ends. Once nothing is kept it
    // stops too, even above the cap.
    while (!mKept.empty() && heldBytesLocked() + needed > mCapBytes) {
        auto oldest = std::min_element(mKept.begin(), mKept.end(),
                                       [](const Entry& a, const Entry& b) { return a.lastUseMs < b.lastUseMs; });
        // Only collected here, for the caller to release once the lock is gone.
        released->push_back(oldest->image);
        mKept.erase(oldest);
    }
}

android::sp<EglImage> EglImagePool::take(void* display, EglImage::IMAGE_TYPE type, int width, int height, int fourcc,
                                         int* status) {
    if (status != nullptr) *status = kOk;
    const Kind kind = {display, type, width, height, fourcc};
    std::vector<android::sp<EglImage>> released;
    if (poolable(type)) {
        std::lock_guard<std::mutex> lock(mLock);
        auto kept = std::find_if(mKept.begin(), mKept.end(), [&](const Entry& e) { return e.kind == kind; });
        if (kept != mKept.end()) {
            // Copied before the erase, which invalidates the iterator.
            Entry entry = *kept;
            mKept.erase(kept);
            entry.lastUseMs = android::uptimeMillis();
            mLent.push_back(entry);
            return entry.image;
        }
        makeRoomLocked(bytesOf(kind), &released);
    }
    // Runs before the new image is created, so the evicted memory is given up first.
    releaseAll(released);
    // Filter and wrap modes are the same for every image made here, which is why Kind need not
    // hold them.
    android::sp<EglImage> image = EglImage::create(display, type, width, height, fourcc, GL_CLAMP_TO_EDGE,
                                                   GL_CLAMP_TO_EDGE, GL_LINEAR, GL_LINEAR);
    const int made = image->initialize();
    if (made != kOk) {
        // A failed initialize() may leave GL objects behind, and the destructor would not free
        // them.
        image->release();
        if (status != nullptr) *status = made;
        return nullptr;
    }
    if (poolable(type)) {
        std::lock_guard<std::mutex> lock(mLock);
        mLent.push_back({image, kind, android::uptimeMillis()});
    }
    return image;
}

void EglImagePool::give(const android::sp<EglImage>& image) {
    if (image == nullptr) return;
    {
        std::lock_guard<std::mutex> lock(mLock);
        // Matched by identity. An image that is not on the lent list, such as a type the pool does
        // not keep or one already dropped by clear(), is released below instead of kept.
        auto lent = std::find_if(mLent.begin(), mLent.end(), [&](const Entry& e) { return e.image == image; });
        if (lent != mLent.end()) {
            Entry entry = *lent;
            mLent.erase(lent);
            entry.lastUseMs = android::uptimeMillis();
            mKept.push_back(entry);
            return;
        }
    }
    image->release();
}

void EglImagePool::discard(const android::sp<EglImage>& image) {
    if (image == nullptr) return;
    {
        std::lock_guard<std::mutex> lock(mLock);
        // Taken off the list first, so the released image can never be lent again.
        mLent.erase(std::remove_if(mLent.begin(), mLent.end(), [&](const Entry& e) { return e.image == image; }),
                    mLent.end());
    }
    image->release();
}

bool EglImagePool::trim() {
    std::vector<android::sp<EglImage>> released;
    bool holds = false;
    {
        std::lock_guard<std::mutex> lock(mLock);
        const int64_t now = android::uptimeMillis();
        for (auto it = mKept.begin(); it != mKept.end();) {
            // Idle time runs from the last take or give, as both stamp the entry.
            if (now - it->lastUseMs >= kIdleMs) {
                released.push_back(it->image);
                it = mKept.erase(it);
            } else {
                ++it;
            }
        }
        // A lent image that only the pool still holds was dropped without being given back.
        for (auto it = mLent.begin(); it != mLent.end();) {
            if (it->image->getStrongCount() == 1) {
                released.push_back(it->image);
                it = mLent.erase(it);
            } else {
                ++it;
            }
        }
        holds = !mKept.empty() || !mLent.empty();
    }
    releaseAll(released);
    return holds;
}

void EglImagePool::clear() {
    std::vector<android::sp<EglImage>> released;
    {
        std::lock_guard<std::mutex> lock(mLock);
        // Lent images are released as well, even if a borrower still holds a reference. Their
        // later give() finds no entry.
        for (Entry& e : mKept) released.push_back(e.image);
        for (Entry& e : mLent) released.push_back(e.image);
        mKept.clear();
        mLent.clear();
    }
    releaseAll(released);
}

size_t EglImagePool::heldBytes() {
    std::lock_guard<std::mutex> lock(mLock);
    return heldBytesLocked();
}

int EglImagePool::keptCount() {
    std::lock_guard<std::mutex> lock(mLock);
    return static_cast<int>(mKept.size());
}

// Makes the pool current for a scope and remembers the one before, so uses can nest. They must end
// in reverse order on the same thread, or the wrong pool is put back.
EglImagePool::Use::Use(EglImagePool* pool) : mPrevious(tCurrent) {
    tCurrent = pool;
}

EglImagePool::Use::~Use() {
    tCurrent = mPrevious;
}

EglImagePool* EglImagePool::current() {
    return tCurrent;
}
