// Fences of window buffers as tests see them: how many are open, and fences held back until the thread
// that got one starts waiting on it. The host's fences are eventfds.
#pragma once
#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <system_error>
#include <utility>

#include <gtest/gtest.h>

#include <hardware/gralloc.h>
#include <system/window.h>
#include <ui/GraphicBuffer.h>
#include <vexhost/TestHooks.h>

namespace support {

/// The open descriptors of this process whose target is one kind of anonymous file ("" for every
/// descriptor, the listing's own one included).
inline int openDescriptors(const std::string& kind = "") {
    int count = 0;
    for (const auto& fd : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        const std::string target = std::filesystem::read_symlink(fd.path(), error).string();
        if (kind.empty() || target == "anon_inode:[" + kind + "]") ++count;
    }
    return count;
}
/// The open fences (and other eventfds) of this process.
inline int openFences() {
    return openDescriptors("eventfd");
}

/// Whether the YUV buffer already holds the luma plane of the w x h NV21 picture (read at its stride).
inline bool holdsLuma(const ANativeWindowBuffer& buffer, const uint8_t* nv21, int w, int h) {
    android::sp<android::GraphicBuffer> gb = android::GraphicBuffer::from(const_cast<ANativeWindowBuffer*>(&buffer));
    android_ycbcr planes;
    if (gb == nullptr || gb->lockYCbCr(GRALLOC_USAGE_SW_READ_OFTEN, &planes) != 0) return false;
    bool same = static_cast<int>(gb->getWidth()) >= w && static_cast<int>(gb->getHeight()) >= h;
    const uint8_t* y = static_cast<const uint8_t*>(planes.y);
    for (int row = 0; row < h && same; ++row) {
        same = memcmp(y + row * planes.ystride, nv21 + static_cast<size_t>(row) * w, w) == 0;
    }
    gb->unlock();
    return same;
}

/// While it lives, each dequeued buffer that holds(buffer) picks comes with a fence that has not
/// signalled; other buffers get the host's own. A held fence signals as soon as a thread starts waiting
/// on it, after atWait(buffer) has looked at the buffer on that thread. So a buffer written before its
/// fence was waited on shows in atWait, and one written without a wait shows in waitedOn(). holds and
/// atWait run on the dequeuing and waiting threads.
class HeldFences {
  public:
    HeldFences(std::function<bool(const ANativeWindowBuffer&)> holds,
               std::function<void(const ANativeWindowBuffer&)> atWait)
        : mHolds(std::move(holds)), mAtWait(std::move(atWait)) {
        vexhost::setFenceHooks([this](const ANativeWindowBuffer& b) { return make(b); },
                               [this](int fd) { waiting(fd); });
    }
    ~HeldFences() {
        vexhost::setFenceHooks(nullptr, nullptr);
        for (const auto& held : mHeld) close(held.second.signal);
    }
    /// Fences handed out unsignalled so far, and those of them waited on.
    int held() const {
        std::lock_guard<std::mutex> l(mLock);
        return mHeldCount;
    }
    int waitedOn() const {
        std::lock_guard<std::mutex> l(mLock);
        return mWaitedCount;
    }

  private:
    struct Held {
        int signal;  // our end of the fence
        const ANativeWindowBuffer* buffer;
    };

    int make(const ANativeWindowBuffer& buffer) {
        if (!mHolds(buffer)) return eventfd(1, EFD_CLOEXEC);
        const int signal = eventfd(0, EFD_CLOEXEC);
        const int given = signal < 0 ? -1 : dup(signal);
        if (given < 0) {
            if (signal >= 0) close(signal);
            return -1;
        }
        std::lock_guard<std::mutex> l(mLock);
        mHeld[given] = {signal, &buffer};
        ++mHeldCount;
        return given;
    }

    void waiting(int fd) {
        Held held;
        {
            std::lock_guard<std::mutex> l(mLock);
            auto found = mHeld.find(fd);
            if (found == mHeld.end()) return;
            held = found->second;
            mHeld.erase(found);
            ++mWaitedCount;
        }
        mAtWait(*held.buffer);
        const uint64_t one = 1;
        const ssize_t written = write(held.signal, &one, sizeof(one));
        EXPECT_EQ(static_cast<ssize_t>(sizeof(one)), written) << "the fence could not be signalled";
        close(held.signal);
    }

    const std::function<bool(const ANativeWindowBuffer&)> mHolds;
    const std::function<void(const ANativeWindowBuffer&)> mAtWait;
    mutable std::mutex mLock;
    std::map<int, Held> mHeld;  // by the descriptor handed out
    int mHeldCount = 0;
    int mWaitedCount = 0;
};

}  // namespace support
