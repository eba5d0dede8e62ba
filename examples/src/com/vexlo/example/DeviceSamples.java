package com.vexlo.example;

import android.graphics.Bitmap;
import com.vexlo.android.veximaging.VexEffectProcessor;
import java.io.File;
import java.nio.ByteBuffer;
import java.util.Arrays;

/**
 * What some contact-sheet cells hand the engine besides an id: the sample stamp package that the build writes among
 * the device's files, and watermark pictures drawn here with the sheet's bitmap font. One thread.
 */
final class DeviceSamples {
    /** The sample stamp package, a folder on disk under the device's "/"; it holds the stamp "star". */
    static final String STAMP_PACKAGE = "/system/cameradata/veximaging/Stamp/com.vexlo.sample.stamp";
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
