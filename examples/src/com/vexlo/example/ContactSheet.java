package com.vexlo.example;

import java.awt.image.BufferedImage;
import java.io.File;
import java.io.IOException;
import java.util.ArrayList;
import java.util.List;
import javax.imageio.ImageIO;

/**
 * A grid of labelled pictures: each cell is one picture reduced by an integer factor, with its label in a strip
 * below it. Cells fill rows from the left, in the order they were added. Not thread-safe: one thread builds it.
 */
final class ContactSheet {
    private static final int BACKGROUND = 0x202020;
    private static final int LABEL = 0xF0F0F0;
    private static final int GAP = 8;
    private static final int LABEL_SCALE = 2;
    private static final int LABEL_STRIP = BitmapFont.lineHeight(LABEL_SCALE) + 8;

    private final int columns;
    private final int cellWidth;
    private final int cellHeight;
    private final int reduction;
    private final List<int[]> cells = new ArrayList<>();
    private final List<String> labels = new ArrayList<>();

    /** Pictures of pictureWidth x pictureHeight pixels, shown reduced by reduction (1 or more), columns per row. */
    ContactSheet(int columns, int pictureWidth, int pictureHeight, int reduction) {
        if (columns < 1 || reduction < 1 || pictureWidth < reduction || pictureHeight < reduction)
            throw new IllegalArgumentException("bad contact sheet geometry");
        this.columns = columns;
        this.reduction = reduction;
        this.cellWidth = pictureWidth / reduction;
        this.cellHeight = pictureHeight / reduction;
    }

    /** Adds one cell: a packed RGB picture of the size given to the constructor, top row first. */
    void add(int[] rgb, String label) {
        int width = cellWidth * reduction;
        int[] cell = new int[cellWidth * cellHeight];
        int n = reduction * reduction;
        for (int y = 0; y < cellHeight; y++) {
            for (int x = 0; x < cellWidth; x++) {
                int r = 0, g = 0, b = 0;
                for (int sy = 0; sy < reduction; sy++) {
                    for (int sx = 0; sx < reduction; sx++) {
                        int p = rgb[(y * reduction + sy) * width + x * reduction + sx];
                        r += (p >> 16) & 0xFF;
                        g += (p >> 8) & 0xFF;
                        b += p & 0xFF;
                    }
                }
                cell[y * cellWidth + x] = ((r / n) << 16) | ((g / n) << 8) | (b / n);
            }
        }
        cells.add(cell);
        labels.add(label);
    }

    int size() { return cells.size(); }

    /** Writes the sheet as a PNG file. */
    void writePng(File file) throws IOException {
        int rows = Math.max(1, (cells.size() + columns - 1) / columns);
        int width = GAP + columns * (cellWidth + GAP);
        int height = GAP + rows * (cellHeight + LABEL_STRIP + GAP);
        int[] sheet = new int[width * height];
        java.util.Arrays.fill(sheet, BACKGROUND);
        for (int i = 0; i < cells.size(); i++) {
            int left = GAP + (i % columns) * (cellWidth + GAP);
            int top = GAP + (i / columns) * (cellHeight + LABEL_STRIP + GAP);
            int[] cell = cells.get(i);
            for (int y = 0; y < cellHeight; y++) {
                System.arraycopy(cell, y * cellWidth, sheet, (top + y) * width + left, cellWidth);
            }
            String label = fit(labels.get(i));
            int textLeft = left + (cellWidth - BitmapFont.textWidth(label, LABEL_SCALE)) / 2;
            BitmapFont.draw(sheet, width, height, textLeft, top + cellHeight + 5, label, LABEL_SCALE, LABEL);
        }
        BufferedImage image = new BufferedImage(width, height, BufferedImage.TYPE_INT_RGB);
        image.setRGB(0, 0, width, height, sheet, 0, width);
        if (!ImageIO.write(image, "png", file)) throw new IOException("no PNG writer");
    }

    /** The label, cut with a trailing '.' when it is wider than a cell. */
    private String fit(String label) {
        String text = label;
        while (text.length() > 1 && BitmapFont.textWidth(text, LABEL_SCALE) > cellWidth) {
            text = text.substring(0, text.length() - 2) + ".";
        }
        return text;
    }
}
