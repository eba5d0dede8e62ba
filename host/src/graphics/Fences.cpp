// Fence descriptors: sync_wait over poll(), which serves an eventfd as it serves a kernel sync fence,
// and the fences the host's windows hand out. Any thread; the test hooks are guarded by one mutex.
#include "Fences.h"

#include <errno.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <functional>
#include <mutex>
#include <utility>

#include <sync/sync.h>
#include <system/window.h>
#include <vexhost/TestHooks.h>

namespace vexgfx {
namespace {

struct FenceHooks {
    std::mutex lock;
    std::function<int(const ANativeWindowBuffer&)> make;
    std::function<void(int)> waiting;
};
FenceHooks& hooks() {
    static FenceHooks h;
    return h;
}

}  // namespace

int makeDequeueFence(const ANativeWindowBuffer& buffer) {
    std::function<int(const ANativeWindowBuffer&)> make;
    {
        std::lock_guard<std::mutex> l(hooks().lock);
        make = hooks().make;
    }
    if (make) return make(buffer);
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
    std::function<void(int)> waiting;
    {
        std::lock_guard<std::mutex> l(vexgfx::hooks().lock);
        waiting = vexgfx::hooks().waiting;
    }
    if (waiting) waiting(fd);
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
    std::lock_guard<std::mutex> l(vexgfx::hooks().lock);
    vexgfx::hooks().make = std::move(make);
    vexgfx::hooks().waiting = std::move(waiting);
}

}  // namespace vexhost
