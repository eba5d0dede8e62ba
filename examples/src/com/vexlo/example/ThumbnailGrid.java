package com.vexlo.example;

import android.graphics.SurfaceTexture;
import com.vexlo.android.veximaging.VexEffectThumbnailProcessor;
import com.vexlo.host.GLContext;
import java.io.File;
import java.io.IOException;

/**
 * Effect thumbnails as a camera application draws its effect picker: the application's own GL context current on
 * its thread, one camera frame handed over as NV21, a thumbnail processor that draws one effect per cell into that
 * context, effects chosen by name. The grid is read back and written with a label under each cell. One thread.
 */
final class ThumbnailGrid {
    /** One cell: the effect index it is drawn with, the name that index was built from (null: none), its label. */
    record Cell(int index, String name, String label) {}

    static final String PROVIDER = EffectsExample.PROVIDER;
    /** Index 0 is the processor's pass-through; the others are built from the names below. */
    static final Cell[] CELLS = {
        new Cell(0, null, "0 pass-through"),
        new Cell(1, PROVIDER + ".libfilm.so", "1 libfilm.so"),
        new Cell(2, PROVIDER + ".libretro.so", "2 libretro.so"),
        new Cell(3, PROVIDER + ".libgrayscale.so", "3 libgrayscale"),
        new Cell(4, PROVIDER + ".libautumn.so", "4 libautumn.so"),
        new Cell(5, PROVIDER + ".libblossom.so", "5 libblossom.so"),
        new Cell(6, PROVIDER + ".libsmartfilter.so", "6 smartfilter"),
        new Cell(7, "com.example.filters.libnone.so", "7 unknown: none"),
    };
    static final int COLUMNS = 4;
    static final int CELL_WIDTH = LiveDemo.CAMERA_WIDTH / 2;
    static final int CELL_HEIGHT = LiveDemo.CAMERA_HEIGHT / 2;
    /**
     * The cell's texture coordinates for the corners (x1, y0), (x0, y0), (x0, y1), (x1, y1) of its rectangle: the s
     * of each pair belongs to that corner, the t to the corner two further on. These show the camera upright and
     * unmirrored when y0 is the cell's top edge.
     */
    static final float[] UPRIGHT = {1, 0, 0, 0, 0, 1, 1, 1};

    private ThumbnailGrid() {}

    /**
     * Draws every cell over the camera scene at time seconds and writes the labelled grid into file. Returns a line
     * saying what was drawn.
     */
    static String write(File file, double seconds) throws IOException {
        int rows = (CELLS.length + COLUMNS - 1) / COLUMNS;
        int width = COLUMNS * CELL_WIDTH;
        int height = rows * CELL_HEIGHT;
        ContactSheet sheet = new ContactSheet(COLUMNS, CELL_WIDTH, CELL_HEIGHT, 1);
        try (GLContext context = new GLContext(width, height)) {
            if (!context.makeCurrent()) throw new IllegalStateException("the thumbnails get no current GL context");
            SurfaceTexture texture = new SurfaceTexture(0);
            texture.setDefaultBufferSize(LiveDemo.CAMERA_WIDTH, LiveDemo.CAMERA_HEIGHT);
            VexEffectThumbnailProcessor processor = new VexEffectThumbnailProcessor();
            try {
                processor.initialize(0);
                processor.setSurfaceTexture(texture, LiveDemo.CAMERA_WIDTH, LiveDemo.CAMERA_HEIGHT);
                for (Cell cell : CELLS) {
                    if (cell.name() != null) processor.initExternalEffect(cell.index(), cell.name(), PROVIDER);
                }
                // The smart-filter record is the process's: every smart-filter thumbnail draws with it.
                processor.setEffect(indexOf(PROVIDER + ".libsmartfilter.so"));
                processor.setEffectParameter(SceneAnalysis.SMART_FILTER_RECORD, SceneAnalysis.sceneRecord());

                int[] scene = CameraScene.draw(LiveDemo.CAMERA_WIDTH, LiveDemo.CAMERA_HEIGHT, seconds);
                processor.setPreviewData(LiveDemo.CAMERA_WIDTH, LiveDemo.CAMERA_HEIGHT,
                    Yuv.toNv21(scene, LiveDemo.CAMERA_WIDTH, LiveDemo.CAMERA_HEIGHT));
                float[] pixels = pixelMatrix(width, height);
                for (int i = 0; i < CELLS.length; i++) {
                    float x0 = (i % COLUMNS) * CELL_WIDTH;
                    float y0 = (i / COLUMNS) * CELL_HEIGHT;
                    processor.setEffect(CELLS[i].index());
                    processor.draw(pixels, new float[] {x0, y0, x0 + CELL_WIDTH, y0 + CELL_HEIGHT}, UPRIGHT, 0.0f);
                }
                for (int i = 0; i < CELLS.length; i++) {
                    int left = (i % COLUMNS) * CELL_WIDTH;
                    int bottom = height - (i / COLUMNS + 1) * CELL_HEIGHT;  // GL counts rows from the bottom
                    byte[] rgba = context.readPixels(left, bottom, CELL_WIDTH, CELL_HEIGHT);
                    sheet.add(Yuv.fromRgba(rgba, CELL_WIDTH, CELL_HEIGHT), CELLS[i].label());
                }
            } finally {
                processor.release();
                texture.release();
                context.releaseCurrent();
            }
        }
        sheet.writePng(file);
        return "thumbnails: " + CELLS.length + " effects drawn by name into the application's GL context -> " + file;
    }

    private static int indexOf(String name) {
        for (Cell cell : CELLS) {
            if (name.equals(cell.name())) return cell.index();
        }
        throw new IllegalArgumentException(name);
    }

    /** A column-major matrix that maps pixels of a width x height target (x right, y down) to clip space. */
    private static float[] pixelMatrix(int width, int height) {
        return new float[] {2.0f / width, 0, 0, 0, 0, -2.0f / height, 0, 0, 0, 0, 1, 0, -1, 1, 0, 1};
    }
}
