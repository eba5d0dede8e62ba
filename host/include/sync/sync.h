// Fence descriptors: what a window hands out with a dequeued buffer and takes with a queued one. A fence
// is readable (POLLIN) once it has signalled. Any thread.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

// Waits until fd signals, at most timeout milliseconds (a negative timeout: without limit). 0 once it
// has signalled; -1 with errno ETIME when the time ran out, EINVAL when fd is no fence. fd stays open.
int sync_wait(int fd, int timeout);

#ifdef __cplusplus
}
#endif
