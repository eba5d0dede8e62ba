package com.vexlo.test;

import static com.vexlo.test.Harness.check;
import static com.vexlo.test.Harness.checkEquals;

import android.view.Surface;
import com.vexlo.host.Screen;
import java.io.File;
import java.nio.file.Files;
import java.util.Arrays;

/**
 * Create/start/release cycles and effect switches from Java leave the process's native threads, its
 * threads attached to the VM and its file descriptors where they were after a warm-up cycle. (A local
 * or global reference that the bindings leak shows as a -Xcheck:jni warning, which fails the run.)
 */
public final class CyclesLeaveNoThreadsOrDescriptors {
    private static final int CYCLES = 200;
    private static final int SWITCHES = 1000;
    private static final int[] EFFECTS = {400, 403, 417, 425, 446, 500, 509, 510, 600, 999};

    /**
     * Helper threads that come and go as their owners like: the VM's compilers and collector workers, and
     * the shader cache's writers of the GL driver ("disk$0", "disk$1", ...), which it adds when its queue
     * backs up under load.
     */
    private static boolean vmHelper(String name) {
        return name.contains("Compiler") || name.startsWith("GC Thread") || name.startsWith("G1 ")
                || name.contains("disk$");
    }

    /** The threads of this process but the VM's helpers. */
    static int nativeThreads() throws Exception {
        int count = 0;
        File[] tasks = new File("/proc/self/task").listFiles();
        if (tasks == null) return -1;
        for (File task : tasks) {
            String name;
            try {
                name = new String(Files.readAllBytes(task.toPath().resolve("comm"))).trim();
            } catch (java.io.IOException gone) {
                continue;  // ended while listed
            }
            if (!vmHelper(name)) count++;
        }
        return count;
    }

    static int descriptors() {
        String[] fds = new File("/proc/self/fd").list();
        return fds == null ? -1 : fds.length;
    }

    /** Java threads, native threads attached to the VM included. */
    static int vmThreads() {
        return Thread.getAllStackTraces().size();
    }

    interface Count {
        int get() throws Exception;
    }

    /** The count once it has fallen to atMost (a joined thread leaves /proc a moment later), else the last one. */
    private static int fallenTo(Count count, int atMost) throws Exception {
        long deadline = System.nanoTime() + 5_000_000_000L;
        int value = count.get();
        while (value > atMost && System.nanoTime() < deadline) {
            Thread.sleep(1);
            value = count.get();
        }
        return value;
    }

    private static void cycle(int effect) throws Exception {
        try (Rig rig = new Rig(64, 48, 64, 48)) {
            check(rig.processor.setEffect(effect), "setEffect " + effect);
            check(rig.push(), "push");
            check(rig.screen.nextFrame(5000) != null, "a frame of effect " + effect);
        }
    }

    /** The names of this process's threads, for a failure's message. */
    private static String threadNames() throws Exception {
        StringBuilder names = new StringBuilder();
        File[] tasks = new File("/proc/self/task").listFiles();
        for (File task : tasks == null ? new File[0] : tasks) {
            try {
                names.append(new String(Files.readAllBytes(task.toPath().resolve("comm"))).trim()).append("; ");
            } catch (java.io.IOException gone) {
                // ended while listed
            }
        }
        return names.toString();
    }

    static void expectBack(int threads, int attached, int fds, String after) throws Exception {
        int now = fallenTo(CyclesLeaveNoThreadsOrDescriptors::nativeThreads, threads);
        if (now != threads) checkEquals(threads, now, "threads " + after + ": " + threadNames());
        checkEquals(attached, fallenTo(CyclesLeaveNoThreadsOrDescriptors::vmThreads, attached),
                    "threads attached to the VM " + after);
        checkEquals(fds, fallenTo(CyclesLeaveNoThreadsOrDescriptors::descriptors, fds), "file descriptors " + after);
    }

    public static void main(String[] args) {
        Harness h = new Harness("CyclesLeaveNoThreadsOrDescriptors");
        h.test("create, start and release cycles", () -> {
            cycle(400);  // warm-up: the process-wide objects exist from here on
            System.gc();
            int threads = nativeThreads();
            int attached = vmThreads();
            int fds = descriptors();
            for (int i = 0; i < CYCLES; ++i) cycle(EFFECTS[i % EFFECTS.length]);
            expectBack(threads, attached, fds, "after " + CYCLES + " cycles");
        });
        h.test("effect switches while frames flow, with captures", () -> {
            try (Rig rig = new Rig(64, 48, 64, 48)) {
                int[] seen = new int[4];
                check(rig.showUntil(Pictures.QUADRANTS, Pictures.UPRIGHT, seen), "preview " + Arrays.toString(seen));
                // Warm-up: the first capture starts the processor's converter thread, which stays.
                rig.processor.snapCapture();
                check(rig.awaitResult(10000) != null, "the first capture");
                int threads = nativeThreads();
                int attached = vmThreads();
                int fds = descriptors();
                java.util.Random random = new java.util.Random(20261229L);
                for (int i = 0; i < SWITCHES; ++i) {
                    check(rig.processor.setEffect(EFFECTS[random.nextInt(EFFECTS.length)]), "switch " + i);
                    if (i % 10 == 9) {
                        rig.processor.setEffectParameter("intensity=" + random.nextInt(100));
                        check(rig.push(), "push");
                        check(rig.screen.nextFrame(5000) != null, "a frame after switch " + i);
                    }
                    if (i % 100 == 99) {
                        rig.processor.snapCapture();
                        check(rig.awaitResult(10000) != null, "a capture after switch " + i);
                    }
                }
                // A recording surface that comes and goes.
                try (Screen recording = new Screen(32, 24)) {
                    Surface surface = recording.surface();
                    rig.processor.setRecordingSurface(surface);
                    check(rig.push(), "push");
                    check(rig.screen.nextFrame(5000) != null, "a frame while recording");
                    rig.processor.setRecordingSurface(null);
                }
                check(rig.processor.setEffect(400), "the plain effect");
                check(rig.push(), "push");
                check(rig.screen.nextFrame(5000) != null, "a frame after the switches");
                expectBack(threads, attached, fds, "after " + SWITCHES + " switches");
            }
        });
        h.finish();
    }
}
