package com.vexlo.android.veximaging;

import android.graphics.SurfaceTexture;

/**
 * Draws effect thumbnails of the camera picture into the caller's current GL context, one effect per
 * cell. Calling order: the constructor, initialize, setSurfaceTexture (context current),
 * initExternalEffect per index, then per frame setPreviewData and per cell setEffect and draw; release
 * (same context current). One thread, the one whose GL context holds the camera texture.
 */
public class VexEffectThumbnailProcessor {
    static {
        System.loadLibrary("veximaging.camera.vexlo");
        native_init();
    }

    // Read and written by native code: the native processor, 0 after release.
    private long mNativeContext;

    /** RuntimeException when the processor cannot be made. */
    public VexEffectThumbnailProcessor() {
        native_setup(null);
    }

    public void initialize(int value) {
        native_initialize(value);
    }

    public void release() {
        native_release();
    }

    /** The effect of an index: a built-in name, a smart filter or an external library in a package. */
    public void initExternalEffect(int index, String name, String packageName) {
        native_initExternalEffect(index, name, packageName);
    }

    public void setEffect(int index) {
        native_setEffect(index);
    }

    public void setEffectParameter(int type, byte[] data) {
        native_setEffect_parameter(type, data);
    }

    /** RuntimeException "setSurfaceTexture failed" when the texture gives no camera input. */
    public void setSurfaceTexture(SurfaceTexture surfaceTexture, int width, int height) {
        native_setSurfaceTexture(surfaceTexture, width, height);
    }

    /** One NV21 camera frame of the size given to setSurfaceTexture. */
    public void setPreviewData(int width, int height, byte[] nv21) {
        native_setPreviewData(width, height, nv21);
    }

    /** mvp: 16 floats (column-major); rect: x0, y0, x1, y1; texCoords: 8 floats. */
    public void draw(float[] mvp, float[] rect, float[] texCoords, float extra) {
        native_draw(mvp, rect, texCoords, extra);
    }

    private static native void native_init();
    private native void native_draw(float[] mvp, float[] rect, float[] texCoords, float extra);
    private native void native_initExternalEffect(int index, String name, String packageName);
    private native void native_initialize(int value);
    private native void native_release();
    private native void native_setEffect(int index);
    private native void native_setEffect_parameter(int type, byte[] data);
    private native void native_setPreviewData(int width, int height, byte[] nv21);
    private native void native_setSurfaceTexture(Object surfaceTexture, int width, int height);
    private native void native_setup(Object unused);
}
