// The image queue's worker threads of this test process, counted by name. A worker whose queue has
// finished returns from its loop before its thread is gone, so a count that must fall is waited for.
#pragma once
#include <string>

#include "sticker/sequence/ImageQueue.h"
#include "support/Threads.h"

namespace support {

inline int imageQueueThreads() {
    const std::string name = std::string(ImageQueue::kThreadName).substr(0, 15);
    return threadsNamed([&](const std::string& thread) { return thread == name; });
}

/// The count once it has fallen to atMost, or the last count after timeoutMs.
inline int imageQueueThreadsFallenTo(int atMost, int timeoutMs = 5000) {
    return fallenTo(imageQueueThreads, atMost, timeoutMs);
}

}  // namespace support
