package com.vexlo.example;

import com.vexlo.android.veximaging.VexEffectProcessor;
import java.nio.ByteBuffer;
import java.nio.ByteOrder;

/**
 * What a camera application's scene analysis hands two effects with each frame: the out-of-focus blur (451) a depth
 * map of the scene, the smart filter (509) a record of tone corrections. Both go through the typed byte parameter.
 * Here they are made from what the example knows of its own scene: where the face stands. One thread.
 */
final class SceneAnalysis {
    /** The typed parameter of a depth map and of a smart-filter record. */
    static final int DEPTH_MAP = 0;
    static final int SMART_FILTER_RECORD = 4;
    /** The depth map's size: a quarter of the camera picture each way. */
    static final int DEPTH_WIDTH = LiveDemo.CAMERA_WIDTH / 4;
    static final int DEPTH_HEIGHT = LiveDemo.CAMERA_HEIGHT / 4;
    /** The sharp region round the face and its hair (half axes in picture heights) and its soft rim (in half axes). */
    private static final double SHARP_HALF_WIDTH = 0.30;
    private static final double SHARP_HALF_HEIGHT = 0.42;
    private static final double RIM = 0.35;
    private static final int SMART_RECORD_BYTES = 52;

    private SceneAnalysis() {}

    /**
     * The depth map of the scene at time seconds: 0 (sharp) over the face and its hair, 255 (fully blurred) over the
     * background, with a soft rim between. The blob is the width and height as big-endian 16-bit numbers, then one
     * byte per pixel, the picture's top row first.
     */
    static byte[] depthMap(double seconds) {
        double[] centre = CameraScene.faceCentre(DEPTH_WIDTH, DEPTH_HEIGHT, seconds);
        double rx = SHARP_HALF_WIDTH * DEPTH_HEIGHT;
        double ry = SHARP_HALF_HEIGHT * DEPTH_HEIGHT;
        ByteBuffer blob = ByteBuffer.allocate(4 + DEPTH_WIDTH * DEPTH_HEIGHT).order(ByteOrder.BIG_ENDIAN);
        blob.putShort((short) DEPTH_WIDTH).putShort((short) DEPTH_HEIGHT);
        for (int y = 0; y < DEPTH_HEIGHT; y++) {
            for (int x = 0; x < DEPTH_WIDTH; x++) {
                double dx = (x + 0.5 - centre[0]) / rx;
                double dy = (y + 0.5 - centre[1]) / ry;
                double beyond = Math.sqrt(dx * dx + dy * dy) - 1.0;  // 0 on the sharp region's edge
                double blur = Math.max(0.0, Math.min(1.0, beyond / RIM));
                blob.put((byte) Math.round(255.0 * blur));
            }
        }
        return blob.array();
    }

    /** A depth map before each of the cell's frames, as the camera's depth sensor delivers one per frame. */
    static EffectsExample.SheetEffect.Feed depthFeed(double seconds) {
        byte[] map = depthMap(seconds);
        return new EffectsExample.SheetEffect.Feed() {
            @Override
            public int frames() {
                return LiveDemo.SETTLE_FRAMES;
            }

            @Override
            public void beforeFrame(VexEffectProcessor processor, int frame) {
                processor.setEffectParameter(DEPTH_MAP, map);
            }
        };
    }

    /**
     * A smart-filter record of 52 little-endian bytes: saturation, contrast, highlight, shadow (floats, in units of
     * 1/200), the face's presence (float) and hue (int, degrees), the split-toning strength (float), then the shadow
     * and the highlight toning colours (three ints each, 0..255).
     */
    static byte[] smartFilterRecord(float saturation, float contrast, float highlight, float shadow,
        float splitToning, int[] shadowTone, int[] highlightTone) {
        ByteBuffer record = ByteBuffer.allocate(SMART_RECORD_BYTES).order(ByteOrder.LITTLE_ENDIAN);
        record.putFloat(saturation).putFloat(contrast).putFloat(highlight).putFloat(shadow);
        record.putFloat(0.0f).putInt(0);  // no face analysed
        record.putFloat(splitToning);
        for (int c : shadowTone) record.putInt(c);
        for (int c : highlightTone) record.putInt(c);
        return record.array();
    }

    /** The example's scene analysis: more colour and contrast, blue shadows and warm highlights. */
    static byte[] sceneRecord() {
        return smartFilterRecord(120.0f, 80.0f, 40.0f, -40.0f, 1.0f, new int[] {40, 70, 200}, new int[] {255, 190, 90});
    }

    /** Hands the scene record to the current effect. */
    static void feedSmartFilter(VexEffectProcessor processor) {
        processor.setEffectParameter(SMART_FILTER_RECORD, sceneRecord());
    }
}
