package com.vexlo.example;

/**
 * The generated camera scene: a face (oval, hair, eyes with moving pupils, brows, nose, cheeks and a mouth that
 * opens and closes) in front of a colourful background with a sun in the top-left corner and three balls that
 * move. Sizes scale with the picture, so a still picture shows the same scene as the preview. The sun marks the
 * top-left corner: a picture that arrives mirrored or upside down shows it elsewhere. Any thread; no state.
 */
final class CameraScene {
    private CameraScene() {}

    private static final int SKIN = 0xECBC96;
    private static final int HAIR = 0x4A2A14;
    private static final int BROW = 0x3A200E;
    private static final int NOSE = 0xD49A74;
    private static final int CHEEK = 0xF29C9C;
    private static final int LIPS = 0xC8283C;
    private static final int MOUTH = 0x501018;
    private static final int EYE_WHITE = 0xFAFAFA;
    private static final int IRIS = 0x2A5AB4;
    private static final int PUPIL = 0x101018;
    private static final int SUN = 0xFFD830;
    private static final int GRASS = 0x3CA03C;

    /** One ball: colour, centre as fractions of the picture, radius as a fraction of the height, path amplitude. */
    private static final double[][] BALLS = {
        {0xE8322E, 0.18, 0.72, 0.07, 0.10},
        {0x2E9CE8, 0.84, 0.62, 0.06, 0.08},
        {0xA040D8, 0.80, 0.22, 0.05, 0.06},
    };

    /** The scene at time seconds, as packed 0xRRGGBB pixels, top row first. */
    static int[] draw(int width, int height, double seconds) {
        int[] rgb = new int[width * height];
        background(rgb, width, height);
        double unit = height; // shapes keep their proportions at any aspect ratio
        fillEllipse(rgb, width, height, 0.12 * width, 0.16 * height, 0.08 * unit, 0.08 * unit, SUN);
        for (double[] ball : BALLS) {
            double phase = seconds * 1.3 + ball[1] * 7.0;
            double cx = (ball[1] + ball[4] * Math.sin(phase)) * width;
            double cy = (ball[2] + ball[4] * 0.5 * Math.cos(phase * 0.7)) * height;
            fillEllipse(rgb, width, height, cx, cy, ball[3] * unit, ball[3] * unit, (int) ball[0]);
        }
        face(rgb, width, height, seconds);
        return rgb;
    }

    private static void background(int[] rgb, int width, int height) {
        int grassTop = (int) (0.84 * height);
        for (int y = 0; y < height; y++) {
            double value = 0.95 - 0.3 * y / height;
            for (int x = 0; x < width; x++) {
                int colour = y >= grassTop ? GRASS : hsv(360.0 * x / width, 0.55, value);
                rgb[y * width + x] = colour;
            }
        }
    }

    /** The centre of the face at time seconds, in pixels: (0.5, 0.52) of the picture at rest, swaying a little. */
    static double[] faceCentre(int width, int height, double seconds) {
        return new double[] {
            width * (0.5 + 0.04 * Math.sin(0.8 * seconds)), height * (0.52 + 0.01 * Math.sin(1.7 * seconds))};
    }

    private static void face(int[] rgb, int width, int height, double seconds) {
        double ry = 0.30 * height;
        double rx = 0.78 * ry;
        double[] centre = faceCentre(width, height, seconds);
        double cx = centre[0];
        double cy = centre[1];
        fillEllipse(rgb, width, height, cx, cy - 0.18 * ry, 1.08 * rx, 0.92 * ry, HAIR);
        fillEllipse(rgb, width, height, cx, cy, rx, ry, SKIN);
        double look = 0.05 * rx * Math.sin(1.1 * seconds);
        for (int side = -1; side <= 1; side += 2) {
            double ex = cx + side * 0.38 * rx;
            double ey = cy - 0.20 * ry;
            fillEllipse(rgb, width, height, ex, ey - 0.17 * ry, 0.26 * rx, 0.035 * ry, BROW);
            fillEllipse(rgb, width, height, ex, ey, 0.22 * rx, 0.10 * ry, EYE_WHITE);
            fillEllipse(rgb, width, height, ex + look, ey, 0.09 * rx, 0.09 * rx, IRIS);
            fillEllipse(rgb, width, height, ex + look, ey, 0.045 * rx, 0.045 * rx, PUPIL);
            fillEllipse(rgb, width, height, cx + side * 0.52 * rx, cy + 0.18 * ry, 0.14 * rx, 0.07 * ry, CHEEK);
        }
        fillEllipse(rgb, width, height, cx, cy + 0.06 * ry, 0.10 * rx, 0.17 * ry, NOSE);
        double open = 0.03 + 0.05 * Math.abs(Math.sin(2.0 * seconds));
        fillEllipse(rgb, width, height, cx, cy + 0.50 * ry, 0.40 * rx, (0.05 + open) * ry, LIPS);
        fillEllipse(rgb, width, height, cx, cy + 0.50 * ry, 0.32 * rx, open * ry, MOUTH);
    }

    private static void fillEllipse(
        int[] rgb, int width, int height, double cx, double cy, double rx, double ry, int colour) {
        int top = Math.max(0, (int) Math.floor(cy - ry));
        int bottom = Math.min(height - 1, (int) Math.ceil(cy + ry));
        int left = Math.max(0, (int) Math.floor(cx - rx));
        int right = Math.min(width - 1, (int) Math.ceil(cx + rx));
        for (int y = top; y <= bottom; y++) {
            double dy = (y + 0.5 - cy) / ry;
            for (int x = left; x <= right; x++) {
                double dx = (x + 0.5 - cx) / rx;
                if (dx * dx + dy * dy <= 1.0) rgb[y * width + x] = colour;
            }
        }
    }

    /** Packed RGB of hue (degrees), saturation and value (0..1). */
    private static int hsv(double hue, double saturation, double value) {
        double c = value * saturation;
        double h = (hue % 360.0) / 60.0;
        double x = c * (1 - Math.abs(h % 2 - 1));
        double r = 0, g = 0, b = 0;
        switch ((int) h) {
            case 0:
                r = c;
                g = x;
                break;
            case 1:
                r = x;
                g = c;
                break;
            case 2:
                g = c;
                b = x;
                break;
            case 3:
                g = x;
                b = c;
                break;
            case 4:
                r = x;
                b = c;
                break;
            default:
                r = c;
                b = x;
                break;
        }
        double m = value - c;
        int ri = (int) Math.round(255 * (r + m)), gi = (int) Math.round(255 * (g + m)),
            bi = (int) Math.round(255 * (b + m));
        return (ri << 16) | (gi << 8) | bi;
    }
}
