package com.vexlo.example;

/**
 * Conversions between packed 0xRRGGBB pixels and NV21 with the full-range BT.601 matrix (the JPEG one). NV21 is a
 * luma plane of width x height bytes followed by one interleaved V/U plane of ceil(height / 2) rows of
 * ceil(width / 2) pairs. Any thread.
 */
final class Yuv {
    private Yuv() {}

    /** Byte size of an NV21 picture; odd sizes round the chroma plane up. */
    static int nv21Size(int width, int height) { return width * height + 2 * ((width + 1) / 2) * ((height + 1) / 2); }

    private static int clamp(double value) {
        long rounded = Math.round(value);
        return (int) Math.max(0, Math.min(255, rounded));
    }

    /** NV21 of a packed RGB picture; each chroma sample is taken from the mean colour of its 2 x 2 block. */
    static byte[] toNv21(int[] rgb, int width, int height) {
        byte[] out = new byte[nv21Size(width, height)];
        for (int i = 0; i < width * height; i++) {
            int p = rgb[i];
            int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
            out[i] = (byte) clamp(0.299 * r + 0.587 * g + 0.114 * b);
        }
        int chromaWidth = (width + 1) / 2;
        int chroma = width * height;
        for (int cy = 0; cy < (height + 1) / 2; cy++) {
            for (int cx = 0; cx < chromaWidth; cx++) {
                double r = 0, g = 0, b = 0;
                int n = 0;
                for (int y = 2 * cy; y < Math.min(height, 2 * cy + 2); y++) {
                    for (int x = 2 * cx; x < Math.min(width, 2 * cx + 2); x++) {
                        int p = rgb[y * width + x];
                        r += (p >> 16) & 0xFF;
                        g += (p >> 8) & 0xFF;
                        b += p & 0xFF;
                        n++;
                    }
                }
                r /= n;
                g /= n;
                b /= n;
                int at = chroma + 2 * (cy * chromaWidth + cx);
                out[at] = (byte) clamp(128 + 0.5 * r - 0.418688 * g - 0.081312 * b);
                out[at + 1] = (byte) clamp(128 - 0.168736 * r - 0.331264 * g + 0.5 * b);
            }
        }
        return out;
    }

    /** Packed RGB of an NV21 picture; null when the array is shorter than the size needs. */
    static int[] fromNv21(byte[] nv21, int width, int height) {
        if (nv21 == null || nv21.length < nv21Size(width, height)) return null;
        int[] rgb = new int[width * height];
        int chromaWidth = (width + 1) / 2;
        int chroma = width * height;
        for (int y = 0; y < height; y++) {
            for (int x = 0; x < width; x++) {
                int at = chroma + 2 * ((y / 2) * chromaWidth + x / 2);
                double luma = nv21[y * width + x] & 0xFF;
                double v = (nv21[at] & 0xFF) - 128.0;
                double u = (nv21[at + 1] & 0xFF) - 128.0;
                int r = clamp(luma + 1.402 * v);
                int g = clamp(luma - 0.344136 * u - 0.714136 * v);
                int b = clamp(luma + 1.772 * u);
                rgb[y * width + x] = (r << 16) | (g << 8) | b;
            }
        }
        return rgb;
    }

    /** Packed RGB of RGBA bytes (top row first); the alpha byte is dropped. */
    static int[] fromRgba(byte[] rgba, int width, int height) {
        int[] rgb = new int[width * height];
        for (int i = 0; i < width * height; i++) {
            rgb[i] = ((rgba[4 * i] & 0xFF) << 16) | ((rgba[4 * i + 1] & 0xFF) << 8) | (rgba[4 * i + 2] & 0xFF);
        }
        return rgb;
    }
}
