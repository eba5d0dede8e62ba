package com.vexlo.test;

import static com.vexlo.test.Harness.check;
import static com.vexlo.test.Harness.checkEquals;

import com.vexlo.android.veximaging.VexEffectProcessor;
import java.nio.ByteBuffer;
import java.util.Arrays;
import java.util.Map;

/**
 * Captures come back through postEventFromNative: a picture from a byte array or a direct buffer as
 * event 2 (arg1 0 or 1) with its EXIF tags intact, a snapshot as event 3 (NV21); a listener that throws
 * loses only its own event.
 */
public final class PictureCaptureKeepsExif {
    static final int CAMERA_W = 96;
    static final int CAMERA_H = 64;
    static final int PICTURE_W = 160;
    static final int PICTURE_H = 120;

    private static Rig startedAndShowing() {
        Rig rig = new Rig(CAMERA_W, CAMERA_H, CAMERA_W, CAMERA_H);
        int[] seen = new int[4];
        check(rig.showUntil(Pictures.QUADRANTS, Pictures.UPRIGHT, seen), "preview " + Arrays.toString(seen));
        return rig;
    }

    private static void checkPicture(Rig.Result r, int arg1) throws Exception {
        check(r != null, "a picture result arrived");
        checkEquals(VexEffectProcessor.EVENT_JPEG, r.what, "what");
        checkEquals(arg1, r.arg1, "arg1");
        checkEquals(0, r.arg2, "arg2");
        Map<String, String> tags = Pictures.exiftool(r.data, "Make", "Model", "Orientation", "ExifByteOrder",
                                                     "ImageWidth", "ImageHeight");
        checkEquals("VexloCam", tags.get("Make"), "Make");
        checkEquals("Model 7", tags.get("Model"), "Model");
        checkEquals("6", tags.get("Orientation"), "Orientation");
        checkEquals("II", tags.get("ExifByteOrder"), "EXIF rewritten little-endian");
        checkEquals(String.valueOf(PICTURE_W), tags.get("ImageWidth"), "width");
        checkEquals(String.valueOf(PICTURE_H), tags.get("ImageHeight"), "height");
        int[] size = new int[2];
        byte[] rgba = Pictures.decodeRgba(r.data, size);
        int[] corners = Pictures.cornerQuadrants(rgba, size[0], size[1], Pictures.QUADRANTS, 16);
        check(Arrays.equals(Pictures.UPRIGHT, corners), "picture upright: " + Arrays.toString(corners));
    }

    public static void main(String[] args) {
        Harness h = new Harness("PictureCaptureKeepsExif");
        h.test("a picture from a byte array arrives as event 2, arg1 0, EXIF intact", () -> {
            byte[] jpeg = Pictures.jpegWithExif(PICTURE_W, PICTURE_H, "VexloCam", "Model 7", 6);
            try (Rig rig = startedAndShowing()) {
                rig.processor.takePicture(jpeg);
                checkPicture(rig.awaitResult(15000), 0);
            }
        });
        h.test("a picture from a direct buffer arrives with arg1 1", () -> {
            byte[] jpeg = Pictures.jpegWithExif(PICTURE_W, PICTURE_H, "VexloCam", "Model 7", 6);
            ByteBuffer direct = ByteBuffer.allocateDirect(jpeg.length + 100);
            direct.put(jpeg);
            try (Rig rig = startedAndShowing()) {
                rig.processor.takePicture(direct, jpeg.length);
                checkPicture(rig.awaitResult(15000), 1);
            }
        });
        h.test("a snapshot arrives as event 3 with NV21 of the camera size", () -> {
            try (Rig rig = startedAndShowing()) {
                rig.processor.snapshot();
                Rig.Result r = rig.awaitResult(15000);
                check(r != null, "a snapshot arrived");
                checkEquals(VexEffectProcessor.EVENT_NV21, r.what, "what");
                checkEquals(CAMERA_W * CAMERA_H * 3 / 2, r.data.length, "NV21 bytes");
            }
        });
        h.test("an exception thrown by the listener is cleared; the next capture still arrives", () -> {
            try (Rig rig = startedAndShowing()) {
                rig.throwFromListener = new IllegalStateException("listener fault");
                rig.processor.snapCapture();
                Rig.Result first = rig.awaitResult(15000);
                check(first != null, "the first capture reached the listener");
                rig.throwFromListener = null;
                rig.processor.snapCapture();
                Rig.Result second = rig.awaitResult(15000);
                check(second != null, "the second capture arrived");
                checkEquals(VexEffectProcessor.EVENT_JPEG, second.what, "snap capture is JPEG");
            }
        });
        h.finish();
    }
}
