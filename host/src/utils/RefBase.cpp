/*
 * Counts strong and weak references in a separately allocated block that can outlive the object.
 * Each strong reference also holds a weak one, so the block stays valid until the last decWeak.
 * Normally decStrong deletes the object and decWeak the block; an object that was never strongly
 * held is deleted by decWeak instead.
 */
#include "utils/RefBase.h"

namespace android {

namespace {
// Marks a strong count that was never raised. It is far above ordinary counts, which tells "not
// yet held" apart from 0, "already gone".
constexpr int32_t kInitialStrongValue = 1 << 28;
}

class RefBase::weakref_impl : public RefBase::weakref_type {
  public:
    explicit weakref_impl(RefBase* base) : mStrong(kInitialStrongValue), mWeak(0), mBase(base) {}
    std::atomic<int32_t> mStrong;
    std::atomic<int32_t> mWeak;
    RefBase* const mBase;
};

RefBase::RefBase() : mRefs(new weakref_impl(this)) {}

RefBase::~RefBase() {
    // While weak references exist the counts outlive the object; the last one frees them.
    if (mRefs->mWeak.load(std::memory_order_relaxed) == 0) delete mRefs;
}

void RefBase::onFirstRef() {}
void RefBase::onLastStrongRef(const void*) {}

void RefBase::incStrong(const void* id) const {
    mRefs->incWeak(id);
    const int32_t c = mRefs->mStrong.fetch_add(1, std::memory_order_relaxed);
    if (c != kInitialStrongValue) return;
    // Subtracts the marker instead of storing 1, because another thread may have added its
    // reference in between. Alone, the count goes 268435456, 268435457, 1; with a second thread it
    // ends at 2.
    mRefs->mStrong.fetch_sub(kInitialStrongValue, std::memory_order_relaxed);
    const_cast<RefBase*>(this)->onFirstRef();
}

void RefBase::forceIncStrong(const void* id) const {
    incStrong(id);
}

void RefBase::decStrong(const void* id) const {
    // Kept in a local because delete this ends the member mRefs, while the block is still needed
    // for decWeak. The weak count held by this strong reference stops the destructor from freeing
    // the block.
    weakref_impl* const refs = mRefs;
    // acq_rel rather than release plus an acquire fence: the same ordering, and one that TSan can see.
    const int32_t c = refs->mStrong.fetch_sub(1, std::memory_order_acq_rel);
    if (c == 1) {
        const_cast<RefBase*>(this)->onLastStrongRef(id);
        delete this;
    }
    refs->decWeak(id);
}

int32_t RefBase::getStrongCount() const {
    return mRefs->mStrong.load(std::memory_order_relaxed);
}

RefBase::weakref_type* RefBase::createWeak(const void* id) const {
    mRefs->incWeak(id);
    return mRefs;
}

RefBase::weakref_type* RefBase::getWeakRefs() const {
    return mRefs;
}

RefBase* RefBase::weakref_type::refBase() const {
    return static_cast<const weakref_impl*>(this)->mBase;
}

void RefBase::weakref_type::incWeak(const void*) {
    static_cast<weakref_impl*>(this)->mWeak.fetch_add(1, std::memory_order_relaxed);
}

void RefBase::weakref_type::decWeak(const void*) {
    weakref_impl* const impl = static_cast<weakref_impl*>(this);
    const int32_t c = impl->mWeak.fetch_sub(1, std::memory_order_acq_rel);
    if (c != 1) return;
    // In this case the block goes too: the destructor finds the weak count at 0 and deletes it.
    if (impl->mStrong.load(std::memory_order_relaxed) == kInitialStrongValue) {
        // Only ever weakly held: the object dies with its last weak reference.
        delete impl->mBase;
    } else {
        // The object is gone already; the counts go with the last weak reference.
        delete impl;
    }
}

bool RefBase::weakref_type::attemptIncStrong(const void* id) {
    // Taken up front because a successful promotion owns a weak count as well; a failed one gives
    // it back at the end.
    incWeak(id);
    weakref_impl* const impl = static_cast<weakref_impl*>(this);
    int32_t c = impl->mStrong.load(std::memory_order_relaxed);
    while (c > 0 && c != kInitialStrongValue) {
        // A plain add could revive an object whose count just fell to 0. The exchange adds one
        // only if the count is unchanged, and otherwise reloads c for another try.
        if (impl->mStrong.compare_exchange_weak(c, c + 1, std::memory_order_relaxed)) return true;
    }
    if (c == kInitialStrongValue) {
        c = impl->mStrong.fetch_add(1, std::memory_order_relaxed);
        if (c == kInitialStrongValue) {
            impl->mStrong.fetch_sub(kInitialStrongValue, std::memory_order_relaxed);
            impl->mBase->onFirstRef();
            return true;
        }
        if (c > 0 && c != kInitialStrongValue) return true;
        impl->mStrong.fetch_sub(1, std::memory_order_relaxed);
    }
    decWeak(id);
    return false;
}

int32_t RefBase::weakref_type::getWeakCount() const {
    return static_cast<const weakref_impl*>(this)->mWeak.load(std::memory_order_relaxed);
}

}  // namespace android
