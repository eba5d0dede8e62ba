package com.vexlo.test;

import static com.vexlo.test.Harness.check;
import static com.vexlo.test.Harness.checkThrows;

import android.graphics.SurfaceTexture;
import com.vexlo.android.veximaging.VexEffectThumbnailProcessor;
import com.vexlo.host.GLContext;
import java.nio.ByteBuffer;
import java.nio.ByteOrder;

/**
 * A thumbnail grid drawn from Java as an application draws it: its own GL context current, camera frames
 * handed over as NV21, one cell per effect, the pixels read back from the context.
 */
public final class ThumbnailGridFromJava {
    private static final int CAMERA_WIDTH = 64;
    private static final int CAMERA_HEIGHT = 48;
    private static final int CELL = 48;
    private static final String PROVIDER = "com.vexlo.android.provider.filterprovider";
    private static final String SMART = PROVIDER + ".libsmartfilter.so";
    private static final float[] IDENTITY = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    private static final float[] TEXCOORDS = {0, 0, 1, 0, 1, 1, 0, 1};

    private ThumbnailGridFromJava() {}

    /** A smart-filter record with only the saturation set; 52 little-endian bytes. */
    private static byte[] saturationRecord(float saturation) {
        ByteBuffer record = ByteBuffer.allocate(52).order(ByteOrder.LITTLE_ENDIAN);
        record.putFloat(0, saturation);
        return record.array();
    }

    /** The rectangle of column (of two) in clip space; y0 is the top edge. */
    private static float[] cellRect(int column) { return new float[] {-1.0f + column, 1.0f, column, -1.0f}; }

    /**
     * The colour shown at the centre of the image of camera quadrant q in the cell of column: cells show
     * the camera upright and mirrored left to right.
     */
    private static int[] shown(byte[] rgba, int width, int column, int q) {
        int x = column * CELL + CELL / 4 + ((q % 2 == 0) ? CELL / 2 : 0);
        int y = CELL / 4 + (q / 2) * CELL / 2; // rows top first
        int o = (y * width + x) * 4;
        return new int[] {rgba[o] & 0xff, rgba[o + 1] & 0xff, rgba[o + 2] & 0xff};
    }

    private static void checkNear(int[] want, int[] got, String what) {
        for (int i = 0; i < 3; ++i) {
            if (Math.abs(want[i] - got[i]) > 4) {
                throw new AssertionError(what + ": expected (" + want[0] + "," + want[1] + "," + want[2] + "), got ("
                    + got[0] + "," + got[1] + "," + got[2] + ")");
            }
        }
    }

    public static void main(String[] args) {
        Harness h = new Harness("ThumbnailGridFromJava");
        h.test("a pass-through and a smart-filter cell side by side", () -> {
            try (GLContext context = new GLContext(2 * CELL, CELL)) {
                check(context.makeCurrent(), "makeCurrent");
                SurfaceTexture texture = new SurfaceTexture(0);
                texture.setDefaultBufferSize(CAMERA_WIDTH, CAMERA_HEIGHT);
                VexEffectThumbnailProcessor processor = new VexEffectThumbnailProcessor();
                processor.initialize(0);
                processor.setSurfaceTexture(texture, CAMERA_WIDTH, CAMERA_HEIGHT);
                processor.initExternalEffect(1, SMART, PROVIDER);
                processor.setPreviewData(
                    CAMERA_WIDTH, CAMERA_HEIGHT, Pictures.nv21(CAMERA_WIDTH, CAMERA_HEIGHT, Pictures.QUADRANTS));
                processor.setEffect(1);
                processor.setEffectParameter(4, saturationRecord(-200.0f));  // every colour to its grey

                processor.setEffect(0);
                processor.draw(IDENTITY, cellRect(0), TEXCOORDS, 0.0f);
                processor.setEffect(1);
                processor.draw(IDENTITY, cellRect(1), TEXCOORDS, 0.0f);
                byte[] rgba = context.readPixels(0, 0, 2 * CELL, CELL);
                for (int q = 0; q < 4; ++q) {
                    int[] camera = Pictures.expected(Pictures.QUADRANTS, q);
                    checkNear(camera, shown(rgba, 2 * CELL, 0, q), "pass-through quadrant " + q);
                    int grey = Math.round((camera[0] + camera[1] + camera[2]) * 0.333f);
                    checkNear(new int[] {grey, grey, grey}, shown(rgba, 2 * CELL, 1, q), "smart-filter quadrant " + q);
                }
                // Back to neutral values for any later thumbnail of this process.
                processor.setEffectParameter(4, saturationRecord(0.0f));
                processor.release();
                texture.release();
                context.releaseCurrent();
            }
        });
        h.test("bad calls give their exception or do nothing", () -> {
            try (GLContext context = new GLContext(CELL, CELL)) {
                check(context.makeCurrent(), "makeCurrent");
                VexEffectThumbnailProcessor processor = new VexEffectThumbnailProcessor();
                processor.initialize(0);
                checkThrows(RuntimeException.class, "setSurfaceTexture failed",
                    () -> processor.setSurfaceTexture(null, CAMERA_WIDTH, CAMERA_HEIGHT));
                SurfaceTexture released = new SurfaceTexture(0);
                released.release();
                checkThrows(RuntimeException.class, "setSurfaceTexture failed",
                    () -> processor.setSurfaceTexture(released, CAMERA_WIDTH, CAMERA_HEIGHT));
                // Null and short arrays are refused without harm.
                processor.draw(null, cellRect(0), TEXCOORDS, 0.0f);
                processor.draw(IDENTITY, new float[3], TEXCOORDS, 0.0f);
                processor.setPreviewData(CAMERA_WIDTH, CAMERA_HEIGHT, new byte[10]);
                processor.setPreviewData(CAMERA_WIDTH, CAMERA_HEIGHT, null);
                processor.setEffectParameter(4, null);
                processor.release();
                // After release every call finds no native object.
                processor.release();
                processor.setEffect(1);
                processor.draw(IDENTITY, cellRect(0), TEXCOORDS, 0.0f);
                context.releaseCurrent();
            }
        });
        h.finish();
    }
}
