package com.vexlo.android.camera.filter;

import android.graphics.Bitmap;

/**
 * Runs single images through an effect, synchronously, on the calling thread. Calling order: the
 * constructor, initialize, setEffect and setEffectParameter as often as wanted, any number of process
 * calls, release. One call at a time per object.
 */
public class QorFilterBufferedProcessor {
    static {
        System.loadLibrary("veximaging.camera.vexlo");
        native_init();
    }

    // Read and written by native code: the native processor, 0 after release.
    private long mNativeContext;

    /** RuntimeException when the processor cannot be made. */
    public QorFilterBufferedProcessor() {
        native_setup(null);
    }

    public void initialize() {
        native_initialize();
    }

    public void release() {
        native_release();
    }

    public void setEffect(int filterId) {
        native_setEffect_internal(filterId);
    }

    public void setEffect(String name) {
        native_setEffect(name);
    }

    public void setEffectParameter(String parameters) {
        native_setEffect_parameter(parameters);
    }

    /** An RGBA_8888 bitmap in, a new ARGB_8888 bitmap out; null on failure. */
    public Bitmap process(Bitmap bitmap) {
        return (Bitmap) native_process_bitmap(bitmap);
    }

    /** width x height ARGB pixels in and out; null after release. */
    public int[] process(int[] argb, int width, int height) {
        return native_process_buffer(argb, width, height);
    }

    /** An NV21 picture in, width x height x 4 RGBA bytes out; null after release. */
    public byte[] process(byte[] nv21, int width, int height) {
        return native_process_array(nv21, width, height, 0);
    }

    /** A JPEG file in, a JPEG file (quality 98) out. */
    public void process(String inputPath, String outputPath) {
        native_process_file(inputPath, outputPath);
    }

    private native void native_initialize();
    private native void native_release();
    private native void native_setEffect_internal(int id);
    private native void native_setEffect(String name);
    private native void native_setEffect_parameter(String parameters);
    private native Object native_process_bitmap(Object bitmap);
    private native int[] native_process_buffer(int[] argb, int width, int height);
    private native byte[] native_process_array(byte[] nv21, int width, int height, int extra);
    private native void native_process_file(String inputPath, String outputPath);
    private static native void native_init();
    private native void native_setup(Object unused);
}
