package com.vexlo.test;

import static com.vexlo.test.Harness.check;
import static com.vexlo.test.Harness.checkEquals;
import static com.vexlo.test.Harness.checkThrows;

import android.graphics.Bitmap;
import android.graphics.SurfaceTexture;
import com.vexlo.android.camera.filter.QorFilterBufferedProcessor;
import com.vexlo.android.veximaging.VexEffectProcessor;
import java.nio.ByteBuffer;
import java.util.Arrays;

/**
 * Null and short arrays, missing objects, non-direct buffers and bitmaps of the wrong format are
 * refused before anything is read, with the exception or result each native gives.
 */
public final class BadArgumentsGiveTheirExceptions {
    private static final String NO_OBJECT = "native_setEffect_object: jobject is null";

    public static void main(String[] args) {
        Harness h = new Harness("BadArgumentsGiveTheirExceptions");

        h.test("effect parameters: missing objects throw, unusable ones are refused", () -> {
            VexEffectProcessor p = new VexEffectProcessor();
            try {
                checkThrows(NullPointerException.class, NO_OBJECT, () -> p.setEffectParameter(2, (Bitmap) null));
                checkThrows(NullPointerException.class, NO_OBJECT,
                            () -> p.setEffectParameter(7, (ByteBuffer) null, new byte[8]));
                Bitmap rgba = Bitmap.createBitmap(33, 17, Bitmap.Config.ARGB_8888);
                Bitmap rgb565 = Bitmap.createBitmap(33, 17, Bitmap.Config.RGB_565);
                check(rgba.getRowBytes() > 33 * 4, "bitmap rows are padded");
                check(p.setEffectParameter(2, rgba), "an RGBA_8888 bitmap of type 2 is taken");
                check(!p.setEffectParameter(2, rgb565), "an RGB_565 bitmap is refused");
                check(!p.setEffectParameter(4, rgba), "type 4 is not a bitmap type");
                Object notBitmap = "not a bitmap";
                check(!(Boolean) Harness.callPrivate(p, "native_setEffect_parameter_generic",
                                                     new Class<?>[] {int.class, Object.class, int.class, int.class}, 2,
                                                     notBitmap, 0, 0),
                      "an object that is no bitmap is refused");
                check(!p.setEffectParameter(7, ByteBuffer.allocate(64), new byte[8]), "a heap buffer is refused");
                check(!p.setEffectParameter(7, ByteBuffer.allocateDirect(64), null), "null metadata is refused");
                check(!p.setEffectParameter(8, ByteBuffer.allocateDirect(64), new byte[8]), "type 8 is refused");
                check(!p.setEffectParameter(1, (byte[]) null), "a null record is refused");
                check(!p.setEffectParameter((String) null), "a null text is refused");
                check(p.setEffectParameter(1, new byte[0]), "an empty record is passed");
                rgba.recycle();
                rgb565.recycle();
            } finally {
                p.release();
            }
        });

        h.test("surfaces: a missing or released texture fails setInputSurface", () -> {
            VexEffectProcessor p = new VexEffectProcessor();
            try {
                String failed = "setInputSurface failed";
                checkThrows(RuntimeException.class, failed, () -> p.setInputSurface(null));
                SurfaceTexture released = new SurfaceTexture(0);
                released.release();
                checkThrows(RuntimeException.class, failed, () -> p.setInputSurface(released));
                Class<?>[] oneObject = {Object.class};
                checkThrows(RuntimeException.class, failed,
                            () -> Harness.callPrivate(p, "native_setInputSurface", oneObject, "not a texture"));
                // Objects of another class are no surfaces: no window, no recording, and no failure.
                Harness.callPrivate(p, "native_setOutputSurface", oneObject, "not a surface");
                Harness.callPrivate(p, "native_setRecordingSurface", oneObject, "not a surface");
                p.setOutputSurface(null);
                p.setRecordingSurface(null);
            } finally {
                p.release();
            }
        });

        h.test("pictures from null arrays, heap buffers and short buffers are not taken", () -> {
            try (Rig rig = new Rig(96, 64, 96, 64)) {
                int[] seen = new int[4];
                check(rig.showUntil(Pictures.QUADRANTS, Pictures.UPRIGHT, seen), "preview " + Arrays.toString(seen));
                byte[] jpeg = Pictures.jpegWithExif(64, 48, "VexloCam", "Model 7", 1);
                ByteBuffer shortBuffer = ByteBuffer.allocateDirect(jpeg.length / 2);
                shortBuffer.put(jpeg, 0, jpeg.length / 2);
                rig.processor.takePicture((byte[]) null);
                rig.processor.takePicture(ByteBuffer.wrap(jpeg), jpeg.length);
                rig.processor.takePicture(shortBuffer, jpeg.length);
                rig.processor.takePicture(null, jpeg.length);
                // The next result is the snap capture (arg1 0 at the preview size), not a picture (arg1 1).
                rig.processor.snapCapture();
                Rig.Result r = rig.awaitResult(15000);
                check(r != null, "the snap capture arrived");
                checkEquals(0, r.arg1, "arg1 of the first result");
                int[] size = new int[2];
                Pictures.decodeRgba(r.data, size);
                checkEquals(96, size[0], "first result is the preview's width");
            }
        });

        h.test("offline: null inputs throw their NullPointerException, short arrays are refused", () -> {
            QorFilterBufferedProcessor q = new QorFilterBufferedProcessor();
            q.initialize();
            try {
                checkThrows(NullPointerException.class, "native_process_buffer: jinputbuffer is null",
                            () -> q.process((int[]) null, 2, 2));
                checkThrows(NullPointerException.class, "native_process_buffer: jinputbuffer is null",
                            () -> q.process((byte[]) null, 2, 2));
                checkThrows(NullPointerException.class, "native_process_bitmap: jinputbitmap is null",
                            () -> q.process((Bitmap) null));
                checkThrows(NullPointerException.class, "native_process_file: jinputfile is null",
                            () -> q.process(null, "out.jpg"));
                checkThrows(NullPointerException.class, "native_process_file: joutfile is null",
                            () -> q.process("in.jpg", null));
                checkThrows(IllegalArgumentException.class, null, () -> q.process(new int[3], 2, 2));
                checkThrows(IllegalArgumentException.class, null, () -> q.process(new byte[5], 2, 2));
                int[] argb = new int[4 * 4];
                Arrays.fill(argb, 0xff808080);
                int[] out = q.process(argb, 4, 4);
                check(out != null && out.length == 16, "a fitting array is processed");
            } finally {
                q.release();
            }
        });
        h.finish();
    }
}
