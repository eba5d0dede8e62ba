package com.vexlo.example;

import java.awt.image.BufferedImage;
import java.io.ByteArrayInputStream;
import java.io.ByteArrayOutputStream;
import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.util.Iterator;
import javax.imageio.IIOException;
import javax.imageio.IIOImage;
import javax.imageio.ImageIO;
import javax.imageio.ImageReader;
import javax.imageio.ImageWriteParam;
import javax.imageio.ImageWriter;
import javax.imageio.stream.ImageInputStream;
import javax.imageio.stream.MemoryCacheImageOutputStream;

/** JPEG coding through javax.imageio, and the small EXIF block the example puts into its pictures. Any thread. */
final class Jpeg {
    private static final int SOI = 0xFFD8;
    private static final int APP1 = 0xFFE1;
    private static final int SOS = 0xFFDA;
    private static final int EOI = 0xFFD9;
    private static final int TAG_ORIENTATION = 0x0112;
    private static final int TAG_SOFTWARE = 0x0131;
    private static final int TYPE_ASCII = 2;
    private static final int TYPE_SHORT = 3;

    private Jpeg() {}

    /** JPEG bytes of a packed RGB picture at quality 0..1. */
    static byte[] encode(int[] rgb, int width, int height, float quality) throws IOException {
        BufferedImage image = new BufferedImage(width, height, BufferedImage.TYPE_INT_RGB);
        image.setRGB(0, 0, width, height, rgb, 0, width);
        ImageWriter writer = ImageIO.getImageWritersByFormatName("jpeg").next();
        ByteArrayOutputStream bytes = new ByteArrayOutputStream();
        try (MemoryCacheImageOutputStream stream = new MemoryCacheImageOutputStream(bytes)) {
            writer.setOutput(stream);
            ImageWriteParam param = writer.getDefaultWriteParam();
            param.setCompressionMode(ImageWriteParam.MODE_EXPLICIT);
            param.setCompressionQuality(quality);
            writer.write(null, new IIOImage(image, null, null), param);
        } finally {
            writer.dispose();
        }
        return bytes.toByteArray();
    }

    /** Decoded picture, or null when the bytes are not a picture ImageIO reads. */
    static BufferedImage decode(byte[] jpeg) throws IOException { return ImageIO.read(new ByteArrayInputStream(jpeg)); }

    /**
     * The size {width, height} of a whole JPEG stream: one whose frame header ImageIO reads and which ends with its
     * end-of-image marker; null otherwise. Reads the header only, without decoding the picture.
     */
    static int[] wholeStreamSize(byte[] jpeg) throws IOException {
        if (jpeg.length < 4 || u16(jpeg, 0) != SOI || u16(jpeg, jpeg.length - 2) != EOI) return null;
        try (ImageInputStream stream = ImageIO.createImageInputStream(new ByteArrayInputStream(jpeg))) {
            Iterator<ImageReader> readers = ImageIO.getImageReaders(stream);
            if (!readers.hasNext()) return null;
            ImageReader reader = readers.next();
            try {
                reader.setInput(stream, true, true);
                return new int[] {reader.getWidth(0), reader.getHeight(0)};
            } catch (IIOException e) {
                return null;
            } finally {
                reader.dispose();
            }
        }
    }

    /**
     * The JPEG with an APP1 EXIF block right after its start-of-image marker: big-endian (Motorola) byte order,
     * Orientation 1 (upright) and Software set to software.
     */
    static byte[] withExif(byte[] jpeg, String software) {
        if (jpeg.length < 2 || u16(jpeg, 0) != SOI) throw new IllegalArgumentException("not a JPEG stream");
        byte[] text = (software + "\0").getBytes(StandardCharsets.US_ASCII);
        ByteArrayOutputStream tiff = new ByteArrayOutputStream();
        tiff.writeBytes(new byte[] {'M', 'M', 0, 42});
        put32(tiff, 8); // IFD0 right after the header
        put16(tiff, 2); // two entries
        put16(tiff, TAG_ORIENTATION);
        put16(tiff, TYPE_SHORT);
        put32(tiff, 1);
        put16(tiff, 1);
        put16(tiff, 0);
        put16(tiff, TAG_SOFTWARE);
        put16(tiff, TYPE_ASCII);
        put32(tiff, text.length);
        put32(tiff, 8 + 2 + 2 * 12 + 4); // the text follows the IFD
        put32(tiff, 0); // no next IFD
        tiff.writeBytes(text);

        byte[] payload = tiff.toByteArray();
        ByteArrayOutputStream out = new ByteArrayOutputStream();
        out.write(jpeg, 0, 2);
        put16(out, APP1);
        put16(out, 2 + 6 + payload.length);
        out.writeBytes("Exif\0\0".getBytes(StandardCharsets.US_ASCII));
        out.writeBytes(payload);
        out.write(jpeg, 2, jpeg.length - 2);
        return out.toByteArray();
    }

    /**
     * Byte order of the first EXIF block before the image data: "II" (Intel), "MM" (Motorola), or null when the
     * stream has none (or is not a well-formed JPEG up to there).
     */
    static String exifByteOrder(byte[] jpeg) {
        if (jpeg.length < 4 || u16(jpeg, 0) != SOI) return null;
        int at = 2;
        while (at + 4 <= jpeg.length) {
            int marker = u16(jpeg, at);
            if ((marker & 0xFF00) != 0xFF00 || marker == SOS) return null;
            int length = u16(jpeg, at + 2);
            if (length < 2 || at + 2 + length > jpeg.length) return null;
            if (marker == APP1 && length >= 2 + 6 + 2
                && new String(jpeg, at + 4, 6, StandardCharsets.ISO_8859_1).equals("Exif\0\0")) {
                return new String(jpeg, at + 10, 2, StandardCharsets.ISO_8859_1);
            }
            at += 2 + length;
        }
        return null;
    }

    private static int u16(byte[] b, int at) { return ((b[at] & 0xFF) << 8) | (b[at + 1] & 0xFF); }

    private static void put16(ByteArrayOutputStream out, int value) {
        out.write((value >> 8) & 0xFF);
        out.write(value & 0xFF);
    }

    private static void put32(ByteArrayOutputStream out, int value) {
        put16(out, (value >> 16) & 0xFFFF);
        put16(out, value & 0xFFFF);
    }
}
