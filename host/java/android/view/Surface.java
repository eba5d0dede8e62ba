package android.view;

import android.graphics.SurfaceTexture;

/** A window that producers (EGL, cameras, encoders) draw into. Any thread. */
public class Surface {
    static {
        System.loadLibrary("vexhost");
    }

    // Read by native code: the address of the native window (one strong reference), 0 after release().
    private long mNativeObject;

    /** A window over the SurfaceTexture's queue; invalid when the SurfaceTexture is released or null. */
    public Surface(SurfaceTexture surfaceTexture) {
        mNativeObject = surfaceTexture == null ? 0 : nativeCreateFromSurfaceTexture(surfaceTexture);
    }

    // Made by native code, which hands over one strong reference.
    private Surface(long nativeObject) {
        mNativeObject = nativeObject;
    }

    public synchronized boolean isValid() {
        return mNativeObject != 0;
    }

    /** Width of the window's buffers in pixels, or a negative status (e.g. once the consumer is gone). */
    public synchronized int getWidth() {
        return mNativeObject == 0 ? -1 : nativeWidth(mNativeObject);
    }

    public synchronized int getHeight() {
        return mNativeObject == 0 ? -1 : nativeHeight(mNativeObject);
    }

    /** Drops this object's hold on the window; holders in native code keep it. Later calls do nothing. */
    public synchronized void release() {
        if (mNativeObject != 0) {
            nativeRelease(mNativeObject);
            mNativeObject = 0;
        }
    }

    private static native long nativeCreateFromSurfaceTexture(SurfaceTexture surfaceTexture);
    private static native void nativeRelease(long nativeObject);
    private static native int nativeWidth(long nativeObject);
    private static native int nativeHeight(long nativeObject);
}
