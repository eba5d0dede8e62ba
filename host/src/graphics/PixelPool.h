// The pixel memory of graphic buffers, kept for a while after a buffer goes, as gralloc keeps its
// pools: a new buffer of the same format and size takes memory whose pages are already in, where fresh
// pages would cost about as long as drawing the picture. What the pool keeps goes back to the system
// once it has been idle for a second (the buffer's last lock or unlock, on the host's clock), on a
// thread of the pool's own without any call, and whenever keeping a block would take the pool past its
// cap (the oldest go first). A block is lent to one buffer at a time and is zero when lent. A new large
// block has its pages faulted in on the pool's thread while its buffer is set up and used, without a
// change of its bytes. Any thread.
#pragma once
#include <stddef.h>
#include <stdint.h>

namespace vexgfx {

// What makes blocks interchangeable: two buffers of one key have the same layout and byte count.
struct PixelKey {
    int format = 0;
    int kind = 0;  // the layout the format and usage give
    int width = 0;
    int height = 0;
    bool operator==(const PixelKey& o) const {
        return format == o.format && kind == o.kind && width == o.width && height == o.height;
    }
};

class PixelPool {
  public:
    // How long a block may stay unused before it goes, in nanoseconds of the host's monotonic clock.
    static constexpr int64_t kIdleNs = 1000000000LL;
    // The memory the pool keeps at most by default: the buffers of two 12-megapixel RGBA pictures with
    // their NV21 input.
    static constexpr size_t kDefaultCapBytes = size_t(128) << 20;

    static PixelPool& instance();

    // Zeroed pixel memory of bytes for a buffer of key: a kept block of the key when there is one, else
    // a new one (see allocatePixels), whose pages the pool's thread then faults in. Null when there is no memory.
    // free() must not be called on it: give() takes it back.
    uint8_t* take(const PixelKey& key, size_t bytes);
    // Takes back a block that take() lent for key, its buffer last used at lastUseNs: kept for a later
    // take() of the key until it has been idle for kIdleNs, or given back to the system now when it
    // has been idle that long already or would take the pool past its cap. Null is ignored.
    void give(const PixelKey& key, uint8_t* pixels, size_t bytes, int64_t lastUseNs);

    // Tests: the bytes kept; the cap (0 keeps nothing), giving back what it leaves out; a wait of up to
    // timeoutMs (real time) for the kept bytes to fall to atMost, true when they did.
    size_t keptBytes();
    void setCap(size_t bytes);
    bool waitForKeptBytes(size_t atMost, int timeoutMs);

  private:
    PixelPool() = default;
    struct Impl;
    Impl& impl();
};

}  // namespace vexgfx
