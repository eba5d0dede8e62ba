package com.vexlo.android.veximaging;

import android.content.res.AssetManager;
import android.graphics.Bitmap;
import android.graphics.SurfaceTexture;
import android.view.Surface;
import java.lang.ref.WeakReference;
import java.nio.ByteBuffer;

/**
 * The live camera processor: frames from a SurfaceTexture are drawn through the selected effect into a
 * preview Surface (and a recording Surface) on a render thread of its own; still captures come back
 * through the {@link Listener}. Calling order: the constructor, setListener, setInputSurface,
 * setOutputSurface, setCameraMode, an effect, start, then the rest, finally release. Configuration from
 * any thread; release must not overlap another call on the same object.
 */
public class VexEffectProcessor {
    static {
        System.loadLibrary("veximaging.camera.vexlo");
        native_init();
    }

    /** Processor types of the constructor. */
    public static final int PROCESSOR_TYPE_EFFECT = 0;
    public static final int PROCESSOR_TYPE_PREVIEW = 1;

    /** What of a result: JPEG bytes (pictures and snap captures), NV21 bytes (snapshots). */
    public static final int EVENT_JPEG = 2;
    public static final int EVENT_NV21 = 3;

    /** Receives capture results on the processor's converter thread. */
    public interface Listener {
        /** what: EVENT_JPEG or EVENT_NV21; arg1: 1 for a picture from a direct buffer, else 0. */
        void onResult(VexEffectProcessor processor, int what, int arg1, int arg2, byte[] data);
    }

    // Read and written by native code: the native processor, 0 after release.
    private long mNativeContext;
    private volatile Listener mListener;

    /** The effect processor. RuntimeException when it cannot be made. */
    public VexEffectProcessor() {
        native_setup(new WeakReference<VexEffectProcessor>(this));
    }

    /** A processor of the given type. RuntimeException when it cannot be made. */
    public VexEffectProcessor(int type) {
        native_setup_with_type(new WeakReference<VexEffectProcessor>(this), type);
    }

    public void setListener(Listener listener) {
        mListener = listener;
    }

    public void initialize() {
        native_initialize();
    }

    /** Stops the render thread and frees the processor; later calls do nothing (Z calls return false). */
    public void release() {
        native_release();
    }

    public boolean setEffect(int filterId) {
        return native_setEffect_internal(filterId);
    }

    /** A name (".vfl" file, built-in name or external library); null selects no effect. */
    public boolean setEffect(String name) {
        return native_setEffect_external(name);
    }

    /** A package specification "package,item,kind"; assets from the manager (null: from files). */
    public boolean setEffect(String specification, AssetManager assets) {
        return native_setEffect_assetManager(specification, assets);
    }

    /** An option string for the current effect; RuntimeException when the processor refuses it. */
    public boolean setEffectParameter(String text) {
        return native_setEffect_parameter(text);
    }

    /** A typed byte record (face data and the like). */
    public boolean setEffectParameter(int type, byte[] data) {
        return native_setEffect_parameters(type, data);
    }

    /** An RGBA_8888 bitmap for types 2 and 3; NullPointerException for a null bitmap. */
    public boolean setEffectParameter(int type, Bitmap bitmap) {
        return native_setEffect_parameter_generic(type, bitmap, 0, 0);
    }

    /** A camera frame in a direct buffer with its metadata, type 7; NullPointerException for null. */
    public boolean setEffectParameter(int type, ByteBuffer frame, byte[] meta) {
        return native_setEffect_parameter_generic_extended(type, frame, meta);
    }

    public boolean setProcessorParameter(String text) {
        return native_setProcessor_parameter(text);
    }

    public boolean start() {
        return native_start();
    }

    /** Irreversible: preview frames are no longer shown; captures and recording go on. */
    public boolean stop() {
        return native_stop();
    }

    /** RuntimeException "setInputSurface failed" when the texture gives no camera input. */
    public void setInputSurface(SurfaceTexture surfaceTexture) {
        native_setInputSurface(surfaceTexture);
    }

    public void setOutputSurface(Surface surface) {
        native_setOutputSurface(surface);
    }

    public void setOutputSurface(Surface surface, int type) {
        native_setOutputSurfaceType(surface, type);
    }

    /** Null stops recording. */
    public void setRecordingSurface(Surface surface) {
        native_setRecordingSurface(surface);
    }

    /** An NV21 snapshot of the rendered preview. */
    public void snapshot() {
        native_snapshot();
    }

    /** A JPEG of the rendered preview. */
    public void snapCapture() {
        native_snapcapture();
    }

    /** The first size bytes of a direct buffer hold a JPEG, re-rendered through the effect. */
    public void takePicture(ByteBuffer jpeg, int size) {
        native_takepicture_buffer(jpeg, size);
    }

    public void takePicture(byte[] jpeg) {
        native_takepicture_array(jpeg);
    }

    /**
     * 1 sets save-as-flipped, any other value clears it. It counts only in camera mode 11 (one front
     * camera), and it does not mirror pictures, snapshots or snap captures as a whole: it turns the
     * recording's mirroring round (a recording from the front camera is mirrored without it and upright
     * with it, the other way round on a preview surface that mirrors), and the stamp, watermark and
     * plug-in overlays of captures are placed to match.
     */
    public void setSaveAsFlipped(int value) {
        native_setSaveAsFlipped(value);
    }

    /** 0: one camera; any other value: one front camera. */
    public void setCameraMode(int mode) {
        native_setCameraMode(mode);
    }

    // Called by native code on the converter thread with the weak reference given to native_setup.
    @SuppressWarnings("unchecked")
    private static void postEventFromNative(Object reference, int what, int arg1, int arg2, Object data) {
        VexEffectProcessor processor = ((WeakReference<VexEffectProcessor>) reference).get();
        if (processor == null) return;
        Listener listener = processor.mListener;
        if (listener != null) listener.onResult(processor, what, arg1, arg2, (byte[]) data);
    }

    private native void native_initialize();
    private native void native_release();
    private native boolean native_setEffect_internal(int id);
    private native boolean native_setEffect_external(String name);
    private native boolean native_setEffect_assetManager(String specification, Object assetManager);
    private native boolean native_setEffect_parameter(String text);
    private native boolean native_setEffect_parameters(int type, byte[] data);
    private native boolean native_setEffect_parameter_generic(int type, Object bitmap, int unused1, int unused2);
    private native boolean native_setEffect_parameter_generic_extended(int type, Object buffer, byte[] meta);
    private native boolean native_setProcessor_parameter(String text);
    private native boolean native_start();
    private native boolean native_stop();
    private native void native_setInputSurface(Object surfaceTexture);
    private native void native_setOutputSurface(Object surface);
    private native void native_setOutputSurfaceType(Object surface, int type);
    private native void native_setRecordingSurface(Object surface);
    private native void native_snapshot();
    private native void native_snapcapture();
    private native void native_takepicture_buffer(Object buffer, int size);
    private native void native_takepicture_array(byte[] jpeg);
    private native void native_setSaveAsFlipped(int value);
    private native void native_setCameraMode(int mode);
    private static native void native_init();
    private native void native_setup(Object weakThis);
    private native void native_setup_with_type(Object weakThis, int type);
}
