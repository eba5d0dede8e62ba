// Graphic-buffer images kept between pictures drawn in one context, so that a picture of a size and
// format seen before finds its render target and input texture made: a new one costs fresh memory
// pages for its buffer and its texture, about as long here as drawing the picture. What a pool keeps
// goes once it has been unused for a second (trim), when a new image would take the kept memory past
// the cap (the least recently used go first), and at clear.
//
// Owners (the capture path of a render thread, the offline processor) make one pool per context and
// call every operation with that context current, on one thread at a time. A snapshot finds the pool
// through Use, which makes it the calling thread's pool for a scope; without one, images are made and
// released per picture.
#pragma once
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

#include <utils/StrongPointer.h>

#include "egl/EglImage.h"

class EglImagePool {
  public:
    /// How long an image may stay unused before trim releases it, in milliseconds of uptimeMillis.
    static constexpr int64_t kIdleMs = 1000;
    /// The memory a pool keeps at most by default: the images of two 48-megapixel pictures.
    static constexpr size_t kDefaultCapBytes = size_t(1400) << 20;

    explicit EglImagePool(size_t capBytes = kDefaultCapBytes);
    /// Drops the kept images without GL calls: the owner clears the pool first, in its context.
    ~EglImagePool();

    /// An initialized graphic-buffer image (types 3 to 5) of display, size and fourcc, clamped to the
    /// edge and filtered linearly: a kept one when one matches, else a new one. Null when a new one
    /// fails to initialize; *status (may be null) is then its result, else 0. The image is lent until
    /// give() takes it back; other types are made as new images and never kept.
    android::sp<EglImage> take(void* display, EglImage::IMAGE_TYPE type, int width, int height, int fourcc,
                               int* status = nullptr);
    /// Takes back an image that take() lent, for a later take() of the same kind; anything else is
    /// released. Null is ignored.
    void give(const android::sp<EglImage>& image);
    /// Releases an image that take() lent (or any other), never to lend it again. Null is ignored.
    void discard(const android::sp<EglImage>& image);
    /// Releases the images kept and unused for kIdleMs or more, and lent ones nobody else holds any more.
    /// Whether the pool still holds images.
    bool trim();
    /// Releases every image the pool holds, lent ones included.
    void clear();
    /// The memory of the images the pool holds, kept and lent, in bytes (an estimate: buffer and texture).
    size_t heldBytes();
    /// The number of images kept for reuse (lent ones not counted).
    int keptCount();

    /// Makes pool the calling thread's pool while it lives (null: none); the previous one comes back.
    class Use {
      public:
        explicit Use(EglImagePool* pool);
        ~Use();

      private:
        Use(const Use&) = delete;
        Use& operator=(const Use&) = delete;
        EglImagePool* mPrevious;
    };
    /// The calling thread's pool under Use; null outside one.
    static EglImagePool* current();

  private:
    struct Kind {
        void* display;
        EglImage::IMAGE_TYPE type;
        int width;
        int height;
        int fourcc;
        bool operator==(const Kind& o) const {
            return display == o.display && type == o.type && width == o.width && height == o.height &&
                   fourcc == o.fourcc;
        }
    };
    struct Entry {
        android::sp<EglImage> image;
        Kind kind;
        int64_t lastUseMs;
    };
    static size_t bytesOf(const Kind& kind);
    size_t heldBytesLocked() const;
    // Releases kept images, least recently used first, until needed more bytes fit under the cap.
    void makeRoomLocked(size_t needed, std::vector<android::sp<EglImage>>* released);

    EglImagePool(const EglImagePool&) = delete;
    EglImagePool& operator=(const EglImagePool&) = delete;

    const size_t mCapBytes;
    std::mutex mLock;
    std::vector<Entry> mKept;
    std::vector<Entry> mLent;
};
