// What the endurance tests share: the seed, the scale of a run, the process's threads and descriptors,
// a watchdog that ends a hung run, and the GL objects alive in a render thread's context.
#pragma once
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <mutex>
#include <random>
#include <string>
#include <thread>

#include <GLES2/gl2.h>
#include <vexhost/TestHooks.h>

#include "support/Threads.h"

namespace endurance {

#if defined(__has_feature)
#if __has_feature(thread_sanitizer) || __has_feature(address_sanitizer)
#define VEX_ENDURANCE_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
#define VEX_ENDURANCE_SANITIZED 1
#endif

/// Under a sanitizer every call is several times slower: counts shrink by this factor there.
#ifdef VEX_ENDURANCE_SANITIZED
constexpr int kScaleDown = 5;
#else
constexpr int kScaleDown = 1;
#endif
inline int scaled(int count) {
    return count / kScaleDown > 0 ? count / kScaleDown : 1;
}

/// The seed of a run: VEX_ENDURANCE_SEED when set, else a fixed one; printed so that a failure can be
/// replayed.
inline uint32_t seed(const char* what) {
    uint32_t value = 20261229u;
    if (const char* text = std::getenv("VEX_ENDURANCE_SEED"))
        value = static_cast<uint32_t>(std::strtoul(text, nullptr, 0));
    std::cout << "[ seed     ] " << what << ": VEX_ENDURANCE_SEED=" << value << std::endl;
    ::testing::Test::RecordProperty("seed", std::to_string(value));
    return value;
}

/// Draws the random choices of one run.
class Random {
  public:
    explicit Random(uint32_t seed) : mEngine(seed) {}
    /// The run of one subject: the seed mixed with the subject's name (FNV-1a), so that subjects of one
    /// seed take different paths and each is replayed by that seed alone.
    Random(uint32_t seed, const std::string& subject) : mEngine(mix(seed, subject)) {}
    /// In [0, n).
    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(mEngine); }
    bool chance(int percent) { return below(100) < percent; }
    template <typename T, size_t N>
    const T& pick(const T (&items)[N]) {
        return items[below(static_cast<int>(N))];
    }

  private:
    static uint32_t mix(uint32_t seed, const std::string& subject) {
        uint32_t h = 2166136261u ^ seed;
        for (unsigned char c : subject) h = (h ^ c) * 16777619u;
        return h;
    }
    std::mt19937 mEngine;
};

inline int countEntries(const char* folder) {
    int count = 0;
    for (auto it = std::filesystem::directory_iterator(folder); it != std::filesystem::directory_iterator(); ++it) {
        ++count;
    }
    return count;
}
/// The threads of this process but the GL driver's shader-cache writers ("disk$0", "disk$1", ...), which
/// it adds and ends as its queue fills and empties under load.
inline int threads() {
    return support::threadsNamed([](const std::string& name) { return name.find("disk$") == std::string::npos; });
}
/// The open file descriptors of this process (the listing's own one included, as at every count).
inline int descriptors() {
    return countEntries("/proc/self/fd");
}

/// What the open file descriptors are, for a failure's message.
inline std::string descriptorTargets() {
    std::string out;
    for (const auto& fd : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        out += fd.path().filename().string() + " -> " + std::filesystem::read_symlink(fd.path(), error).string() + "; ";
    }
    return out;
}

using support::fallenTo;

/// What a run must give back: threads, descriptors and EGL objects.
struct ProcessState {
    int threads;
    int descriptors;
    vexhost::EglObjectCounts egl;
};
inline ProcessState processState() {
    return {endurance::threads(), endurance::descriptors(), vexhost::liveEglObjects()};
}

/// Threads and descriptors may take a moment to go (and one of the warm-up may still be ending at the
/// first count, so fewer is fine); EGL objects are gone when release returns.
inline void expectBackTo(const ProcessState& before, const std::string& after) {
    EXPECT_LE(endurance::fallenTo(endurance::threads, before.threads), before.threads) << "threads " << after;
#ifndef VEX_ENDURANCE_SANITIZED
    // (Under a sanitizer its runtime opens the pipes of its symbolizer when it first matches a
    // suppression, at a moment of its own: descriptors are compared in the plain build.)
    EXPECT_LE(endurance::fallenTo(endurance::descriptors, before.descriptors), before.descriptors)
        << "file descriptors " << after << ": " << endurance::descriptorTargets();
#endif
    const vexhost::EglObjectCounts egl = vexhost::liveEglObjects();
    EXPECT_EQ(egl.contexts, before.egl.contexts) << "EGL contexts " << after;
    EXPECT_EQ(egl.windowSurfaces, before.egl.windowSurfaces) << "window surfaces " << after;
    EXPECT_EQ(egl.images, before.egl.images) << "EGL images " << after;
}

/// Ends the process with the step's name when one step of a run takes longer than its limit: a hung
/// call cannot be timed out from the thread that made it.
class Watchdog {
  public:
    explicit Watchdog(int limitSeconds) : mLimit(limitSeconds), mThread([this] { watch(); }) {}
    ~Watchdog() {
        {
            std::lock_guard<std::mutex> l(mLock);
            mDone = true;
        }
        mChanged.notify_all();
        mThread.join();
    }
    /// A new step begins now.
    void step(const std::string& name) {
        std::lock_guard<std::mutex> l(mLock);
        mStep = name;
        mStarted = std::chrono::steady_clock::now();
    }

  private:
    void watch() {
        std::unique_lock<std::mutex> l(mLock);
        while (!mDone) {
            const auto deadline = mStarted + std::chrono::seconds(mLimit);
            if (mChanged.wait_until(l, deadline, [&] { return mDone; })) return;
            if (std::chrono::steady_clock::now() >= mStarted + std::chrono::seconds(mLimit)) {
                std::fprintf(stderr, "hang: step \"%s\" has run for more than %d s\n", mStep.c_str(), mLimit);
                std::fflush(stderr);
                std::abort();
            }
        }
    }

    const int mLimit;
    std::mutex mLock;
    std::condition_variable mChanged;
    bool mDone = false;
    std::string mStep = "start";
    std::chrono::steady_clock::time_point mStarted = std::chrono::steady_clock::now();
    std::thread mThread;
};

/// GL objects alive in one context.
struct GlObjects {
    int textures = 0;
    int frameBuffers = 0;
    int renderBuffers = 0;
    int buffers = 0;
    int programs = 0;
    int shaders = 0;
    bool operator==(const GlObjects& o) const {
        return textures == o.textures && frameBuffers == o.frameBuffers && renderBuffers == o.renderBuffers &&
               buffers == o.buffers && programs == o.programs && shaders == o.shaders;
    }
};
inline std::ostream& operator<<(std::ostream& out, const GlObjects& g) {
    return out << "{textures " << g.textures << ", frame buffers " << g.frameBuffers << ", render buffers "
               << g.renderBuffers << ", buffers " << g.buffers << ", programs " << g.programs << ", shaders "
               << g.shaders << "}";
}

/// Counts the names alive in the current context, probing up to past the newest name GL hands out
/// now (names are handed out upward, so no live name lies far beyond it).
inline GlObjects countGlObjectsHere() {
    GLuint probe[4] = {};
    glGenTextures(1, &probe[0]);
    glGenBuffers(1, &probe[1]);
    glGenFramebuffers(1, &probe[2]);
    glGenRenderbuffers(1, &probe[3]);
    const GLuint shader = glCreateShader(GL_VERTEX_SHADER);
    GLuint limit = shader;
    for (GLuint n : probe) limit = std::max(limit, n);
    glDeleteTextures(1, &probe[0]);
    glDeleteBuffers(1, &probe[1]);
    glDeleteFramebuffers(1, &probe[2]);
    glDeleteRenderbuffers(1, &probe[3]);
    glDeleteShader(shader);
    limit += 4096;
    GlObjects g;
    for (GLuint n = 1; n <= limit; ++n) {
        g.textures += glIsTexture(n) == GL_TRUE;
        g.frameBuffers += glIsFramebuffer(n) == GL_TRUE;
        g.renderBuffers += glIsRenderbuffer(n) == GL_TRUE;
        g.buffers += glIsBuffer(n) == GL_TRUE;
        g.programs += glIsProgram(n) == GL_TRUE;
        g.shaders += glIsShader(n) == GL_TRUE;
    }
    return g;
}

/// The GL objects of the context that swaps a window next (a render thread drawing its preview), counted
/// inside that swap. keepDrawing makes the render thread swap (it pushes a camera frame); false when no
/// swap came within timeoutMs.
inline bool countAtNextSwap(const std::function<void()>& keepDrawing, GlObjects* out, int timeoutMs = 20000) {
    struct Shared {
        std::mutex lock;
        std::condition_variable done;
        bool counted = false;
        GlObjects objects;
    };
    auto shared = std::make_shared<Shared>();
    vexhost::runAtNextSwap([shared] {
        const GlObjects objects = countGlObjectsHere();
        {
            std::lock_guard<std::mutex> l(shared->lock);
            shared->objects = objects;
            shared->counted = true;
        }
        shared->done.notify_all();
    });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    std::unique_lock<std::mutex> l(shared->lock);
    while (!shared->counted && std::chrono::steady_clock::now() < deadline) {
        l.unlock();
        keepDrawing();
        l.lock();
        shared->done.wait_for(l, std::chrono::milliseconds(20), [&] { return shared->counted; });
    }
    if (!shared->counted) {
        vexhost::runAtNextSwap(nullptr);
        return false;
    }
    *out = shared->objects;
    return true;
}

}  // namespace endurance
