package com.vexlo.host;

/**
 * An OpenGL ES 3 context with a pixel buffer of its own, for code that draws into the caller's current
 * context (such as effect thumbnails). makeCurrent, readPixels and releaseCurrent act on the calling
 * thread; one thread uses the context at a time.
 */
public final class GLContext implements AutoCloseable {
    static {
        System.loadLibrary("vexhost");
    }

    private long mNativeObject;
    private final int mWidth;
    private final int mHeight;

    /** A pixel buffer of width x height pixels (each at least 1). */
    public GLContext(int width, int height) {
        if (width < 1 || height < 1) throw new IllegalArgumentException("GLContext: " + width + "x" + height);
        mWidth = width;
        mHeight = height;
        mNativeObject = nativeCreate(width, height);
    }

    public int width() {
        return mWidth;
    }

    public int height() {
        return mHeight;
    }

    /** Makes the context and its pixel buffer current on the calling thread; false on failure. */
    public synchronized boolean makeCurrent() {
        return mNativeObject != 0 && nativeMakeCurrent(mNativeObject);
    }

    /** Leaves the calling thread without a current context, when this one was current there. */
    public synchronized void releaseCurrent() {
        if (mNativeObject != 0) nativeReleaseCurrent(mNativeObject);
    }

    /**
     * RGBA bytes of the rectangle (x, y from the bottom-left, as in GL), top row first. The context must
     * be current on the calling thread (IllegalStateException otherwise).
     */
    public synchronized byte[] readPixels(int x, int y, int width, int height) {
        if (mNativeObject == 0) throw new IllegalStateException("readPixels: closed");
        if (width < 1 || height < 1 || x < 0 || y < 0 || x + width > mWidth || y + height > mHeight) {
            throw new IllegalArgumentException("readPixels: rectangle outside the pixel buffer");
        }
        return nativeReadPixels(mNativeObject, x, y, width, height);
    }

    /** Destroys the context (leaving the calling thread without it). Later calls do nothing. */
    @Override
    public synchronized void close() {
        if (mNativeObject != 0) {
            nativeDestroy(mNativeObject);
            mNativeObject = 0;
        }
    }

    private static native long nativeCreate(int width, int height);
    private static native boolean nativeMakeCurrent(long nativeObject);
    private static native void nativeReleaseCurrent(long nativeObject);
    private static native byte[] nativeReadPixels(long nativeObject, int x, int y, int width, int height);
    private static native void nativeDestroy(long nativeObject);
}
