package com.vexlo.test;

import static com.vexlo.test.Harness.check;
import static com.vexlo.test.Harness.checkEquals;

import android.graphics.SurfaceTexture;
import com.vexlo.android.veximaging.VexEffectProcessor;
import com.vexlo.host.Camera;
import com.vexlo.host.Screen;
import java.lang.management.ManagementFactory;
import java.nio.ByteBuffer;
import java.nio.ByteOrder;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;
import java.util.Random;
import java.util.concurrent.atomic.AtomicBoolean;
import java.util.concurrent.atomic.AtomicInteger;
import java.util.regex.Matcher;
import java.util.regex.Pattern;
import javax.management.ObjectName;

/**
 * A seeded random run of each processor kind Java makes (the effect processor on a camera's
 * SurfaceTexture, and the preview processor, which takes the frames Java feeds it into its
 * SurfaceTexture itself) as an application drives it: effect switches and option
 * strings, captures of every kind, recordings that come and go, output windows replaced, the camera's
 * SurfaceTexture given again and swapped A, B, A, effects switched while recording and capturing,
 * release from inside the result callback with captures queued behind the delivery, and release at any
 * moment. A SurfaceTexture given back shows the camera; afterwards the process has the threads,
 * attached threads, descriptors and JNI global and weak global references it had (and -Xcheck:jni sees
 * no local reference left behind). VEX_ENDURANCE_SEED replays a run; VEX_ENDURANCE_STEPS sets its length.
 */
public final class EffectProcessorEndurance {
    private static final int STEPS =
        System.getenv("VEX_ENDURANCE_STEPS") != null ? Integer.parseInt(System.getenv("VEX_ENDURANCE_STEPS")) : 300;
    private static final int[] EFFECTS = {400, 403, 417, 425, 446, 500, 509, 510, 600, 999};
    private static final String[] OPTIONS = {"intensity=50,vignette=10", "intensity=200", "", "=,=,", "vignette="};
    /** The preview processor's selections: package specifications, one of them malformed. */
    private static final String[] SPECS = {"endurance.package,item,none", "endurance.package,item,sticker",
                                           "endurance.package,item,stamp", "endurance.package,,"};
    private static final int W = 64;
    private static final int H = 48;

    /**
     * One camera: its SurfaceTexture and, unless the processor fills the texture with the frames it is fed,
     * the feeder that fills it.
     */
    private static final class Source implements AutoCloseable {
        final SurfaceTexture texture = new SurfaceTexture(0);
        final Camera camera;
        final byte[] frame = Pictures.nv21(W, H, Pictures.QUADRANTS);
        long timestamp;

        Source(boolean fed) {
            if (fed) {
                camera = null;
            } else {
                texture.setDefaultBufferSize(W, H);
                camera = new Camera(texture);
            }
        }

        void push() { camera.push(frame, ++timestamp * 33_000_000L); }

        @Override
        public void close() {
            if (camera != null) camera.close();
            texture.release();
        }
    }

    /** One started processor with its sources and windows; what it replaced stays until it goes. */
    private static final class Run implements AutoCloseable {
        final boolean fed; // the preview processor, fed by Java
        final Source source;
        Source other;
        Screen screen = new Screen(W, H);
        Screen recording;
        final List<Screen> replaced = new ArrayList<>();
        final VexEffectProcessor processor;
        private final ByteBuffer mFed = ByteBuffer.allocateDirect(W * H * 3 / 2);
        private int mKey;
        private boolean mReleaseArmed; // under this
        final AtomicBoolean released = new AtomicBoolean();
        final AtomicInteger results = new AtomicInteger();

        Run(boolean fed) {
            this.fed = fed;
            source = new Source(fed);
            processor =
                fed ? new VexEffectProcessor(VexEffectProcessor.PROCESSOR_TYPE_PREVIEW) : new VexEffectProcessor();
            mFed.put(source.frame);
            processor.setListener((p, what, arg1, arg2, data) -> {
                results.incrementAndGet();
                synchronized (this) {
                    if (!mReleaseArmed) return;
                    mReleaseArmed = false;
                    released.set(true);
                }
                p.release();
            });
            processor.setInputSurface(source.texture);
            processor.setOutputSurface(screen.surface());
            selectPlain();
            check(processor.start(), "start");
        }

        /** The effect that shows the camera as it is. */
        void selectPlain() {
            if (fed) {
                processor.setEffect(SPECS[0], null);
            } else {
                processor.setEffect(400);
            }
        }

        void selectEffect(Random random) {
            if (fed) {
                processor.setEffect(SPECS[random.nextInt(SPECS.length)], null);
            } else {
                processor.setEffect(EFFECTS[random.nextInt(EFFECTS.length)]);
            }
        }

        /** A fed frame's metadata: key, (not read), width, height as 32-bit integers in native order. */
        private static byte[] meta(int key) {
            ByteBuffer m = ByteBuffer.allocate(16).order(ByteOrder.nativeOrder());
            return m.putInt(key).putInt(0).putInt(W).putInt(H).array();
        }

        /** One camera frame: pushed into the camera's queue, or fed to the processor. */
        void push() {
            if (fed) {
                processor.setEffectParameter(7, mFed, meta(++mKey));
            } else {
                source.push();
            }
        }

        synchronized void armRelease(boolean armed) { mReleaseArmed = armed; }

        /** Pushes a frame and waits a while for the preview. */
        void pass(long timeoutMs) {
            push();
            screen.nextFrame(timeoutMs);
        }

        /** Frames until the preview shows the camera's quadrants upright; false after the attempts. */
        boolean showsCamera() {
            for (int i = 0; i < 40; ++i) {
                push();
                byte[] frame = screen.nextFrame(i == 0 ? 5000 : 400);
                if (frame == null) continue;
                int[] corners =
                    Pictures.cornerQuadrants(frame, screen.frameWidth(), screen.frameHeight(), Pictures.QUADRANTS, 8);
                if (Arrays.equals(corners, Pictures.UPRIGHT)) return true;
            }
            return false;
        }

        void capture(Random random) {
            switch (random.nextInt(3)) {
                case 0:
                    processor.snapshot();
                    break;
                case 1:
                    processor.snapCapture();
                    break;
                default:
                    processor.takePicture(PICTURE);
            }
        }

        @Override
        public void close() {
            processor.setListener(null);
            processor.release();
            source.close();
            if (other != null) other.close();
            screen.close();
            if (recording != null) recording.close();
            for (Screen s : replaced) s.close();
        }
    }

    private static byte[] PICTURE;

    /**
     * The JNI global and weak global references the VM holds, as its thread dump counts them: {global,
     * weak}.
     */
    static int[] jniReferences() throws Exception {
        String dump = (String) ManagementFactory.getPlatformMBeanServer().invoke(
            new ObjectName("com.sun.management:type=DiagnosticCommand"), "threadPrint",
            new Object[] {new String[0]}, new String[] {String[].class.getName()});
        Matcher m = Pattern.compile("JNI global refs: (\\d+), weak refs: (\\d+)").matcher(dump);
        check(m.find(), "the thread dump counts JNI references");
        return new int[] {Integer.parseInt(m.group(1)), Integer.parseInt(m.group(2))};
    }

    private static long seed(String name) {
        String text = System.getenv("VEX_ENDURANCE_SEED");
        long seed = text != null ? Long.decode(text) : 20261229L;
        System.out.println("[ seed     ] " + name + " from Java: VEX_ENDURANCE_SEED=" + seed);
        return seed;
    }

    public static void main(String[] args) {
        Harness h = new Harness("EffectProcessorEndurance");
        h.test("a seeded random run of the effect processor gives back what it took",
               () -> randomRun(false, "effect processor"));
        h.test("a seeded random run of the preview processor gives back what it took",
               () -> randomRun(true, "preview processor"));
        h.finish();
    }

    private static void randomRun(boolean fed, String name) throws Exception {
        PICTURE = Pictures.jpegWithExif(32, 24, "Vexlo", "Endurance", 1);
        // Warm-up: the process-wide objects, a converter's first start and the VM's first thread dump.
        jniReferences();
        try (Run warm = new Run(fed)) {
            warm.processor.snapCapture();
            for (int i = 0; i < 100 && warm.results.get() == 0; ++i) warm.pass(100);
            check(warm.results.get() > 0, "warm-up result");
        }
        System.gc();
        final int[] references = jniReferences();
        final int threads = CyclesLeaveNoThreadsOrDescriptors.nativeThreads();
        final int attached = CyclesLeaveNoThreadsOrDescriptors.vmThreads();
        final int fds = CyclesLeaveNoThreadsOrDescriptors.descriptors();
        Random random = new Random(seed(name));
        Run run = new Run(fed);
        for (int step = 0; step < STEPS; ++step) {
            int roll = random.nextInt(100);
            String what = "step " + step;
            if (roll < 18) {
                run.selectEffect(random);
            } else if (roll < 26) {
                run.processor.setEffectParameter(OPTIONS[random.nextInt(OPTIONS.length)]);
            } else if (roll < 38) {
                run.capture(random);
            } else if (roll < 44) {
                // A recording begins and the effect changes between captures.
                Screen recording = new Screen(16 + 8 * random.nextInt(4), 16 + 8 * random.nextInt(3));
                run.processor.setRecordingSurface(recording.surface());
                if (run.recording != null) run.replaced.add(run.recording);
                run.recording = recording;
                for (int i = 0; i < 3; ++i) {
                    run.capture(random);
                    run.selectEffect(random);
                    run.pass(100);
                }
            } else if (roll < 47) {
                run.processor.setRecordingSurface(null);
            } else if (roll < 52) {
                // The output window replaced by a new one.
                run.replaced.add(run.screen);
                run.screen = new Screen(W, H);
                run.processor.setOutputSurface(run.screen.surface());
            } else if (roll < 57) {
                // The camera's SurfaceTexture again, or another and then the first back.
                boolean sameOne = random.nextBoolean();
                if (!sameOne) {
                    if (run.other == null) run.other = new Source(run.fed);
                    run.processor.setInputSurface(run.other.texture);
                    if (run.fed) {
                        run.push();
                    } else {
                        run.other.push();
                    }
                    run.screen.nextFrame(300);
                }
                run.processor.setInputSurface(run.source.texture);
                run.armRelease(false);
                if (!run.released.get()) {
                    run.selectPlain();
                    check(run.showsCamera(),
                        what + ": the camera after its SurfaceTexture was given "
                            + (sameOne ? "again" : "back after another"));
                }
            } else if (roll < 60) {
                // Release inside the next result, with captures queued behind it.
                run.armRelease(true);
                for (int i = 0; i < 4; ++i) {
                    run.capture(random);
                    run.pass(100);
                }
            } else if (roll < 62) {
                run.released.set(true);
                run.processor.release();
            } else if (roll < 64 || run.released.get() && roll < 70) {
                run.close();
                run = new Run(fed);
            } else {
                run.pass(300);
            }
        }
        run.close();
        CyclesLeaveNoThreadsOrDescriptors.expectBack(threads, attached, fds, "after " + STEPS + " random steps");
        System.gc();
        final int[] after = jniReferences();
        checkEquals(references[0], after[0], "JNI global references after " + STEPS + " random steps");
        checkEquals(references[1], after[1], "JNI weak global references after " + STEPS + " random steps");
    }
}
