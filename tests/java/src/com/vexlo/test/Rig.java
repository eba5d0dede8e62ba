package com.vexlo.test;

import android.graphics.SurfaceTexture;
import com.vexlo.android.veximaging.VexEffectProcessor;
import com.vexlo.host.Camera;
import com.vexlo.host.Screen;
import java.util.Arrays;
import java.util.concurrent.BlockingQueue;
import java.util.concurrent.LinkedBlockingQueue;
import java.util.concurrent.TimeUnit;

/** One effect processor driven from Java: camera -> SurfaceTexture -> processor -> screen, results queued. */
public final class Rig implements AutoCloseable {
    /** One result as postEventFromNative delivered it. */
    public static final class Result {
        public final int what;
        public final int arg1;
        public final int arg2;
        public final byte[] data;

        Result(int what, int arg1, int arg2, byte[] data) {
            this.what = what;
            this.arg1 = arg1;
            this.arg2 = arg2;
            this.data = data;
        }
    }

    public final int cameraWidth;
    public final int cameraHeight;
    public final SurfaceTexture texture;
    public final Camera camera;
    public final Screen screen;
    public final VexEffectProcessor processor;
    public final BlockingQueue<Result> results = new LinkedBlockingQueue<>();
    public volatile RuntimeException throwFromListener;
    private byte[] mFrame;
    private long mTimestamp;

    public Rig(int cameraWidth, int cameraHeight, int previewWidth, int previewHeight, int cameraMode,
               int[][] quadrants) {
        this.cameraWidth = cameraWidth;
        this.cameraHeight = cameraHeight;
        texture = new SurfaceTexture(0);
        texture.setDefaultBufferSize(cameraWidth, cameraHeight);
        camera = new Camera(texture);
        screen = new Screen(previewWidth, previewHeight);
        mFrame = Pictures.nv21(cameraWidth, cameraHeight, quadrants);
        processor = new VexEffectProcessor();
        processor.setListener((p, what, arg1, arg2, data) -> {
            results.add(new Result(what, arg1, arg2, data));
            RuntimeException fault = throwFromListener;
            if (fault != null) throw fault;
        });
        processor.setInputSurface(texture);
        processor.setOutputSurface(screen.surface());
        processor.setCameraMode(cameraMode);
        processor.setEffect(400);
        Harness.check(processor.start(), "start");
    }

    public Rig(int cameraWidth, int cameraHeight, int previewWidth, int previewHeight) {
        this(cameraWidth, cameraHeight, previewWidth, previewHeight, 0, Pictures.QUADRANTS);
    }

    /** The NV21 picture of the camera's next pushes (cameraWidth x cameraHeight). */
    public void setFrame(byte[] nv21) {
        mFrame = nv21;
    }

    public boolean push() {
        return camera.push(mFrame, ++mTimestamp * 33_000_000L);
    }

    /**
     * Pushes frames one at a time until the screen shows the quadrants at the corners as given; false
     * after the attempts. The last corners seen go to seen.
     */
    public boolean showUntil(int[][] quadrants, int[] corners, int[] seen) {
        for (int i = 0; i < 60; ++i) {
            push();
            byte[] frame;
            while ((frame = screen.nextFrame(i == 0 ? 5000 : 400)) != null) {
                int[] now = Pictures.cornerQuadrants(frame, screen.frameWidth(), screen.frameHeight(), quadrants, 8);
                System.arraycopy(now, 0, seen, 0, 4);
                if (Arrays.equals(now, corners)) return true;
            }
        }
        return false;
    }

    /** Pushes frames until a result arrives; null after about timeoutMs. */
    public Result awaitResult(long timeoutMs) throws InterruptedException {
        long deadline = System.nanoTime() + timeoutMs * 1_000_000L;
        while (System.nanoTime() < deadline) {
            push();
            Result r = results.poll(100, TimeUnit.MILLISECONDS);
            if (r != null) return r;
        }
        return null;
    }

    @Override
    public void close() {
        processor.release();
        camera.close();
        screen.close();
        texture.release();
    }
}
