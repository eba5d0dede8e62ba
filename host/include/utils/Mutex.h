// Mutual exclusion lock; any thread.
#pragma once
#include <pthread.h>

#include "utils/Errors.h"

namespace android {

// Declared ahead because Condition.h includes this header; the friend declaration below needs just
// the name.
class Condition;

class Mutex {
  public:
    enum { PRIVATE = 0, SHARED = 1 };
    Mutex() { pthread_mutex_init(&mMutex, nullptr); }
    explicit Mutex(const char*) : Mutex() {}
    explicit Mutex(int, const char* = nullptr) : Mutex() {}
    ~Mutex() { pthread_mutex_destroy(&mMutex); }

    // The pthread calls return positive errno values; negated they fit status_t, so 0 stays OK and
    // tryLock on a held mutex gives -EBUSY.
    status_t lock() { return -pthread_mutex_lock(&mMutex); }
    void unlock() { pthread_mutex_unlock(&mMutex); }
    status_t tryLock() { return -pthread_mutex_trylock(&mMutex); }

    // Holds the mutex for a scope and releases it on each way out, early returns included. It
    // keeps a reference, so the mutex must outlive it, and the pointer form needs a non-null
    // mutex.
    class Autolock {
      public:
        explicit Autolock(Mutex& mutex) : mLock(mutex) { mLock.lock(); }
        explicit Autolock(Mutex* mutex) : mLock(*mutex) { mLock.lock(); }
        ~Autolock() { mLock.unlock(); }

      private:
        Mutex& mLock;
        Autolock(const Autolock&) = delete;
        Autolock& operator=(const Autolock&) = delete;
    };

  private:
    friend class Condition;
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;
    pthread_mutex_t mMutex;
};

typedef Mutex::Autolock AutoMutex;

}  // namespace android
