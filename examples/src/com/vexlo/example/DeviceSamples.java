package com.vexlo.example;

import android.graphics.Bitmap;
import com.vexlo.android.veximaging.VexEffectProcessor;
import java.io.File;
import java.io.IOException;
import java.io.UncheckedIOException;
import java.nio.ByteBuffer;
import java.nio.ByteOrder;
import java.nio.file.Files;
import java.util.Arrays;

/**
 * What some contact-sheet cells hand the engine besides an id: the sample stamp, sticker and makeup packages that the
 * build writes among the device's files, the face records of the scene's face, and watermark pictures drawn here with
 * the sheet's bitmap font. One thread.
 */
final class DeviceSamples {
    /** The sample stamp package, a folder on disk under the device's "/"; it holds the stamp "star". */
    static final String STAMP_PACKAGE = "/system/cameradata/veximaging/Stamp/com.vexlo.sample.stamp";
    /** The sample sticker package ("wink": a nose and a hat, stars over the eyes on a wink) and its face records. */
    /** The canonical face's landmarks, one "u v" line per point in face units (drawn by CameraScene). */
    static final String CANONICAL_FACE = "/system/cameradata/veximaging/Face/canonical_face.txt";
    static final String STICKER_PACKAGE = "/system/cameradata/veximaging/Sticker/com.vexlo.sample.sticker";
    /** The sample makeup package "glam". */
    /** The second sample sticker package ("carnival": mane, eye mask, curtains, bunting, a nose warp; a sky box on a
     *  victory sign) and its records. */
    static final String CARNIVAL_PACKAGE = "/system/cameradata/veximaging/Sticker/com.vexlo.sample.carnival";
    static final String MAKEUP_PACKAGE = "/system/cameradata/veximaging/Makeup/com.vexlo.sample.makeup";
    /** The sample glasses package ("glasses": a lit OBJ model whose arms vanish behind the head) and its records. */
    static final String GLASSES_PACKAGE = "/system/cameradata/veximaging/Sticker/com.vexlo.sample.glasses";
    /** The sample character package ("buddy": a skinned glTF character that waves on a thumbs-up). */
    static final String CHARACTER_PACKAGE = "/system/cameradata/veximaging/Sticker/com.vexlo.sample.character";
    /** Every makeup layer on, in its first style. */
    static final String MAKEUP_LAYERS = "arbeauty=0,OVERLAY=8,CH=1,LA=1,SH=1,BR=1,MO=1,FH=1,FS=1";
    /** The typed parameter of a face record. */
    static final int FACE_RECORD = 1;
    static final int GESTURE_RECORD = 6;
    /** Frames of a face-fed cell, and the frame from which its later record (a wink) replaces the first. */
    static final int FACE_FRAMES = 10;
    static final int LATER_RECORD_FROM = 5;
    /** Detector coordinates span -1000..1000 across the picture. */
    private static final float DETECTOR_SPAN = 2000.0f;
    private static final int FACE_HEADER = 28;
    private static final int FACE_LANDMARKS_OFFSET = 36;
    /** The engine's view distance: a face matrix places the face origin this far in front of the camera. */
    private static final float VIEW_DISTANCE = 500.0f;

    /** Typed parameters that carry a watermark's preview and capture pictures. */
    static final int WATERMARK_PREVIEW = 2;
    static final int WATERMARK_CAPTURE = 3;

    private DeviceSamples() {}

    /**
     * The folder that stands for the device's "/": VEXLO_DEVICE_ROOT when set, else device/ beside the libraries
     * (the first folder of java.library.path).
     */
    static File deviceRoot() {
        String root = System.getenv("VEXLO_DEVICE_ROOT");
        if (root != null && !root.isEmpty()) return new File(root);
        String libraries = System.getProperty("java.library.path", ".");
        return new File(libraries.split(File.pathSeparator)[0], "device");
    }

    /** Selects the stamp item of the sample package (its pictures are read from the folder on disk). */
    static void selectStamp(VexEffectProcessor processor, String item) {
        processor.setEffect(new File(deviceRoot(), STAMP_PACKAGE).getPath() + "," + item + ",stamp", null);
    }

    static void selectSticker(VexEffectProcessor processor) {
        processor.setEffect(new File(deviceRoot(), STICKER_PACKAGE).getPath() + ",wink,sticker", null);
    }

    static void selectCarnival(VexEffectProcessor processor) {
        processor.setEffect(new File(deviceRoot(), CARNIVAL_PACKAGE).getPath() + ",carnival,sticker", null);
    }

    static void selectGlasses(VexEffectProcessor processor) {
        processor.setEffect(new File(deviceRoot(), GLASSES_PACKAGE).getPath() + ",glasses,sticker", null);
    }

    static void selectCharacter(VexEffectProcessor processor) {
        processor.setEffect(new File(deviceRoot(), CHARACTER_PACKAGE).getPath() + ",buddy,sticker", null);
    }

    static void selectMakeup(VexEffectProcessor processor) {
        processor.setEffect(new File(deviceRoot(), MAKEUP_PACKAGE).getPath() + ",glam,arbeauty", null);
    }

    /**
     * Sends the sample package's face record named first before each frame, and from frame LATER_RECORD_FROM on the
     * one named later (null: first throughout). The records place the face where the scene draws it at rest; they are
     * moved to where it stands at the sheet's scene time.
     */
    static EffectsExample.SheetEffect.Feed faceFeed(String first, String later) {
        return faceFeed(STICKER_PACKAGE, first, later, null);
    }

    /**
     * As faceFeed for the records of package; from frame LATER_RECORD_FROM on the gesture record named gesture (null:
     * none) goes with each face record.
     */
    static EffectsExample.SheetEffect.Feed faceFeed(String pkg, String first, String later, String gesture) {
        int width = LiveDemo.CAMERA_WIDTH;
        int height = LiveDemo.CAMERA_HEIGHT;
        double[] rest = CameraScene.faceCentre(width, height, 0.0);
        double[] now = CameraScene.faceCentre(width, height, LiveDemo.SHEET_SCENE_SECONDS);
        float dx = (float) ((now[0] - rest[0]) * DETECTOR_SPAN / width);
        float dy = (float) ((now[1] - rest[1]) * DETECTOR_SPAN / height);
        byte[] firstRecord = movedFaceRecord(pkg, first, dx, dy);
        byte[] laterRecord = later == null ? firstRecord : movedFaceRecord(pkg, later, dx, dy);
        byte[] gestureRecord = gesture == null ? null : record(pkg, gesture);
        return new EffectsExample.SheetEffect.Feed() {
            @Override
            public int frames() {
                return FACE_FRAMES;
            }

            @Override
            public void beforeFrame(VexEffectProcessor processor, int frame) {
                processor.setEffectParameter(FACE_RECORD, frame < LATER_RECORD_FROM ? firstRecord : laterRecord);
                if (gestureRecord != null && frame >= LATER_RECORD_FROM)
                    processor.setEffectParameter(GESTURE_RECORD, gestureRecord);
            }
        };
    }

    /**
     * A face record of package with every face's rectangle and 2D landmarks moved by (dx, dy) detector units, and the
     * face matrix of a 3D block moved with them: by the pixels they make, at the face's depth, through the focal
     * lengths of the record's projection.
     */
    private static byte[] movedFaceRecord(String pkg, String name, float dx, float dy) {
        byte[] bytes = record(pkg, name);
        ByteBuffer record = ByteBuffer.wrap(bytes).order(ByteOrder.LITTLE_ENDIAN);
        int faces = Math.min(record.getInt(0), 3);
        int version = record.getInt(4);
        int landmarks = version == 1 || version == 2 ? 101 : 165;
        boolean block3d = version == 2 || version == 4;
        int entry = FACE_LANDMARKS_OFFSET + 8 * landmarks + (block3d ? 192 + 12 * landmarks : 0);
        for (int f = 0; f < faces && FACE_HEADER + (f + 1) * entry <= bytes.length; f++) {
            int base = FACE_HEADER + f * entry;
            for (int i = 0; i < 4; i++) shift(record, base + 8 + 4 * i, i % 2 == 0 ? dx : dy);
            for (int i = 0; i < 2 * landmarks; i++)
                shift(record, base + FACE_LANDMARKS_OFFSET + 4 * i, i % 2 == 0 ? dx : dy);
            if (block3d) moveFaceMatrix(record, base + FACE_LANDMARKS_OFFSET + 8 * landmarks, dx, dy);
        }
        return bytes;
    }

    /** Moves the face matrix at offset (followed by an unused matrix and the projection) by (dx, dy) detector units. */
    private static void moveFaceMatrix(ByteBuffer record, int offset, float dx, float dy) {
        int projection = offset + 2 * 64;
        float focalX = record.getFloat(projection) * LiveDemo.CAMERA_WIDTH / 2.0f;
        float focalY = record.getFloat(projection + 5 * 4) * LiveDemo.CAMERA_HEIGHT / 2.0f;
        if (focalX == 0.0f || focalY == 0.0f) return;
        float depth = VIEW_DISTANCE - record.getFloat(offset + 14 * 4);
        float pixelsX = dx * LiveDemo.CAMERA_WIDTH / DETECTOR_SPAN;
        float pixelsY = dy * LiveDemo.CAMERA_HEIGHT / DETECTOR_SPAN;
        shift(record, offset + 12 * 4, pixelsX * depth / focalX);
        shift(record, offset + 13 * 4, -pixelsY * depth / focalY);  // model y points up, pixel rows down
    }

    /** The generated record file name of package. */
    private static byte[] record(String pkg, String name) {
        File file = new File(new File(deviceRoot(), pkg), "records/" + name);
        try {
            return Files.readAllBytes(file.toPath());
        } catch (IOException e) {
            throw new UncheckedIOException("cannot read the record " + file, e);
        }
    }

    private static void shift(ByteBuffer record, int offset, float by) {
        record.putFloat(offset, record.getFloat(offset) + by);
    }

    /** Hands text drawn on a dark translucent plate to the current watermark filter as its picture of type. */
    static void feedWatermark(VexEffectProcessor processor, int type, String text, int scale, int colour) {
        Bitmap bitmap = textPicture(text, scale, colour);
        processor.setEffectParameter(type, bitmap);
        bitmap.recycle();
    }

    /** text at scale with a margin of one glyph cell, as RGBA with the first row on top. */
    private static Bitmap textPicture(String text, int scale, int colour) {
        int width = BitmapFont.textWidth(text, scale) + 2 * scale;
        int height = BitmapFont.lineHeight(scale) + 2 * scale;
        int[] rgb = new int[width * height];
        final int plate = -1;  // no 0xRRGGBB colour is -1
        Arrays.fill(rgb, plate);
        BitmapFont.draw(rgb, width, height, scale, scale, text, scale, colour);
        ByteBuffer rgba = ByteBuffer.allocate(width * height * 4);
        for (int pixel : rgb) {
            if (pixel == plate) {
                rgba.put((byte) 16).put((byte) 16).put((byte) 24).put((byte) 150);
            } else {
                rgba.put((byte) (pixel >> 16)).put((byte) (pixel >> 8)).put((byte) pixel).put((byte) 255);
            }
        }
        rgba.rewind();
        Bitmap bitmap = Bitmap.createBitmap(width, height, Bitmap.Config.ARGB_8888);
        bitmap.copyPixelsFromBuffer(rgba);
        return bitmap;
    }
}
