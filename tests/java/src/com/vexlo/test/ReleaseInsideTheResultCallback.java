package com.vexlo.test;

import static com.vexlo.test.Harness.check;

import java.util.concurrent.CountDownLatch;
import java.util.concurrent.TimeUnit;
import java.util.concurrent.atomic.AtomicBoolean;

/**
 * release() from inside the result callback, while more captures are asked for behind the one being
 * delivered, returns; the callback's thread leaves no local references behind and the process is left
 * with the threads, attached threads and descriptors it had before.
 */
public final class ReleaseInsideTheResultCallback {
    public static void main(String[] args) {
        Harness h = new Harness("ReleaseInsideTheResultCallback");
        h.test("release inside the callback with captures queued behind it", () -> {
            // Warm-up: the process-wide objects and the converter's first start exist from here on.
            try (Rig warm = new Rig(64, 48, 64, 48)) {
                warm.processor.snapCapture();
                check(warm.awaitResult(10000) != null, "warm-up result");
            }
            final int threads = CyclesLeaveNoThreadsOrDescriptors.nativeThreads();
            final int attached = CyclesLeaveNoThreadsOrDescriptors.vmThreads();
            final int fds = CyclesLeaveNoThreadsOrDescriptors.descriptors();
            for (int round = 0; round < 3; ++round) {
                Rig rig = new Rig(64, 48, 64, 48);
                CountDownLatch entered = new CountDownLatch(1);
                CountDownLatch go = new CountDownLatch(1);
                CountDownLatch released = new CountDownLatch(1);
                AtomicBoolean first = new AtomicBoolean(true);
                rig.processor.setListener((p, what, arg1, arg2, data) -> {
                    if (!first.getAndSet(false)) return;
                    entered.countDown();
                    try {
                        go.await();
                    } catch (InterruptedException e) {
                        Thread.currentThread().interrupt();
                    }
                    p.release();
                    released.countDown();
                });
                rig.processor.snapCapture();
                for (int i = 0; i < 100 && entered.getCount() != 0; ++i) {
                    rig.push();
                    rig.screen.nextFrame(200);
                }
                check(entered.await(10, TimeUnit.SECONDS), "the first result");
                // More captures while the first is delivered: two wait in the converter's queue and the
                // render thread posts the next.
                for (int i = 0; i < 6; ++i) {
                    rig.processor.snapshot();
                    rig.push();
                    rig.screen.nextFrame(200);
                    rig.push();
                    rig.screen.nextFrame(200);
                }
                go.countDown();
                check(released.await(20, TimeUnit.SECONDS), "release inside the callback returned");
                rig.close();
            }
            CyclesLeaveNoThreadsOrDescriptors.expectBack(threads, attached, fds, "after releases inside the callback");
        });
        h.finish();
    }
}
