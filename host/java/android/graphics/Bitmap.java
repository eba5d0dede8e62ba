package android.graphics;

import java.nio.ByteBuffer;

/**
 * Pixels in native memory. Rows are padded (getRowBytes() may exceed width x bytes per pixel); ARGB_8888
 * pixels lie in memory as bytes R, G, B, A. Any thread; recycle() must not overlap other calls.
 */
public final class Bitmap {
    static {
        System.loadLibrary("vexhost");
    }

    /** Pixel configurations; the ordinals are known to native code. */
    public enum Config {
        ALPHA_8(1),
        RGB_565(2),
        ARGB_4444(2),
        ARGB_8888(4);

        final int bytesPerPixel;

        Config(int bytesPerPixel) {
            this.bytesPerPixel = bytesPerPixel;
        }
    }

    // Read by native code: the address of the pixels, 0 after recycle().
    private long mNativeBitmap;
    private final int mWidth;
    private final int mHeight;
    private final Config mConfig;

    private Bitmap(long nativeBitmap, int width, int height, Config config) {
        mNativeBitmap = nativeBitmap;
        mWidth = width;
        mHeight = height;
        mConfig = config;
    }

    /** A bitmap of width x height pixels (each at least 1), all bytes 0. */
    public static Bitmap createBitmap(int width, int height, Config config) {
        if (config == null) throw new NullPointerException("createBitmap: config is null");
        if (width < 1 || height < 1) {
            throw new IllegalArgumentException("createBitmap: " + width + "x" + height);
        }
        return new Bitmap(nativeCreate(width, height, config.ordinal()), width, height, config);
    }

    public int getWidth() {
        return mWidth;
    }

    public int getHeight() {
        return mHeight;
    }

    public Config getConfig() {
        return mConfig;
    }

    /** Bytes from one row to the next in native memory. */
    public synchronized int getRowBytes() {
        checkRecycled();
        return nativeRowBytes(mNativeBitmap);
    }

    /** Bytes of tightly packed pixels: width x height x bytes per pixel. */
    public int getByteCount() {
        return mWidth * mHeight * mConfig.bytesPerPixel;
    }

    /** Writes the pixels tightly packed (getByteCount() bytes) at the buffer's position, and moves it. */
    public synchronized void copyPixelsToBuffer(ByteBuffer dst) {
        checkRecycled();
        byte[] bytes = new byte[getByteCount()];
        if (dst.remaining() < bytes.length) throw new RuntimeException("Buffer not large enough for pixels");
        nativeCopyPixels(mNativeBitmap, bytes, true);
        dst.put(bytes);
    }

    /** Reads getByteCount() tightly packed bytes from the buffer's position into the pixels. */
    public synchronized void copyPixelsFromBuffer(ByteBuffer src) {
        checkRecycled();
        byte[] bytes = new byte[getByteCount()];
        if (src.remaining() < bytes.length) throw new RuntimeException("Buffer not large enough for pixels");
        src.get(bytes);
        nativeCopyPixels(mNativeBitmap, bytes, false);
    }

    /** Frees the pixels. IllegalStateException while native code holds them locked. */
    public synchronized void recycle() {
        if (mNativeBitmap == 0) return;
        if (!nativeRecycle(mNativeBitmap)) throw new IllegalStateException("recycle: the pixels are locked");
        mNativeBitmap = 0;
    }

    public synchronized boolean isRecycled() {
        return mNativeBitmap == 0;
    }

    private void checkRecycled() {
        if (mNativeBitmap == 0) throw new IllegalStateException("Can't use a recycled bitmap");
    }

    private static native long nativeCreate(int width, int height, int configOrdinal);
    private static native boolean nativeRecycle(long nativeBitmap);
    private static native int nativeRowBytes(long nativeBitmap);
    private static native boolean nativeCopyPixels(long nativeBitmap, byte[] bytes, boolean toArray);
}
