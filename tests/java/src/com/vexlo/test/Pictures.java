package com.vexlo.test;

import java.awt.image.BufferedImage;
import java.io.ByteArrayInputStream;
import java.io.ByteArrayOutputStream;
import java.io.IOException;
import java.io.InputStream;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.HashMap;
import java.util.Map;
import javax.imageio.ImageIO;

/**
 * Test pictures: four coloured quadrants (so that flips and mirrors show) as NV21 and as JPEG with an
 * EXIF block, the colour each quadrant shows after a full-range BT.601 round trip, and exiftool as an
 * independent reader of results.
 */
public final class Pictures {
    /** Top-left, top-right, bottom-left, bottom-right; another set for a second processor. */
    public static final int[][] QUADRANTS = {{220, 30, 30}, {30, 200, 40}, {40, 40, 220}, {230, 230, 60}};
    public static final int[][] OTHER_QUADRANTS = {{230, 230, 60}, {40, 40, 220}, {30, 200, 40}, {220, 30, 30}};
    public static final int[] UPRIGHT = {0, 1, 2, 3};
    public static final int[] MIRRORED = {1, 0, 3, 2};

    private Pictures() {}

    static int quadrantOf(int x, int y, int width, int height) {
        return (y < height / 2 ? 0 : 2) + (x < width / 2 ? 0 : 1);
    }

    private static int clamp8(double v) {
        return (int) Math.min(255.0, Math.max(0.0, v + 0.5));
    }

    static int[] rgbToYuv(int[] c) {
        return new int[] {
            clamp8(0.299 * c[0] + 0.587 * c[1] + 0.114 * c[2]),
            clamp8(-0.168736 * c[0] - 0.331264 * c[1] + 0.5 * c[2] + 128.0),
            clamp8(0.5 * c[0] - 0.418688 * c[1] - 0.081312 * c[2] + 128.0)};
    }

    /** The colour of a quadrant after NV21 (full-range BT.601) and back. */
    static int[] expected(int[][] quadrants, int quadrant) {
        int[] yuv = rgbToYuv(quadrants[quadrant]);
        int y = yuv[0];
        int u = yuv[1];
        int v = yuv[2];
        return new int[] {
            clamp8(y + 1.402 * (v - 128)), clamp8(y - 0.344136 * (u - 128) - 0.714136 * (v - 128)),
            clamp8(y + 1.772 * (u - 128))};
    }

    /** width*height luma bytes, then ceil(w/2)*ceil(h/2) V/U pairs. */
    public static byte[] nv21(int width, int height, int[][] quadrants) {
        int chromaWidth = (width + 1) / 2;
        int chromaHeight = (height + 1) / 2;
        byte[] nv21 = new byte[width * height + 2 * chromaWidth * chromaHeight];
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                nv21[y * width + x] = (byte) rgbToYuv(quadrants[quadrantOf(x, y, width, height)])[0];
            }
        }
        int chroma = width * height;
        for (int y = 0; y < chromaHeight; ++y) {
            for (int x = 0; x < chromaWidth; ++x) {
                int[] yuv = rgbToYuv(quadrants[quadrantOf(2 * x, 2 * y, width, height)]);
                nv21[chroma + 2 * (y * chromaWidth + x)] = (byte) yuv[2];
                nv21[chroma + 2 * (y * chromaWidth + x) + 1] = (byte) yuv[1];
            }
        }
        return nv21;
    }

    private static boolean near(int[] a, int[] b, int tolerance) {
        for (int i = 0; i < 3; ++i) {
            if (Math.abs(a[i] - b[i]) > tolerance) return false;
        }
        return true;
    }

    /** The quadrant seen at each corner (inset by an eighth) of RGBA pixels, -1 where none matches. */
    public static int[] cornerQuadrants(byte[] rgba, int width, int height, int[][] quadrants, int tolerance) {
        int[] xs = {width / 8, width - 1 - width / 8};
        int[] ys = {height / 8, height - 1 - height / 8};
        int[] corners = new int[4];
        for (int row = 0; row < 2; ++row) {
            for (int column = 0; column < 2; ++column) {
                int offset = (ys[row] * width + xs[column]) * 4;
                int[] seen = {rgba[offset] & 0xff, rgba[offset + 1] & 0xff, rgba[offset + 2] & 0xff};
                int match = -1;
                for (int k = 0; k < 4; ++k) {
                    if (near(seen, expected(quadrants, k), tolerance)) match = k;
                }
                corners[row * 2 + column] = match;
            }
        }
        return corners;
    }

    /** RGBA bytes of a decoded JPEG, top row first. */
    public static byte[] decodeRgba(byte[] jpeg, int[] size) throws IOException {
        BufferedImage image = ImageIO.read(new ByteArrayInputStream(jpeg));
        if (image == null) throw new IOException("not a JPEG");
        size[0] = image.getWidth();
        size[1] = image.getHeight();
        byte[] rgba = new byte[size[0] * size[1] * 4];
        for (int y = 0; y < size[1]; ++y) {
            for (int x = 0; x < size[0]; ++x) {
                int argb = image.getRGB(x, y);
                int o = (y * size[0] + x) * 4;
                rgba[o] = (byte) (argb >> 16);
                rgba[o + 1] = (byte) (argb >> 8);
                rgba[o + 2] = (byte) argb;
                rgba[o + 3] = (byte) 255;
            }
        }
        return rgba;
    }

    /** A JPEG of the quadrants with, right after SOI, an EXIF block (big-endian) holding make, model, orientation. */
    public static byte[] jpegWithExif(int width, int height, String make, String model, int orientation)
        throws IOException {
        BufferedImage image = new BufferedImage(width, height, BufferedImage.TYPE_INT_RGB);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                int[] c = QUADRANTS[quadrantOf(x, y, width, height)];
                image.setRGB(x, y, (c[0] << 16) | (c[1] << 8) | c[2]);
            }
        }
        ByteArrayOutputStream plain = new ByteArrayOutputStream();
        if (!ImageIO.write(image, "jpeg", plain)) throw new IOException("no JPEG writer");
        byte[] body = plain.toByteArray();
        byte[] app1 = exifSegment(make, model, orientation);
        ByteArrayOutputStream out = new ByteArrayOutputStream();
        out.write(body, 0, 2);  // SOI
        out.write(app1);
        out.write(body, 2, body.length - 2);
        return out.toByteArray();
    }

    // APP1 "Exif\0\0" + a big-endian TIFF block with one IFD of three entries.
    private static byte[] exifSegment(String make, String model, int orientation) {
        byte[] makeBytes = (make + "\0").getBytes(StandardCharsets.US_ASCII);
        byte[] modelBytes = (model + "\0").getBytes(StandardCharsets.US_ASCII);
        ByteArrayOutputStream tiff = new ByteArrayOutputStream();
        int entries = 3;
        int ifdSize = 2 + entries * 12 + 4;
        int dataOffset = 8 + ifdSize;
        writeBytes(tiff, 'M', 'M', 0, 42);
        write32(tiff, 8);
        write16(tiff, entries);
        entry(tiff, 0x010F, 2, makeBytes.length, dataOffset);
        entry(tiff, 0x0110, 2, modelBytes.length, dataOffset + makeBytes.length);
        write16(tiff, 0x0112);
        write16(tiff, 3);
        write32(tiff, 1);
        write16(tiff, orientation);
        write16(tiff, 0);
        write32(tiff, 0);  // no next IFD
        tiff.write(makeBytes, 0, makeBytes.length);
        tiff.write(modelBytes, 0, modelBytes.length);
        byte[] block = tiff.toByteArray();
        ByteArrayOutputStream segment = new ByteArrayOutputStream();
        writeBytes(segment, 0xFF, 0xE1);
        write16(segment, 2 + 6 + block.length);
        writeBytes(segment, 'E', 'x', 'i', 'f', 0, 0);
        segment.write(block, 0, block.length);
        return segment.toByteArray();
    }

    private static void entry(ByteArrayOutputStream out, int tag, int type, int count, int offset) {
        write16(out, tag);
        write16(out, type);
        write32(out, count);
        write32(out, offset);
    }

    private static void writeBytes(ByteArrayOutputStream out, int... bytes) {
        for (int b : bytes) out.write(b);
    }

    private static void write16(ByteArrayOutputStream out, int v) {
        writeBytes(out, (v >> 8) & 0xff, v & 0xff);
    }

    private static void write32(ByteArrayOutputStream out, int v) {
        writeBytes(out, (v >>> 24) & 0xff, (v >> 16) & 0xff, (v >> 8) & 0xff, v & 0xff);
    }

    /** The tags exiftool reads from a JPEG (names as with -s, numeric values with -n). */
    public static Map<String, String> exiftool(byte[] jpeg, String... tags) throws IOException, InterruptedException {
        Path file = Files.createTempFile("vexlo-picture", ".jpg");
        try {
            Files.write(file, jpeg);
            String[] command = new String[4 + tags.length];
            command[0] = "exiftool";
            command[1] = "-s";
            command[2] = "-n";
            for (int i = 0; i < tags.length; ++i) command[3 + i] = "-" + tags[i];
            command[3 + tags.length] = file.toString();
            Process process = new ProcessBuilder(command).redirectErrorStream(true).start();
            String output;
            try (InputStream in = process.getInputStream()) {
                output = new String(in.readAllBytes(), StandardCharsets.UTF_8);
            }
            if (process.waitFor() != 0) throw new IOException("exiftool failed: " + output);
            Map<String, String> values = new HashMap<>();
            for (String line : output.split("\n")) {
                int colon = line.indexOf(':');
                if (colon > 0) values.put(line.substring(0, colon).trim(), line.substring(colon + 1).trim());
            }
            return values;
        } finally {
            Files.deleteIfExists(file);
        }
    }
}
