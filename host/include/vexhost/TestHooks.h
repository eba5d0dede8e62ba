// What tests may do to the host: capture the log, drive the clocks, hand out fences, find the device root.
// Not part of the device's interfaces; the engine itself never includes this header.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct ANativeWindowBuffer;

namespace vexhost {

struct LogEntry {
    int priority;
    std::string tag;
    std::string text;
};

// Collects every log line written while it lives (all priorities); any thread.
class LogCapture {
  public:
    LogCapture();
    ~LogCapture();
    std::vector<LogEntry> entries() const;
    // Lines whose text contains the given piece.
    int count(const std::string& piece) const;
    bool contains(const std::string& piece) const { return count(piece) > 0; }
    void clear();

  private:
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    int mId;
};

// While manual, every clock (systemTime, uptimeMillis, elapsedRealtimeNano) reads the manual time
// in nanoseconds, which only advanceClock moves. Waits on conditions still use real time.
void setManualClock(bool manual, int64_t startNs = 1000000000LL);
void advanceClock(int64_t ns);

// The EGL objects alive in the process: contexts, window surfaces and EGL images of graphic buffers.
struct EglObjectCounts {
    int contexts;
    int windowSurfaces;
    int images;
    bool operator==(const EglObjectCounts& o) const {
        return contexts == o.contexts && windowSurfaces == o.windowSurfaces && images == o.images;
    }
};
EglObjectCounts liveEglObjects();

// task runs once, inside the next swap of a window surface on whichever thread swaps, with that
// thread's context current (before the frame is read back); it replaces a task not yet run, and an
// empty task cancels it. task must not swap, and must not wait for the thread that set it.
void runAtNextSwap(std::function<void()> task);

// The fences of window buffers. By default a dequeue that asks for a fence gets an eventfd that has
// already signalled. While make is set, it gets make(buffer) instead: a descriptor that make gives away
// (it must signal once written to, as an eventfd does), or -1 for none. While waiting is set, sync_wait
// calls it with the descriptor, on the waiting thread, before it waits; waiting may signal the fence or
// hand that to another thread. Empty functions restore the defaults. Once this returns, no call of the
// earlier functions is running any more (so it must not be called from inside one). Any thread; make
// and waiting run without any of the host's locks held.
void setFenceHooks(std::function<int(const ANativeWindowBuffer&)> make, std::function<void(int)> waiting);

// The host's pool of graphic-buffer memory: the bytes it keeps for buffers to come; its cap in bytes
// (the default is 128 MB; 0 keeps nothing), giving back at once what the cap leaves out; a wait of up to
// timeoutMs of real time for the kept bytes to fall to atMost, true when they did.
size_t graphicBufferPoolBytes();
void setGraphicBufferPoolCap(size_t bytes);
bool waitForGraphicBufferPoolBytes(size_t atMost, int timeoutMs);

// The folder that stands for the device's "/": VEXLO_DEVICE_ROOT, else "device/" beside libvexhost.so.
std::string deviceRoot();

}  // namespace vexhost
