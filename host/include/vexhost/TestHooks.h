// What tests may do to the host: capture the log, drive the clocks, find the device root.
// Not part of the device's interfaces; the engine itself never includes this header.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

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

// The folder that stands for the device's "/": VEXLO_DEVICE_ROOT, else "device/" beside libvexhost.so.
std::string deviceRoot();

}  // namespace vexhost
