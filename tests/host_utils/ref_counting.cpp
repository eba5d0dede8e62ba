/*
 * Pins down when an object held through sp and wp is deleted. Each test keeps its own atomic
 * counter outside the object, so the count can still be read once the object is gone.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "utils/RefBase.h"

using android::RefBase;
using android::sp;
using android::wp;

namespace {

struct Counted : public virtual RefBase {
    explicit Counted(std::atomic<int>* alive) : mAlive(alive) { ++*mAlive; }
    ~Counted() override { --*mAlive; }
    void onFirstRef() override { ++firstRefs; }
    std::atomic<int>* mAlive;
    int firstRefs = 0;
};

TEST(RefCounting, LastStrongReferenceDeletesAndWeakCannotRevive) {
    std::atomic<int> alive{0};
    wp<Counted> weak;
    {
        // onFirstRef runs when the first strong reference is taken, after the constructor, and not
        // again for b.
        sp<Counted> a = new Counted(&alive);
        EXPECT_EQ(1, a->firstRefs);
        sp<Counted> b = a;
        weak = a;
        EXPECT_EQ(2, a->getStrongCount());
        sp<Counted> promoted = weak.promote();
        ASSERT_NE(nullptr, promoted.get());
        // a, b and promoted each hold one.
        EXPECT_EQ(3, a->getStrongCount());
        EXPECT_EQ(1, alive.load());
    }
    EXPECT_EQ(0, alive.load());
    EXPECT_EQ(nullptr, weak.promote().get());
}

TEST(RefCounting, ObjectOnlyHeldWeaklyDiesWithItsLastWeakReference) {
    std::atomic<int> alive{0};
    {
        // No strong reference ever exists here, so the weak one alone decides the lifetime.
        wp<Counted> weak = new Counted(&alive);
        EXPECT_EQ(1, alive.load());
    }
    EXPECT_EQ(0, alive.load());
}

TEST(RefCounting, ConcurrentCopiesAndPromotionsKeepCountsRight) {
    std::atomic<int> alive{0};
    sp<Counted> shared = new Counted(&alive);
    wp<Counted> weak = shared;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 10000; ++i) {
                sp<Counted> copy = shared;
                // shared holds the object until the threads are joined, so promotion has no reason
                // to fail.
                sp<Counted> p = weak.promote();
                EXPECT_NE(nullptr, p.get());
            }
        });
    }
    for (auto& t : threads) t.join();
    // All 4 x 10000 copies and promotions have been released, leaving only shared.
    EXPECT_EQ(1, shared->getStrongCount());
    shared.clear();
    EXPECT_EQ(0, alive.load());
}

}  // namespace
