// The image queue's worker threads of this test process, counted by name. A worker whose queue has
// finished returns from its loop before its thread is gone, so a count that must fall is waited for.
#pragma once
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "sticker/sequence/ImageQueue.h"

namespace support {

inline int imageQueueThreads() {
    int count = 0;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        std::getline(comm, name);
        count += name == std::string(ImageQueue::kThreadName).substr(0, 15);
    }
    return count;
}

/// The count once it has fallen to atMost, or the last count after timeoutMs.
inline int imageQueueThreadsFallenTo(int atMost, int timeoutMs = 5000) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    int count = imageQueueThreads();
    while (count > atMost && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        count = imageQueueThreads();
    }
    return count;
}

}  // namespace support
