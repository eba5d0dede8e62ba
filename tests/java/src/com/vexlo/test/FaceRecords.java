package com.vexlo.test;

import java.io.File;
import java.io.IOException;
import java.nio.ByteBuffer;
import java.nio.ByteOrder;
import java.nio.file.Files;

/**
 * Face records for the sticker and makeup filters, made from the generated sample record of one face (the canonical
 * face, version 4): each face is that one scaled about its centre point, moved to a pixel position of a preview, with
 * its own id and event bits. Detector coordinates span -1000..1000 across the picture on both axes. Any thread.
 */
public final class FaceRecords {
    public static final String STICKER_PACKAGE = "system/cameradata/veximaging/Sticker/com.vexlo.sample.sticker";
    public static final String MAKEUP_PACKAGE = "system/cameradata/veximaging/Makeup/com.vexlo.sample.makeup";
    public static final int TYPE_FACE = 1;
    public static final int HEADER = 28;
    public static final int LANDMARKS_OFFSET = 36;
    public static final int LANDMARKS = 165;  // versions 3 and 4
    public static final int ENTRY = LANDMARKS_OFFSET + 8 * LANDMARKS + 192 + 12 * LANDMARKS;  // version 4
    public static final int FACE_CENTRE = 99;
    public static final int WINK = 1;

    /** One face: id, events, where its centre point goes (pixels), and its size against the sample face. */
    public record Face(int id, int events, float centreX, float centreY, float scale) {}

    private final ByteBuffer mEntry;
    private final int mWidth;
    private final int mHeight;

    /** The sample record of the generated device files; faces are placed in a width x height preview. */
    public FaceRecords(int width, int height) throws IOException {
        File root = new File(System.getenv("VEXLO_DEVICE_ROOT"));
        byte[] sample = Files.readAllBytes(new File(root, STICKER_PACKAGE + "/records/faceinfo.bin").toPath());
        ByteBuffer record = ByteBuffer.wrap(sample).order(ByteOrder.LITTLE_ENDIAN);
        Harness.checkEquals(4, record.getInt(4), "sample record version");
        Harness.checkEquals(HEADER + ENTRY, sample.length, "sample record length");
        mEntry = ByteBuffer.allocate(ENTRY).order(ByteOrder.LITTLE_ENDIAN);
        mEntry.put(sample, HEADER, ENTRY);
        mWidth = width;
        mHeight = height;
    }

    public static File packageFolder(String relative) {
        return new File(System.getenv("VEXLO_DEVICE_ROOT"), relative);
    }

    /** The record of these faces with the frame key key (the timestamp's low 32 bits). */
    public byte[] record(int key, Face... faces) {
        ByteBuffer out = ByteBuffer.allocate(HEADER + faces.length * ENTRY).order(ByteOrder.LITTLE_ENDIAN);
        out.putInt(0, faces.length).putInt(4, 4).putInt(8, 0).putInt(12, 0).putInt(16, 0).putLong(20, key);
        for (int f = 0; f < faces.length; f++) {
            int base = HEADER + f * ENTRY;
            out.put(base, mEntry.array(), 0, ENTRY);
            out.putInt(base, faces[f].id()).putInt(base + 4, faces[f].events());
            for (int corner = 0; corner < 2; corner++) move(out, base + 8 + 8 * corner, faces[f]);  // the rectangle
            for (int p = 0; p < LANDMARKS; p++) move(out, base + LANDMARKS_OFFSET + 8 * p, faces[f]);
        }
        return out.array();
    }

    /** Where landmark point of the sample face lands in the preview for face, in pixels. */
    public float[] pixel(Face face, int point) {
        float[] q = sample(point);
        float[] c = sample(FACE_CENTRE);
        return new float[] {
            face.centreX() + face.scale() * (q[0] - c[0]), face.centreY() + face.scale() * (q[1] - c[1])};
    }

    /** Landmark point of the sample face in preview pixels. */
    public float[] sample(int point) {
        float x = mEntry.getFloat(LANDMARKS_OFFSET + 8 * point);
        float y = mEntry.getFloat(LANDMARKS_OFFSET + 8 * point + 4);
        return new float[] {(x + 1000.0f) / 2000.0f * mWidth, (y + 1000.0f) / 2000.0f * mHeight};
    }

    /** The width of face between points 1 and 17, in pixels (the sprites scale with it). */
    public float faceWidth(Face face) {
        float[] a = pixel(face, 1);
        float[] b = pixel(face, 17);
        return (float) Math.hypot(a[0] - b[0], a[1] - b[1]);
    }

    // The (x, y) pair at offset of a copied entry: its pixel position scaled and moved as face says.
    private void move(ByteBuffer out, int offset, Face face) {
        float[] c = sample(FACE_CENTRE);
        float px = (out.getFloat(offset) + 1000.0f) / 2000.0f * mWidth;
        float py = (out.getFloat(offset + 4) + 1000.0f) / 2000.0f * mHeight;
        float nx = face.centreX() + face.scale() * (px - c[0]);
        float ny = face.centreY() + face.scale() * (py - c[1]);
        out.putFloat(offset, nx / mWidth * 2000.0f - 1000.0f);
        out.putFloat(offset + 4, ny / mHeight * 2000.0f - 1000.0f);
    }

    /** The RGB of an RGBA picture at (x, y), clamped to the picture. */
    public static int[] at(byte[] rgba, int width, int height, float x, float y) {
        int ix = Math.max(0, Math.min(width - 1, Math.round(x)));
        int iy = Math.max(0, Math.min(height - 1, Math.round(y)));
        int o = (iy * width + ix) * 4;
        return new int[] {rgba[o] & 0xFF, rgba[o + 1] & 0xFF, rgba[o + 2] & 0xFF};
    }
}
