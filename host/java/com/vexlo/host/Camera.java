package com.vexlo.host;

import android.graphics.SurfaceTexture;

/**
 * Stands for the device's camera: pushes NV21 frames into a SurfaceTexture's queue. Any thread, one push
 * at a time (push is synchronized); never blocks (the queue drops its oldest unread frame).
 */
public final class Camera implements AutoCloseable {
    static {
        System.loadLibrary("vexhost");
    }

    // Status codes of the native queue.
    private static final int OK = 0;
    private static final int NO_INIT = -19;

    private long mNativeObject;

    /** IllegalArgumentException for a null or released SurfaceTexture. */
    public Camera(SurfaceTexture surfaceTexture) {
        mNativeObject = nativeCreate(surfaceTexture);
    }

    /**
     * Queues one frame of the texture's default size w x h: w*h luma bytes, then ceil(w/2)*ceil(h/2)
     * interleaved V/U pairs; timestampNs in nanoseconds. True when queued, false once the SurfaceTexture
     * is released or after close(). NullPointerException for a null array, IllegalArgumentException for
     * a length that does not match the default size (or a texture without one).
     */
    public synchronized boolean push(byte[] nv21, long timestampNs) {
        if (nv21 == null) throw new NullPointerException("push: nv21 is null");
        if (mNativeObject == 0) return false;
        int status = nativePush(mNativeObject, nv21, timestampNs);
        if (status == OK) return true;
        if (status == NO_INIT) return false;
        throw new IllegalArgumentException("push: " + nv21.length + " bytes do not fit the texture's default size");
    }

    @Override
    public synchronized void close() {
        if (mNativeObject != 0) {
            nativeDestroy(mNativeObject);
            mNativeObject = 0;
        }
    }

    private static native long nativeCreate(SurfaceTexture surfaceTexture);
    private static native int nativePush(long nativeObject, byte[] nv21, long timestampNs);
    private static native void nativeDestroy(long nativeObject);
}
