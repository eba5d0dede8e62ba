// The fences of the host's windows: every dequeue that asks for one gets a real descriptor (an eventfd
// that has already signalled, unless a test hands out its own), and every fence a window is given is
// waited on and closed. Any thread.
#pragma once

struct ANativeWindowBuffer;

namespace vexgfx {

// The fence for a buffer being dequeued; the caller owns it. -1 when none can be made.
int makeDequeueFence(const ANativeWindowBuffer& buffer);
// Waits without limit for fence to signal and closes it; -1 is no fence.
void waitAndCloseFence(int fence);
// Closes fence without waiting (the buffer it guards is nobody's any more); -1 is no fence.
void closeFence(int fence);

}  // namespace vexgfx
