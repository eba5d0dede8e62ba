// Fence descriptors: sync_wait over poll(), which serves an eventfd as it serves a kernel sync fence,
// and the fences the host's windows hand out. Any thread; the test hooks are guarded by one mutex.
#include "Fences.h"

#include <errno.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <utility>

#include <sync/sync.h>
#include <system/window.h>
#include <vexhost/TestHooks.h>

namespace vexgfx {
namespace {

// The tests' hooks, and how many calls of them are running: a change waits until none is.
struct FenceHooks {
    std::mutex lock;
    std::condition_variable idle;
    int running = 0;
    std::function<int(const ANativeWindowBuffer&)> make;
    std::function<void(int)> waiting;
};
FenceHooks& hooks() {
    static FenceHooks h;
    return h;
}

// The hook that member picks, counted as running until the returned guard goes.
template <typename F>
struct HookCall {
    explicit HookCall(F FenceHooks::*member) {
        std::lock_guard<std::mutex> l(hooks().lock);
        function = hooks().*member;
        if (function) ++hooks().running;
    }
    ~HookCall() {
        if (!function) return;
        std::lock_guard<std::mutex> l(hooks().lock);
        --hooks().running;
        hooks().idle.notify_all();
    }
    F function;
};

}  // namespace

int makeDequeueFence(const ANativeWindowBuffer& buffer) {
    HookCall<std::function<int(const ANativeWindowBuffer&)>> make(&FenceHooks::make);
    if (make.function) return make.function(buffer);
    // Nothing here reads a buffer after giving it back: the fence has signalled already.
    return eventfd(1, EFD_CLOEXEC);
}

void waitAndCloseFence(int fence) {
    if (fence < 0) return;
    sync_wait(fence, -1);
    close(fence);
}

void closeFence(int fence) {
    if (fence >= 0) close(fence);
}

}  // namespace vexgfx

extern "C" int sync_wait(int fd, int timeout) {
    if (fd < 0) {
        errno = EINVAL;
        return -1;
    }
    {
        vexgfx::HookCall<std::function<void(int)>> waiting(&vexgfx::FenceHooks::waiting);
        if (waiting.function) waiting.function(fd);
    }
    pollfd p = {fd, POLLIN, 0};
    for (;;) {
        const int ready = poll(&p, 1, timeout < 0 ? -1 : timeout);
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0) return -1;
        if (ready == 0) {
            errno = ETIME;
            return -1;
        }
        if ((p.revents & (POLLERR | POLLNVAL)) != 0) {
            errno = EINVAL;
            return -1;
        }
        return 0;
    }
}

namespace vexhost {

void setFenceHooks(std::function<int(const ANativeWindowBuffer&)> make, std::function<void(int)> waiting) {
    vexgfx::FenceHooks& h = vexgfx::hooks();
    std::unique_lock<std::mutex> l(h.lock);
    h.make = std::move(make);
    h.waiting = std::move(waiting);
    h.idle.wait(l, [&h] { return h.running == 0; });
}

}  // namespace vexhost
