package com.vexlo.host;

import android.view.Surface;

/**
 * Stands for the device's display: a window of width x height pixels whose frames can be read back.
 * Keeps a few unread frames, drops the oldest, never stalls a producer's swap. Any thread.
 */
public final class Screen implements AutoCloseable {
    static {
        System.loadLibrary("vexhost");
    }

    private long mNativeObject;
    private final int mWidth;
    private final int mHeight;
    private Surface mSurface;
    private int mFrameWidth;
    private int mFrameHeight;

    /** Sizes of at least 1 pixel; IllegalArgumentException otherwise. */
    public Screen(int width, int height) {
        if (width < 1 || height < 1) throw new IllegalArgumentException("Screen: " + width + "x" + height);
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

    /** The window to render into, the same object on every call; null after close(). */
    public synchronized Surface surface() {
        if (mNativeObject == 0) return null;
        if (mSurface == null) mSurface = nativeSurface(mNativeObject);
        return mSurface;
    }

    /**
     * The oldest unread frame as RGBA bytes (4 per pixel), top row first, waiting up to timeoutMs
     * milliseconds (0: no wait); null at the time-out and after close(). Its size: frameWidth() and
     * frameHeight() of the same thread's last frame.
     */
    public byte[] nextFrame(long timeoutMs) {
        long handle;
        synchronized (this) {
            handle = mNativeObject;
        }
        if (handle == 0) return null;
        int[] size = new int[2];
        byte[] frame = nativeNextFrame(handle, Math.max(0, timeoutMs), size);
        if (frame != null) {
            synchronized (this) {
                mFrameWidth = size[0];
                mFrameHeight = size[1];
            }
        }
        return frame;
    }

    /** Width in pixels of the last frame nextFrame returned. */
    public synchronized int frameWidth() {
        return mFrameWidth;
    }

    public synchronized int frameHeight() {
        return mFrameHeight;
    }

    /** Ends the screen: producers fail from now on, waiters wake. Later calls do nothing. */
    @Override
    public void close() {
        long handle;
        synchronized (this) {
            handle = mNativeObject;
            mNativeObject = 0;
            if (mSurface != null) mSurface.release();
            mSurface = null;
        }
        if (handle != 0) nativeClose(handle);
    }

    private static native long nativeCreate(int width, int height);
    private static native Surface nativeSurface(long nativeObject);
    private static native byte[] nativeNextFrame(long nativeObject, long timeoutMs, int[] size);
    private static native void nativeClose(long nativeObject);
}
