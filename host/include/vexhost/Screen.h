// A screen for the engine to render into: a buffer queue consumer that keeps the last few frames as
// RGBA (top row first) and never stalls a producer. surface() and nextFrame(): any thread.
#pragma once
#include <stdint.h>

#include <vector>

#include <system/window.h>
#include <utils/StrongPointer.h>

namespace vexhost {

struct ScreenFrame {
    int width = 0;
    int height = 0;
    int64_t timestampNs = 0;
    std::vector<uint8_t> rgba;  // width * height * 4 bytes, row 0 at the top
};

class Screen {
  public:
    enum { kKeptFrames = 4 };

    // A window of width x height pixels (each at least 1).
    Screen(int width, int height);
    ~Screen();

    // The window to render into; null after close().
    android::sp<ANativeWindow> surface() const;
    // Takes the oldest unread frame, waiting up to timeoutMs milliseconds (0: no wait). False at the
    // time-out and after close(). Beyond kKeptFrames unread frames the oldest are dropped.
    bool nextFrame(int64_t timeoutMs, ScreenFrame* frame);
    // Frames dropped unread so far (by the screen or by its queue).
    int droppedFrames() const;
    // Ends the screen: producers get NO_INIT (a swap fails with EGL_BAD_ALLOC), waiters wake.
    void close();

  private:
    class Receiver;
    Screen(const Screen&) = delete;
    Screen& operator=(const Screen&) = delete;
    android::sp<Receiver> mReceiver;
};

}  // namespace vexhost
