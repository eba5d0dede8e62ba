#include "PixelPool.h"

#include <pthread.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <iterator>
#include <mutex>
#include <thread>
#include <vector>

#include <utils/Timers.h>
#include <vexhost/TestHooks.h>

#include "BufferLayout.h"

namespace vexgfx {

namespace {

// How often the pool's thread reads the clock while it keeps blocks: tests move the host's clock by
// hand, which no timed wait would notice.
constexpr std::chrono::milliseconds kLookEvery(50);

// New blocks from this size on have their pages faulted in on the pool's thread while their buffer is
// set up and drawn into, rather than by the first write into each page.
constexpr size_t kFaultInFrom = size_t(8) << 20;

// Faults in the pages of a block without changing its bytes (safe while its buffer writes to it). On
// x86-64 a locked add of zero to a byte of each page does it: a page fault holds nothing that other
// threads wait for. Asking the kernel to populate a range holds the process's memory map for the whole
// call, stopping every thread that maps or unmaps memory meanwhile (every large allocation does), so
// elsewhere that is done a huge page at a time.
void faultIn(uint8_t* block, size_t bytes) {
#if defined(__x86_64__)
    constexpr size_t kPage = 4096;
    // Atomic in the processor, so a write of the buffer's own to the same byte is never lost; written in
    // assembly, as the language has no atomic access to memory that plain writes also reach.
    for (size_t at = 0; at < bytes; at += kPage) asm volatile("lock addb $0, %0" : "+m"(block[at]));
#else
    constexpr uintptr_t kPage = 4096;
    constexpr uintptr_t kStep = uintptr_t(2) << 20;
    uintptr_t at = (reinterpret_cast<uintptr_t>(block) + kPage - 1) & ~(kPage - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(block) + bytes) & ~(kPage - 1);
    while (at < end) {
        const uintptr_t next = std::min(end, (at + kStep) & ~(kStep - 1));
        if (madvise(reinterpret_cast<void*>(at), next - at, MADV_POPULATE_WRITE) != 0) return;
        at = next;
    }
#endif
}

struct Fresh {
    uint8_t* pixels;
    size_t bytes;
};

struct Block {
    PixelKey key;
    uint8_t* pixels;
    size_t bytes;
    int64_t dueNs;  // idle from then on
};

}  // namespace

struct PixelPool::Impl {
    std::mutex lock;
    std::condition_variable changed;  // blocks kept or given back
    std::vector<Block> kept;          // the oldest first
    size_t keptBytes = 0;
    size_t cap = kDefaultCapBytes;
    std::vector<Fresh> toFaultIn;   // new blocks whose pages the thread faults in, the oldest first
    uint8_t* faultingIn = nullptr;  // the one it is faulting in now

    // Until the thread has let go of pixels: a block is never faulted in once its buffer has gone.
    void forget_l(std::unique_lock<std::mutex>& l, uint8_t* pixels) {
        toFaultIn.erase(
            std::remove_if(toFaultIn.begin(), toFaultIn.end(), [pixels](const Fresh& f) { return f.pixels == pixels; }),
            toFaultIn.end());
        changed.wait(l, [&] { return faultingIn != pixels; });
    }

    // Takes out the blocks past their time, or the oldest while the pool is over its cap, for the caller
    // to free once the lock is let go.
    std::vector<uint8_t*> takeOut_l(int64_t nowNs) {
        std::vector<uint8_t*> out;
        for (auto it = kept.begin(); it != kept.end();) {
            if (it->dueNs <= nowNs || keptBytes > cap) {
                keptBytes -= it->bytes;
                out.push_back(it->pixels);
                it = kept.erase(it);
            } else {
                ++it;
            }
        }
        return out;
    }

    // Frees blocks taken out, outside the lock, and says so to waiters.
    void giveBack(const std::vector<uint8_t*>& blocks) {
        if (blocks.empty()) return;
        for (uint8_t* block : blocks) free(block);
        std::lock_guard<std::mutex> l(lock);
        changed.notify_all();
    }

    // The pool's thread: gives back idle blocks without being asked. It never ends; it holds no
    // resource that keeps the process from exiting.
    void run() {
        pthread_setname_np(pthread_self(), "vexhost-pool");  // not the name of the thread that started it
        std::unique_lock<std::mutex> l(lock);
        for (;;) {
            if (!toFaultIn.empty()) {
                const Fresh fresh = toFaultIn.front();
                toFaultIn.erase(toFaultIn.begin());
                faultingIn = fresh.pixels;
                l.unlock();
                faultIn(fresh.pixels, fresh.bytes);
                l.lock();
                faultingIn = nullptr;
                changed.notify_all();
                continue;
            }
            if (kept.empty()) {
                changed.wait(l);
                continue;
            }
            const std::vector<uint8_t*> idle = takeOut_l(systemTime(SYSTEM_TIME_MONOTONIC));
            if (!idle.empty()) {
                l.unlock();
                giveBack(idle);
                l.lock();
                continue;
            }
            changed.wait_for(l, kLookEvery);
        }
    }
};

PixelPool& PixelPool::instance() {
    static PixelPool* const pool = new PixelPool();  // kept for the process's life, as its thread is
    return *pool;
}

// The pool's thread starts with the first buffer of the process, so that it is there from then on rather
// than appearing whenever memory is first kept.
PixelPool::Impl& PixelPool::impl() {
    static Impl* const state = [] {
        Impl* made = new Impl();
        std::thread([made] { made->run(); }).detach();
        return made;
    }();
    return *state;
}

uint8_t* PixelPool::take(const PixelKey& key, size_t bytes) {
    Impl& p = impl();
    uint8_t* reused = nullptr;
    {
        std::lock_guard<std::mutex> l(p.lock);
        for (auto it = p.kept.rbegin(); it != p.kept.rend(); ++it) {
            if (it->key == key && it->bytes == bytes) {
                reused = it->pixels;
                p.keptBytes -= it->bytes;
                p.kept.erase(std::next(it).base());
                break;
            }
        }
    }
    if (reused != nullptr) {
        memset(reused, 0, bytes);
        return reused;
    }
    uint8_t* fresh = allocatePixels(bytes);
    if (fresh != nullptr && bytes >= kFaultInFrom) {
        std::lock_guard<std::mutex> l(p.lock);
        p.toFaultIn.push_back({fresh, bytes});
        p.changed.notify_all();
    }
    return fresh;
}

void PixelPool::give(const PixelKey& key, uint8_t* pixels, size_t bytes, int64_t lastUseNs) {
    if (pixels == nullptr) return;
    Impl& p = impl();
    std::vector<uint8_t*> out;
    {
        std::unique_lock<std::mutex> l(p.lock);
        p.forget_l(l, pixels);
        const int64_t due = lastUseNs + kIdleNs;
        if (bytes > p.cap || due <= systemTime(SYSTEM_TIME_MONOTONIC)) {
            out.push_back(pixels);
        } else {
            p.kept.push_back({key, pixels, bytes, due});
            p.keptBytes += bytes;
            out = p.takeOut_l(INT64_MIN);  // over the cap: the oldest go
            p.changed.notify_all();
        }
    }
    p.giveBack(out);
}

size_t PixelPool::keptBytes() {
    Impl& p = impl();
    std::lock_guard<std::mutex> l(p.lock);
    return p.keptBytes;
}

void PixelPool::setCap(size_t bytes) {
    Impl& p = impl();
    std::vector<uint8_t*> out;
    {
        std::lock_guard<std::mutex> l(p.lock);
        p.cap = bytes;
        out = p.takeOut_l(INT64_MIN);
    }
    p.giveBack(out);
}

bool PixelPool::waitForKeptBytes(size_t atMost, int timeoutMs) {
    Impl& p = impl();
    std::unique_lock<std::mutex> l(p.lock);
    return p.changed.wait_for(l, std::chrono::milliseconds(timeoutMs), [&] { return p.keptBytes <= atMost; });
}

}  // namespace vexgfx

namespace vexhost {

size_t graphicBufferPoolBytes() {
    return vexgfx::PixelPool::instance().keptBytes();
}

void setGraphicBufferPoolCap(size_t bytes) {
    vexgfx::PixelPool::instance().setCap(bytes);
}

bool waitForGraphicBufferPoolBytes(size_t atMost, int timeoutMs) {
    return vexgfx::PixelPool::instance().waitForKeptBytes(atMost, timeoutMs);
}

}  // namespace vexhost
