package com.vexlo.test;

import static com.vexlo.test.Harness.check;
import static com.vexlo.test.Harness.checkEquals;

import com.vexlo.android.veximaging.VexEffectProcessor;
import com.vexlo.host.Screen;
import com.vexlo.test.FaceRecords.Face;
import java.util.concurrent.TimeUnit;

/**
 * A Java application selects the generated sample sticker package by its folder and sends face records: a nose
 * sprite sits on each of three faces at the nose tip, sized by the face width, follows them when they move (mirrored
 * with the front camera), stars come over the eyes of the face that winks, and a snap capture and a recording show
 * the sprites too.
 */
public final class StickersFollowFacesFromJava {
    static final int W = 640;
    static final int H = 480;
    static final int[][] GREY = {{128, 128, 128}, {128, 128, 128}, {128, 128, 128}, {128, 128, 128}};
    static final int NOSE_TIP = 98;
    static final int LEFT_EYE = 95;
    static final int RIGHT_EYE = 96;
    /** The nose sprite's size in the package, in preview pixels for a face 240 pixels wide. */
    static final float NOSE_SIDE = 64.0f;
    static final float FACE_UNIT = 240.0f;
    static final int ATTEMPTS = 60;
    /** The recording surface: another size than the preview, same aspect. */
    static final int RECORD_W = 320;
    static final int RECORD_H = 240;

    static final Face[] THREE = {
        new Face(0, 0, 140, 250, 0.5f), new Face(1, 0, 320, 250, 0.5f), new Face(2, 0, 500, 250, 0.5f)};
    static final Face[] MOVED = {
        new Face(0, 0, 180, 200, 0.5f), new Face(1, 0, 370, 300, 0.45f), new Face(2, 0, 520, 220, 0.55f)};

    static boolean isNose(int[] c) {
        return c[0] > 200 && c[1] < 120 && c[2] < 120;
    }

    static boolean isStar(int[] c) {
        return c[0] > 200 && c[1] > 100 && c[2] < 100;
    }

    /** Checks of one picture (RGBA, width x height) against faces placed in the preview; null when all hold. */
    interface Expectation {
        String failure(byte[] rgba, int width, int height);
    }

    final FaceRecords records;
    final boolean mirrored;

    StickersFollowFacesFromJava(FaceRecords records, boolean mirrored) {
        this.records = records;
        this.mirrored = mirrored;
    }

    /** The colour at landmark point of face, offset by (dx, dy) preview pixels, in a picture of width x height. */
    int[] colour(byte[] rgba, int width, int height, Face face, int point, float dx, float dy) {
        float[] p = records.pixel(face, point);
        float x = p[0] + dx;
        if (mirrored) x = W - x;
        return FaceRecords.at(rgba, width, height, x * width / W, (p[1] + dy) * height / H);
    }

    /** A nose sprite on every face: its colour at the tip and 0.3 sprite sides beside it, not 0.6 sides away. */
    Expectation nosesOn(Face... faces) {
        return (rgba, width, height) -> {
            for (Face face : faces) {
                float side = NOSE_SIDE * records.faceWidth(face) / FACE_UNIT;
                for (float dx : new float[] {0.0f, -0.3f * side, 0.3f * side}) {
                    int[] c = colour(rgba, width, height, face, NOSE_TIP, dx, 0.0f);
                    if (!isNose(c)) return "face " + face.id() + ": no nose at dx " + dx + ": " + rgb(c);
                }
                for (float dx : new float[] {-0.6f * side, 0.6f * side}) {
                    int[] c = colour(rgba, width, height, face, NOSE_TIP, dx, 0.0f);
                    if (isNose(c)) return "face " + face.id() + ": the nose reaches dx " + dx + ": " + rgb(c);
                }
            }
            return null;
        };
    }

    Expectation noNoseAt(Face... faces) {
        return (rgba, width, height) -> {
            for (Face face : faces) {
                int[] c = colour(rgba, width, height, face, NOSE_TIP, 0.0f, 0.0f);
                if (isNose(c)) return "a nose is still where face " + face.id() + " was";
            }
            return null;
        };
    }

    /** Stars over both eyes of the faces that wink, none over the eyes of the others. */
    Expectation starsOn(Face[] faces) {
        return (rgba, width, height) -> {
            for (Face face : faces) {
                boolean wink = face.events() == FaceRecords.WINK;
                for (int eye : new int[] {LEFT_EYE, RIGHT_EYE}) {
                    int[] c = colour(rgba, width, height, face, eye, 0.0f, 0.0f);
                    if (isStar(c) != wink) return "face " + face.id() + " eye " + eye + ": " + rgb(c);
                }
            }
            return null;
        };
    }

    static Expectation all(Expectation... checks) {
        return (rgba, width, height) -> {
            for (Expectation e : checks) {
                String f = e.failure(rgba, width, height);
                if (f != null) return f;
            }
            return null;
        };
    }

    static String rgb(int[] c) {
        return "(" + c[0] + ", " + c[1] + ", " + c[2] + ")";
    }

    /** Sends record before each pushed frame until a preview frame meets expectation; fails with the last miss. */
    static void showUntil(Rig rig, byte[] record, Expectation expectation) {
        String miss = "no preview frame";
        for (int i = 0; i < ATTEMPTS; i++) {
            rig.processor.setEffectParameter(FaceRecords.TYPE_FACE, record);
            check(rig.push(), "camera push");
            byte[] frame = rig.screen.nextFrame(5000);
            for (byte[] later = rig.screen.nextFrame(0); later != null; later = rig.screen.nextFrame(0)) frame = later;
            if (frame == null) continue;
            miss = expectation.failure(frame, rig.screen.frameWidth(), rig.screen.frameHeight());
            if (miss == null) return;
        }
        throw new AssertionError(miss);
    }

    static Rig stickerRig(int cameraMode) {
        Rig rig = new Rig(W, H, W, H, cameraMode, GREY);
        String spec = FaceRecords.packageFolder(FaceRecords.STICKER_PACKAGE).getPath() + ",wink,sticker";
        check(rig.processor.setEffect(spec, null), "sticker package selected");
        return rig;
    }

    static Face[] winking(Face[] faces, int id) {
        Face[] out = new Face[faces.length];
        for (int i = 0; i < faces.length; i++) {
            Face f = faces[i];
            out[i] = new Face(f.id(), f.id() == id ? FaceRecords.WINK : 0, f.centreX(), f.centreY(), f.scale());
        }
        return out;
    }

    public static void main(String[] args) throws Exception {
        Harness h = new Harness("StickersFollowFacesFromJava");
        FaceRecords records = new FaceRecords(W, H);
        Object[][] cameras = {{"back camera", 0, false}, {"front camera, mirrored", 1, true}};
        for (Object[] camera : cameras) {
            StickersFollowFacesFromJava t = new StickersFollowFacesFromJava(records, (Boolean) camera[2]);
            h.test(camera[0] + ": noses on three faces follow them, stars on the one that winks", () -> {
                try (Rig rig = stickerRig((Integer) camera[1])) {
                    showUntil(rig, records.record(1, THREE), t.nosesOn(THREE));
                    showUntil(rig, records.record(2, MOVED), all(t.nosesOn(MOVED), t.noNoseAt(THREE)));
                    Face[] wink = winking(MOVED, 1);
                    showUntil(rig, records.record(3, wink), all(t.nosesOn(wink), t.starsOn(wink)));
                }
            });
        }
        h.test("a snap capture shows the sprites where the preview does", () -> {
            StickersFollowFacesFromJava t = new StickersFollowFacesFromJava(records, false);
            try (Rig rig = stickerRig(0)) {
                byte[] record = records.record(1, THREE);
                showUntil(rig, record, t.nosesOn(THREE));
                rig.processor.snapCapture();
                Rig.Result result = null;
                long deadline = System.nanoTime() + TimeUnit.SECONDS.toNanos(15);
                while (result == null && System.nanoTime() < deadline) {
                    rig.processor.setEffectParameter(FaceRecords.TYPE_FACE, record);
                    rig.push();
                    result = rig.results.poll(100, TimeUnit.MILLISECONDS);
                }
                check(result != null, "the snap capture arrived");
                checkEquals(VexEffectProcessor.EVENT_JPEG, result.what, "snap capture event");
                int[] size = new int[2];
                byte[] rgba = Pictures.decodeRgba(result.data, size);
                String miss = t.nosesOn(THREE).failure(rgba, size[0], size[1]);
                check(miss == null, "capture " + size[0] + "x" + size[1] + ": " + miss);
            }
        });
        h.test("a recording of another size shows the sprites where the preview does", () -> {
            StickersFollowFacesFromJava t = new StickersFollowFacesFromJava(records, false);
            try (Screen recording = new Screen(RECORD_W, RECORD_H); Rig rig = stickerRig(0)) {
                rig.processor.setRecordingSurface(recording.surface());
                byte[] record = records.record(1, THREE);
                showUntil(rig, record, t.nosesOn(THREE));
                Expectation noses = t.nosesOn(THREE);
                String miss = "no recorded frame";
                for (int i = 0; i < ATTEMPTS && miss != null; i++) {
                    rig.processor.setEffectParameter(FaceRecords.TYPE_FACE, record);
                    check(rig.push(), "camera push");
                    byte[] frame = recording.nextFrame(5000);
                    if (frame != null) miss = noses.failure(frame, recording.frameWidth(), recording.frameHeight());
                }
                rig.processor.setRecordingSurface(null);
                check(miss == null, "recording " + RECORD_W + "x" + RECORD_H + ": " + miss);
            }
        });
        h.finish();
    }
}
