package com.vexlo.test;

import static com.vexlo.test.Harness.check;

import com.vexlo.android.veximaging.VexEffectProcessor;
import java.lang.ref.WeakReference;
import java.lang.reflect.Method;
import java.util.Arrays;

/**
 * release() from Java stops the render thread while frames flow and leaves an object whose calls do
 * nothing; a second set-up releases the processor it replaces.
 */
public final class ReleaseFromJava {
    // Frames already swapped are dropped; then no new frame may appear within the wait.
    private static boolean screenStaysQuiet(Rig rig) {
        while (rig.screen.nextFrame(0) != null) {}
        rig.push();
        return rig.screen.nextFrame(1000) == null;
    }

    public static void main(String[] args) {
        Harness h = new Harness("ReleaseFromJava");
        h.test("release while frames flow stops the preview; later calls do nothing", () -> {
            try (Rig rig = new Rig(96, 64, 96, 64)) {
                int[] seen = new int[4];
                check(rig.showUntil(Pictures.QUADRANTS, Pictures.UPRIGHT, seen), "preview " + Arrays.toString(seen));
                rig.processor.snapshot();
                rig.processor.release();
                check(screenStaysQuiet(rig), "no frame after release");
                check(!rig.processor.start(), "start after release");
                check(!rig.processor.setEffect(401), "setEffect after release");
                rig.processor.snapCapture();
                rig.processor.release();
            }
        });
        h.test("a second set-up releases the running processor", () -> {
            try (Rig rig = new Rig(96, 64, 96, 64)) {
                int[] seen = new int[4];
                check(rig.showUntil(Pictures.QUADRANTS, Pictures.UPRIGHT, seen), "preview " + Arrays.toString(seen));
                Method setup = VexEffectProcessor.class.getDeclaredMethod("native_setup", Object.class);
                setup.setAccessible(true);
                setup.invoke(rig.processor, new WeakReference<VexEffectProcessor>(rig.processor));
                check(screenStaysQuiet(rig), "the replaced processor no longer draws");
                check(rig.processor.setEffect(400), "the new processor answers");
            }
        });
        h.test("release right after a capture request", () -> {
            for (int i = 0; i < 3; ++i) {
                try (Rig rig = new Rig(96, 64, 96, 64)) {
                    int[] seen = new int[4];
                    check(rig.showUntil(Pictures.QUADRANTS, Pictures.UPRIGHT, seen), "preview");
                    rig.processor.takePicture(Pictures.jpegWithExif(64, 48, "VexloCam", "Model 7", 1));
                    rig.processor.snapCapture();
                    rig.push();
                }
            }
        });
        h.finish();
    }
}
