package android.content.res;

/** An application's packaged files: here the files under one folder. Any thread. */
public final class AssetManager implements AutoCloseable {
    static {
        System.loadLibrary("vexhost");
    }

    // Read by native code (AAssetManager_fromJava): the native asset manager, 0 after close().
    private long mNativeObject;

    /** folder: the asset root; must not be null. */
    public AssetManager(String folder) {
        if (folder == null) throw new NullPointerException("AssetManager: folder is null");
        mNativeObject = nativeCreate(folder);
    }

    /** Frees the native asset manager; native users must be done with it. Later calls do nothing. */
    @Override
    public synchronized void close() {
        if (mNativeObject != 0) {
            nativeDestroy(mNativeObject);
            mNativeObject = 0;
        }
    }

    private static native long nativeCreate(String folder);
    private static native void nativeDestroy(long nativeObject);
}
