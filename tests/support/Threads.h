// The threads of this test process counted by name, and counts that are waited for to fall: a joined or
// detached thread leaves the process's task list a moment after its last instruction.
#pragma once
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

namespace support {

/// The threads of this process whose name (as the kernel keeps it: 15 characters at most) satisfies
/// counted.
inline int threadsNamed(const std::function<bool(const std::string&)>& counted) {
    int count = 0;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        std::getline(comm, name);
        count += counted(name);
    }
    return count;
}

/// The value of count() once it has fallen to atMost, or the last one after timeoutMs.
inline int fallenTo(const std::function<int()>& count, int atMost, int timeoutMs = 5000) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    int value = count();
    while (value > atMost && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        value = count();
    }
    return value;
}

}  // namespace support
