package com.vexlo.test;

import static com.vexlo.test.Harness.check;

import android.graphics.SurfaceTexture;
import com.vexlo.android.veximaging.VexEffectProcessor;
import com.vexlo.host.Screen;
import com.vexlo.test.FaceRecords.Face;
import java.nio.ByteBuffer;
import java.util.Arrays;

/**
 * The preview processor (type 1) with the generated sample makeup package: Java feeds frames through a direct
 * buffer and face records by frame key, and the lips and brows take the package's colours on the face of the record
 * paired with the shown frame, while the skin between the brows stays as fed and the frame shows upright, with
 * either camera. The same holds on the camera road: a camera filling the effect processor's SurfaceTexture.
 */
public final class MakeupOnFedFramesFromJava {
    static final int W = 320;
    static final int H = 240;
    static final int TYPE_FRAME = 7;
    static final int[] SKIN = {225, 190, 165};
    static final String LAYERS = "arbeauty=0,OVERLAY=8,CH=1,LA=1,SH=1,BR=1,MO=1,FH=1,FS=1";
    static final int ATTEMPTS = 40;
    static final int MARK = 16;

    /** Midpoints that lie inside a feature: upper lip (78, 89), lower lip (84, 93), left brow (21, 27). */
    static float[] between(FaceRecords records, Face face, int a, int b) {
        float[] p = records.pixel(face, a);
        float[] q = records.pixel(face, b);
        return new float[] {(p[0] + q[0]) / 2, (p[1] + q[1]) / 2};
    }

    static String miss(byte[] rgba, FaceRecords records, Face face) {
        int[] upper = at(rgba, between(records, face, 78, 89));
        int[] lower = at(rgba, between(records, face, 84, 93));
        int[] brow = at(rgba, between(records, face, 21, 27));
        int[] middle = at(rgba, records.pixel(face, 97));
        if (upper[0] < upper[1] + 60) return "upper lip not red: " + Arrays.toString(upper);
        if (lower[0] < lower[1] + 60) return "lower lip not red: " + Arrays.toString(lower);
        if (brow[0] + brow[1] + brow[2] > SKIN[0] + SKIN[1] + SKIN[2] - 150)
            return "brow not dark: " + Arrays.toString(brow);
        if (Math.abs(middle[1] - SKIN[1]) > 12) return "between the brows not skin: " + Arrays.toString(middle);
        int[] mark = FaceRecords.at(rgba, W, H, MARK / 2, MARK / 2);
        int[] corner = FaceRecords.at(rgba, W, H, W - MARK / 2, H - MARK / 2);
        if (mark[1] > 60 || corner[1] < 150)
            return "the frame is not shown as fed: " + Arrays.toString(mark) + " " + Arrays.toString(corner);
        return null;
    }

    static int[] at(byte[] rgba, float[] p) {
        return FaceRecords.at(rgba, W, H, p[0], p[1]);
    }

    public static void main(String[] args) throws Exception {
        Harness h = new Harness("MakeupOnFedFramesFromJava");
        FaceRecords records = new FaceRecords(W, H);
        Object[][] cameras = {{"back camera", 0}, {"front camera", 1}};
        for (Object[] camera : cameras) {
            h.test(camera[0] + ": the makeup sits on the face of the record paired with each fed frame",
                   () -> makeupFollowsTheRecords(records, (Integer) camera[1]));
        }
        h.test("camera road: the makeup sits on the face of the camera picture, which shows upright",
               () -> makeupOnTheCameraRoad(records));
        h.finish();
    }

    /** Skin with a dark mark in the first rows' first pixels. */
    static byte[] markedSkin() {
        int[][] skin = {SKIN, SKIN, SKIN, SKIN};
        byte[] nv21 = Pictures.nv21(W, H, skin);
        for (int y = 0; y < MARK; y++) {
            for (int x = 0; x < MARK; x++) nv21[y * W + x] = 16;
        }
        return nv21;
    }

    static void makeupOnTheCameraRoad(FaceRecords records) throws Exception {
        int[][] skin = {SKIN, SKIN, SKIN, SKIN};
        try (Rig rig = new Rig(W, H, W, H, 0, skin)) {
            rig.setFrame(markedSkin());
            String spec = FaceRecords.packageFolder(FaceRecords.MAKEUP_PACKAGE).getPath() + ",glam,arbeauty";
            check(rig.processor.setEffect(spec, null), "makeup package selected");
            check(rig.processor.setEffectParameter(LAYERS), "makeup layers");
            Face face = new Face(0, 0, 110, 125, 0.55f);
            String miss = "no frame shown";
            for (int i = 0; i < ATTEMPTS && miss != null; i++) {
                rig.processor.setEffectParameter(FaceRecords.TYPE_FACE, records.record(i + 1, face));
                check(rig.push(), "camera push");
                byte[] rgba = rig.screen.nextFrame(2000);
                for (byte[] later = rig.screen.nextFrame(0); later != null; later = rig.screen.nextFrame(0))
                    rgba = later;
                if (rgba != null) miss = miss(rgba, records, face);
            }
            check(miss == null, "camera road: " + miss);
        }
    }

    static void makeupFollowsTheRecords(FaceRecords records, int cameraMode) throws Exception {
        SurfaceTexture texture = new SurfaceTexture(0);
        Screen screen = new Screen(W, H);
        VexEffectProcessor processor = new VexEffectProcessor(VexEffectProcessor.PROCESSOR_TYPE_PREVIEW);
        try {
            processor.setInputSurface(texture);
            processor.setOutputSurface(screen.surface());
            processor.setCameraMode(cameraMode);
            String spec = FaceRecords.packageFolder(FaceRecords.MAKEUP_PACKAGE).getPath() + ",glam,arbeauty";
            check(processor.setEffect(spec, null), "makeup package selected");
            check(processor.setEffectParameter(LAYERS), "makeup layers");
            check(processor.start(), "start");

            // A dark mark in the first rows' first pixels: the frame must show upright and as fed.
            byte[] nv21 = markedSkin();
            ByteBuffer frame = ByteBuffer.allocateDirect(nv21.length);
            frame.put(nv21);
            int key = 1;
            // A frame without a record first: the filter's set-up, after which it takes face records.
            check(processor.setEffectParameter(TYPE_FRAME, frame, FedFramesReachThePreview.meta(key, W, H)),
                  "first frame fed");
            check(screen.nextFrame(5000) != null, "the first frame shown");

            Face[] places = {new Face(0, 0, 110, 125, 0.55f), new Face(0, 0, 210, 115, 0.5f)};
            Face previous = null;
            for (Face face : places) {
                Face left = previous;
                String miss = "no frame shown";
                for (int i = 0; i < ATTEMPTS && miss != null; i++) {
                    ++key;
                    processor.setEffectParameter(FaceRecords.TYPE_FACE, records.record(key, face));
                    processor.setEffectParameter(TYPE_FRAME, frame, FedFramesReachThePreview.meta(key, W, H));
                    byte[] rgba = screen.nextFrame(2000);
                    for (byte[] later = screen.nextFrame(0); later != null; later = screen.nextFrame(0))
                        rgba = later;
                    if (rgba != null) miss = miss(rgba, records, face);
                    if (miss == null && left != null) {
                        int[] old = at(rgba, between(records, left, 78, 89));
                        if (old[0] > old[1] + 60) miss = "the lips stayed where the face was: " + Arrays.toString(old);
                    }
                }
                previous = face;
                check(miss == null, "face at " + face.centreX() + ", " + face.centreY() + ": " + miss);
            }
        } finally {
            processor.release();
            screen.close();
            texture.release();
        }
    }
}
