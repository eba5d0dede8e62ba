package com.vexlo.test;

import static com.vexlo.test.Harness.check;
import static com.vexlo.test.Harness.checkEquals;

import android.graphics.SurfaceTexture;
import com.vexlo.android.veximaging.VexEffectProcessor;
import com.vexlo.host.Screen;
import java.nio.ByteBuffer;
import java.nio.ByteOrder;
import java.util.Arrays;
import java.util.concurrent.BlockingQueue;
import java.util.concurrent.LinkedBlockingQueue;
import java.util.concurrent.TimeUnit;

/** A processor set up with type 1 shows the frames Java feeds it through direct buffers, upright. */
public final class FedFramesReachThePreview {
    static final int W = 96;
    static final int H = 64;

    /** Metadata of a frame: key, (not read), width, height as 32-bit integers in native order. */
    static byte[] meta(int key, int width, int height) {
        ByteBuffer m = ByteBuffer.allocate(16).order(ByteOrder.nativeOrder());
        m.putInt(key).putInt(0).putInt(width).putInt(height);
        return m.array();
    }

    public static void main(String[] args) {
        Harness h = new Harness("FedFramesReachThePreview");
        h.test("fed frames are shown upright and a snapshot comes back at their size", () -> {
            // No default size: the queue's buffers take the size the processor asks for.
            SurfaceTexture texture = new SurfaceTexture(0);
            Screen screen = new Screen(W, H);
            VexEffectProcessor processor = new VexEffectProcessor(VexEffectProcessor.PROCESSOR_TYPE_PREVIEW);
            BlockingQueue<Rig.Result> results = new LinkedBlockingQueue<>();
            try {
                processor.setListener((p, what, arg1, arg2, data) -> results.add(new Rig.Result(what, arg1, arg2, data)));
                processor.setInputSurface(texture);
                processor.setOutputSurface(screen.surface());
                processor.setCameraMode(0);
                check(processor.setEffect("fed.frames,item,none", null), "package selection");
                check(processor.start(), "start");

                byte[] nv21 = Pictures.nv21(W, H, Pictures.QUADRANTS);
                ByteBuffer frame = ByteBuffer.allocateDirect(nv21.length);
                frame.put(nv21);
                int[] seen = new int[4];
                boolean shown = false;
                for (int key = 1; key <= 40 && !shown; ++key) {
                    check(processor.setEffectParameter(7, frame, meta(key, W, H)), "frame feed");
                    byte[] rgba = screen.nextFrame(key == 1 ? 5000 : 1000);
                    if (rgba == null) continue;
                    seen = Pictures.cornerQuadrants(rgba, screen.frameWidth(), screen.frameHeight(),
                                                    Pictures.QUADRANTS, 8);
                    shown = Arrays.equals(seen, Pictures.UPRIGHT);
                }
                check(shown, "corners seen last: " + Arrays.toString(seen));
                checkEquals(W, screen.frameWidth(), "frame width");

                // Another type is not a frame.
                check(!processor.setEffectParameter(8, frame, meta(99, W, H)), "type 8 refused");

                processor.snapshot();
                Rig.Result r = results.poll(10, TimeUnit.SECONDS);
                check(r != null, "snapshot delivered");
                checkEquals(VexEffectProcessor.EVENT_NV21, r.what, "snapshot event");
                checkEquals(W * H * 3 / 2, r.data.length, "snapshot bytes");
            } finally {
                processor.release();
                screen.close();
                texture.release();
            }
        });
        h.finish();
    }
}
