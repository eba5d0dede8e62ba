package android.graphics;

/**
 * Receives frames from a producer (a camera, a Surface) into a buffer queue whose consumer latches them
 * into the GL texture given at construction. Any thread; the native queue lives until release().
 */
public class SurfaceTexture {
    static {
        System.loadLibrary("vexhost");
    }

    // Read by native code: the address of the queue and its consumer, 0 after release().
    private long mNativeObject;

    /** texName: the external texture name the frames are latched into, in the context that latches. */
    public SurfaceTexture(int texName) {
        mNativeObject = nativeCreate(texName);
    }

    /**
     * The size in pixels of the buffers that producers get (a camera fills frames of this size).
     * Sizes below 1 are refused with IllegalArgumentException; after release() nothing happens.
     */
    public synchronized void setDefaultBufferSize(int width, int height) {
        if (width < 1 || height < 1) {
            throw new IllegalArgumentException("setDefaultBufferSize: " + width + "x" + height);
        }
        if (mNativeObject != 0) nativeSetDefaultBufferSize(mNativeObject, width, height);
    }

    /** Abandons the queue: producers fail from now on. Later calls do nothing. */
    public synchronized void release() {
        if (mNativeObject != 0) {
            nativeRelease(mNativeObject);
            mNativeObject = 0;
        }
    }

    public synchronized boolean isReleased() {
        return mNativeObject == 0;
    }

    private static native long nativeCreate(int texName);
    private static native int nativeSetDefaultBufferSize(long nativeObject, int width, int height);
    private static native void nativeRelease(long nativeObject);
}
