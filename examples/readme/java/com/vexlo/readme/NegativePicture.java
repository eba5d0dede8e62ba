package com.vexlo.readme;

import com.vexlo.android.camera.filter.QorFilterBufferedProcessor;

/** A small picture through the negative effect (403), offline, on the calling thread. */
public final class NegativePicture {
    public static void main(String[] args) {
        int width = 4, height = 2;
        int[] argb = new int[width * height];
        java.util.Arrays.fill(argb, 0xff336699);

        QorFilterBufferedProcessor processor = new QorFilterBufferedProcessor();
        processor.initialize();
        processor.setEffect(403);
        int[] negative = processor.process(argb, width, height);
        processor.release();
        System.out.printf("%08x -> %08x%n", argb[0], negative[0]);
    }
}
