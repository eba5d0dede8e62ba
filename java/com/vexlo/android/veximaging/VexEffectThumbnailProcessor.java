package com.vexlo.android.veximaging;

import android.graphics.SurfaceTexture;

/**
 * Draws effect thumbnails of the camera picture into the caller's current GL context, one effect per
 * cell. Calling order: the constructor, initialize, setSurfaceTexture (context current),
 * initExternalEffect per index, then per frame setPreviewData and per cell setEffect and draw; release
 * (same context current). One thread, the one whose GL context holds the camera texture.
 *
 * <p>The effects form a table of indices, each built from a name by {@link #initExternalEffect}.
 * Index 0, and every index without an entry, draws the camera unchanged.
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

    /**
     * Starts a new effect table whose index 0 is the pass-through, releasing the effects of an earlier
     * one. value is not used. Call it with the context current.
     */
    public void initialize(int value) {
        native_initialize(value);
    }

    /**
     * Releases the camera input and every effect's GL objects (the context must be current) and frees
     * the native processor: every later call does nothing.
     */
    public void release() {
        native_release();
    }

    /**
     * Builds the effect of name under index (an effect built there before is released), in the current
     * context. The names:
     *
     * <ul>
     *   <li>null: the pass-through.
     *   <li>{@code "com.vexlo.android.provider.filterprovider.lib<name>.so"}, with a dot before the
     *       file name (not the comma of the live processors' effect names), where name is one of
     *       noeffect, film, deep, calm, retro, pastel, grayscale, evergreen, dawn, classic, forest,
     *       creamy, cozy, breeze, blossom, sunshine, autumn: that tone curve's colour table at its
     *       preset strength (no vignette, no intensity option); smartfilter: the smart filter, drawn
     *       with the record last given to {@link #setEffectParameter} (until then the camera
     *       unchanged).
     *   <li>any other name: the file name of an external filter library. With packageName
     *       "com.vexlo.android.provider.filterprovider" or "com.vex.android.filter", or a name of the
     *       libraries preinstalled with the system (written as above, such as
     *       {@code "com.vexlo.android.provider.filterprovider.libriddle.so"}), the library is opened
     *       from the system's library folder and takes its textures from the preloaded filters;
     *       otherwise from the download folder, where it must have its digest record, with the
     *       downloaded textures.
     * </ul>
     *
     * An effect that cannot be built is logged and draws nothing: its cells keep what the caller had
     * drawn there. So it is with an unknown name (it names no installed library), the comma form of a
     * built-in name, a name with a '/', and a library that is missing, fails its digest or gives no
     * fragment shader.
     */
    public void initExternalEffect(int index, String name, String packageName) {
        native_initExternalEffect(index, name, packageName);
    }

    /** The index the next draws and parameters use; an index without an entry is the pass-through. */
    public void setEffect(int index) {
        native_setEffect(index);
    }

    /**
     * A 52-byte smart-filter record (neither type nor the current index is read; the live processors
     * take it as type 4): from the next draw on, every smart-filter thumbnail of the process draws with
     * it. Shorter records and null are ignored. Its fields, little-endian: saturation, contrast, highlight, shadow (floats, in units
     * of 1/200; a negative saturation goes toward grey), face presence (float), face hue (int: the
     * thumbnails read it in 255ths of a turn, the live smart filter in degrees), split-toning strength
     * (float), shadow and highlight toning colours (three ints each, 0..255).
     */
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

    /**
     * Draws the current effect over the last camera frame into one cell of the frame buffer bound at the
     * call, with the caller's viewport; the caller's program, frame buffers, viewport and active texture
     * unit are left as they were. Nothing is drawn before setSurfaceTexture or after release, nor when an
     * array is null or short.
     *
     * @param mvp 16 floats, a column-major matrix applied to the rectangle's corners (z = 0)
     * @param rect x0, y0, x1, y1: the cell's corners are drawn in the order (x1, y0), (x0, y0), (x0, y1),
     *     (x1, y1), as the triangles 0-1-2 and 0-2-3
     * @param texCoords four (s, t) pairs, one per corner in that order, except that the t of pair k
     *     belongs to corner k + 2 (mod 4): corner 0 takes (texCoords[0], texCoords[5]), corner 1
     *     (texCoords[2], texCoords[7]), corner 2 (texCoords[4], texCoords[1]), corner 3 (texCoords[6],
     *     texCoords[3]). They are camera texture coordinates before the SurfaceTexture's transform matrix,
     *     which the draw applies: s = 0 the picture's left column, t = 0 its bottom row. With y0 the
     *     cell's top edge, {1, 0, 0, 0, 0, 1, 1, 1} shows the camera upright and
     *     {0, 0, 1, 0, 1, 1, 0, 1} upright and mirrored left to right.
     * @param extra not read
     */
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
