package com.vexlo.test;

import static com.vexlo.test.Harness.check;
import static com.vexlo.test.Harness.checkEquals;
import static com.vexlo.test.Harness.checkThrows;

import android.content.res.AssetManager;
import android.graphics.Bitmap;
import android.graphics.SurfaceTexture;
import android.view.Surface;
import com.vexlo.host.Camera;
import com.vexlo.host.GLContext;
import com.vexlo.host.Screen;
import java.nio.ByteBuffer;
import java.util.Arrays;

/** The host's Java classes: padded bitmaps, camera pushes, released textures and a GL context. */
public final class HostClassesKeepTheirContracts {
    public static void main(String[] args) {
        Harness h = new Harness("HostClassesKeepTheirContracts");
        h.test("bitmap rows are padded and pixels round-trip tightly packed", () -> {
            Bitmap b = Bitmap.createBitmap(5, 3, Bitmap.Config.ARGB_8888);
            check(b.getRowBytes() > 5 * 4 && b.getRowBytes() % 4 == 0, "padded stride " + b.getRowBytes());
            byte[] pixels = new byte[5 * 3 * 4];
            for (int i = 0; i < pixels.length; ++i) pixels[i] = (byte) (i * 7);
            b.copyPixelsFromBuffer(ByteBuffer.wrap(pixels));
            ByteBuffer back = ByteBuffer.allocate(pixels.length);
            b.copyPixelsToBuffer(back);
            check(Arrays.equals(pixels, back.array()), "pixels come back unchanged");
            b.recycle();
            check(b.isRecycled(), "recycled");
            checkThrows(IllegalStateException.class, null, b::getRowBytes);
            checkThrows(IllegalArgumentException.class, null, () -> Bitmap.createBitmap(0, 3, Bitmap.Config.RGB_565));
        });
        h.test("the camera checks its frames and stops with its texture", () -> {
            SurfaceTexture texture = new SurfaceTexture(0);
            texture.setDefaultBufferSize(6, 4);
            try (Camera camera = new Camera(texture)) {
                check(camera.push(Pictures.nv21(6, 4, Pictures.QUADRANTS), 1), "a fitting frame is queued");
                checkThrows(IllegalArgumentException.class, null, () -> camera.push(new byte[10], 2));
                checkThrows(NullPointerException.class, null, () -> camera.push(null, 3));
                texture.release();
                check(!camera.push(Pictures.nv21(6, 4, Pictures.QUADRANTS), 4), "no push once the texture is gone");
            }
            checkThrows(IllegalArgumentException.class, null, () -> new Camera(texture));
            check(!new Surface(texture).isValid(), "no window over a released texture");
            checkThrows(NullPointerException.class, null, () -> new AssetManager(null));
        });
        h.test("a screen hands out one surface and times out without frames", () -> {
            try (Screen screen = new Screen(8, 6)) {
                Surface surface = screen.surface();
                check(surface == screen.surface(), "the same surface each time");
                checkEquals(8, surface.getWidth(), "surface width");
                check(screen.nextFrame(10) == null, "no frame yet");
                screen.close();
                check(screen.surface() == null && screen.nextFrame(10) == null, "nothing after close");
            }
        });
        h.test("a GL context is current on the calling thread only while made so", () -> {
            try (GLContext gl = new GLContext(4, 2)) {
                checkThrows(IllegalStateException.class, null, () -> gl.readPixels(0, 0, 4, 2));
                check(gl.makeCurrent(), "made current");
                checkEquals(4 * 2 * 4, gl.readPixels(0, 0, 4, 2).length, "pixels of the pbuffer");
                checkThrows(IllegalArgumentException.class, null, () -> gl.readPixels(0, 0, 5, 2));
                gl.releaseCurrent();
                checkThrows(IllegalStateException.class, null, () -> gl.readPixels(0, 0, 4, 2));
            }
        });
        h.finish();
    }
}
