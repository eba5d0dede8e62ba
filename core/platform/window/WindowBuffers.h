// Buffers the CPU writes into a window. A dequeued buffer comes with a fence that signals once nobody
// reads or writes the buffer any more; until then the buffer must not be touched, and the fence is its
// receiver's to close. A fence given back to the window (queue or cancel) is the window's. The thread
// that fills the buffer.
#pragma once

#include <system/window.h>

/// How long a dequeued buffer's fence may take to signal before the frame is given up, in milliseconds.
constexpr int kBufferFenceTimeoutMs = 1000;

/// Dequeues a buffer of window for the CPU to write, once its fence has signalled; the fence is closed.
/// kOk with *buffer set (queue or cancel it with no fence, -1). Otherwise *buffer is null and nothing
/// stays dequeued: the window's own status, or kErrorIncomplete when the fence did not signal within
/// timeoutMs (the buffer then goes back to the window with its fence).
int dequeueBufferForCpu(ANativeWindow* window, ANativeWindowBuffer** buffer, int timeoutMs = kBufferFenceTimeoutMs);
