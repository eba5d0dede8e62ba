/*
 * Formats log messages, copies each one into the captures open at that moment, and prints those at
 * or above a threshold to stderr. The formatting functions end in __android_log_write, which
 * appends to the registered captures under one lock. A LogCapture holds just an id into that
 * shared map: construction registers it and destruction removes it. Captures receive messages of
 * every priority, whatever the stderr threshold is.
 */
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include <android/log.h>
#include "vexhost/TestHooks.h"

namespace {

struct LogState {
    std::mutex lock;
    int nextId = 1;
    std::map<int, std::vector<vexhost::LogEntry>> captures;
};

LogState& state() {
    static LogState* s = new LogState();  // outlives every static destructor that may still log
    return *s;
}

// The lowest priority printed to stderr: VEXLO_LOG by name or number, warnings by default.
int printThreshold() {
    // Worked out once, at the first message; later changes to the variable have no effect. Text
    // that is neither a known name nor a positive number falls back to warnings: atoi("loud") is
    // 0.
    static const int threshold = [] {
        const char* v = getenv("VEXLO_LOG");
        if (!v || !*v) return static_cast<int>(ANDROID_LOG_WARN);
        static const struct {
            const char* name;
            int priority;
        } kNames[] = {{"verbose", ANDROID_LOG_VERBOSE}, {"debug", ANDROID_LOG_DEBUG}, {"info", ANDROID_LOG_INFO},
                      {"warn", ANDROID_LOG_WARN},       {"error", ANDROID_LOG_ERROR}, {"silent", ANDROID_LOG_SILENT}};
        for (const auto& n : kNames) {
            if (strcasecmp(v, n.name) == 0) return n.priority;
        }
        const int n = atoi(v);
        return n > 0 ? n : static_cast<int>(ANDROID_LOG_WARN);
    }();
    return threshold;
}

char priorityLetter(int prio) {
    static const char kLetters[] = "??VDIWEFS";
    return prio >= 0 && prio < 9 ? kLetters[prio] : '?';
}

}  // namespace

extern "C" int __android_log_write(int prio, const char* tag, const char* text) {
    if (!text) text = "";
    LogState& s = state();
    {
        // The lock covers the captures alone. Printing follows after it is released, so threads
        // may reach stderr in another order than they reach a capture.
        std::lock_guard<std::mutex> l(s.lock);
        for (auto& c : s.captures) c.second.push_back({prio, tag ? tag : "", text});
    }
    if (prio >= printThreshold()) {
        std::string line;
        line += priorityLetter(prio);
        line += '/';
        line += tag ? tag : "";
        line += ": ";
        line += text;
        if (line.empty() || line.back() != '\n') line += '\n';
        fputs(line.c_str(), stderr);
    }
    return 1;
}

extern "C" int __android_log_vprint(int prio, const char* tag, const char* fmt, va_list ap) {
    char small[1024];
    va_list copy;
    va_copy(copy, ap);
    // This pass uses up the copy, which leaves ap fresh for the second pass when the text is too
    // long.
    const int n = vsnprintf(small, sizeof(small), fmt, copy);
    va_end(copy);
    if (n < 0) return __android_log_write(prio, tag, fmt);
    // n leaves out the terminating zero: 1023 characters still fit, while 1024 need a heap buffer
    // of 1025 bytes.
    if (static_cast<size_t>(n) < sizeof(small)) return __android_log_write(prio, tag, small);
    std::vector<char> big(static_cast<size_t>(n) + 1);
    vsnprintf(big.data(), big.size(), fmt, ap);
    return __android_log_write(prio, tag, big.data());
}

extern "C" int __android_log_print(int prio, const char* tag, const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    const int r = __android_log_vprint(prio, tag, fmt, ap);
    va_end(ap);
    return r;
}

namespace vexhost {

LogCapture::LogCapture() {
    LogState& s = state();
    std::lock_guard<std::mutex> l(s.lock);
    mId = s.nextId++;
    // Indexing creates the empty list, and its presence in the map makes writers copy to this id.
    s.captures[mId];
}

LogCapture::~LogCapture() {
    LogState& s = state();
    std::lock_guard<std::mutex> l(s.lock);
    s.captures.erase(mId);
}

std::vector<LogEntry> LogCapture::entries() const {
    LogState& s = state();
    std::lock_guard<std::mutex> l(s.lock);
    return s.captures[mId];
}

int LogCapture::count(const std::string& piece) const {
    int n = 0;
    // entries() returns a copy made under the lock, so the search runs unlocked. An entry counts
    // once, however often piece occurs in it.
    for (const auto& e : entries()) n += e.text.find(piece) != std::string::npos ? 1 : 0;
    return n;
}

void LogCapture::clear() {
    LogState& s = state();
    std::lock_guard<std::mutex> l(s.lock);
    s.captures[mId].clear();
}

}  // namespace vexhost
