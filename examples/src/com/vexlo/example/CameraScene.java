package com.vexlo.example;

/**
 * The generated camera scene: a face drawn from the canonical face's landmarks (outline, hair, brows, eyes with moving
 * pupils, nose, cheeks and lips whose mouth opens and closes; the sample face records put stickers on the same points)
 * in front of a colourful background with a sun in the top-left corner and three balls that
 * move. Sizes scale with the picture, so a still picture shows the same scene as the preview. The sun marks the
 * top-left corner: a picture that arrives mirrored or upside down shows it elsewhere. Any thread; no mutable state.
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

    /** Pixels per face unit over the picture height: the generator places the face records with 250 at 480. */
    static final double FACE_SCALE = 250.0 / 480.0;

    /** The canonical face's 101 landmarks in face units, from the device files; null when they cannot be read. */
    private static final double[][] LANDMARKS = readLandmarks();

    private static double[][] readLandmarks() {
        java.io.File file = new java.io.File(DeviceSamples.deviceRoot(), DeviceSamples.CANONICAL_FACE);
        try {
            java.util.List<String> lines = java.nio.file.Files.readAllLines(file.toPath());
            if (lines.size() < 101) return null;
            double[][] points = new double[101][];
            for (int i = 0; i < 101; i++) {
                String[] pair = lines.get(i).trim().split("\\s+");
                points[i] = new double[] {Double.parseDouble(pair[0]), Double.parseDouble(pair[1])};
            }
            return points;
        } catch (java.io.IOException | RuntimeException e) {
            return null;
        }
    }

    /**
     * The face from the canonical landmarks: face unit (0.5, 0.5) at faceCentre, FACE_SCALE * height pixels per unit,
     * x mirrored as the front camera shows it (the engine mirrors the records the same way).
     */
    private static void face(int[] rgb, int width, int height, double seconds) {
        if (LANDMARKS == null) {
            ellipseFace(rgb, width, height, seconds);
            return;
        }
        double[] centre = faceCentre(width, height, seconds);
        double s = FACE_SCALE * height;
        double[][] px = new double[LANDMARKS.length][];
        for (int i = 0; i < LANDMARKS.length; i++)
            px[i] = new double[] {centre[0] - (LANDMARKS[i][0] - 0.5) * s, centre[1] + (LANDMARKS[i][1] - 0.5) * s};
        double[] mid = px[99];
        double faceWidth = Math.abs(px[18][0] - px[0][0]);
        // Hair: a cap over the top of the outline, from temple to temple.
        fillEllipse(rgb, width, height, 0.5 * (px[0][0] + px[18][0]), px[0][1] - 0.04 * s, 0.57 * faceWidth,
            0.40 * faceWidth, HAIR);
        // Skin: the outline closed across the forehead above the brows.
        double[][] skin = new double[19 + 7][];
        for (int i = 0; i <= 18; i++) skin[i] = px[i];
        double top = px[22][1] - 0.10 * s;
        double templeX = 0.5 * (px[0][0] + px[18][0]);
        double templeY = 0.5 * (px[0][1] + px[18][1]);
        for (int k = 0; k < 7; k++) {
            double a = Math.PI * (k + 1) / 8.0;
            skin[19 + k] =
                new double[] {templeX + (px[18][0] - templeX) * Math.cos(a), templeY - (templeY - top) * Math.sin(a)};
        }
        fillPolygon(rgb, width, height, skin, SKIN);
        fillPolygon(rgb, width, height, range(px, 19, 28), BROW);
        fillPolygon(rgb, width, height, range(px, 29, 38), BROW);
        double look = 0.025 * faceWidth * Math.sin(1.1 * seconds);
        double iris = 0.045 * faceWidth;
        for (int[] eye : new int[][] {{39, 50, 95}, {51, 62, 96}}) {
            fillPolygon(rgb, width, height, range(px, eye[0], eye[1]), EYE_WHITE);
            double[] c = px[eye[2]];
            fillEllipse(rgb, width, height, c[0] + look, c[1], iris, iris, IRIS);
            fillEllipse(rgb, width, height, c[0] + look, c[1], 0.5 * iris, 0.5 * iris, PUPIL);
        }
        for (int side = -1; side <= 1; side += 2)
            fillEllipse(rgb, width, height, mid[0] + side * 0.26 * faceWidth, px[98][1] + 0.02 * s, 0.07 * faceWidth,
                0.035 * faceWidth, CHEEK);
        fillPolygon(rgb, width, height, range(px, 63, 74), NOSE);
        fillPolygon(rgb, width, height, range(px, 75, 86), LIPS);
        double open = 0.4 + 0.6 * Math.abs(Math.sin(2.0 * seconds));
        double[][] mouth = range(px, 87, 94);
        double lipsMid = 0.5 * (px[89][1] + px[93][1]);
        for (double[] p : mouth) p[1] = lipsMid + (p[1] - lipsMid) * open;
        fillPolygon(rgb, width, height, mouth, MOUTH);
    }

    /** Copies of points first..last. */
    private static double[][] range(double[][] points, int first, int last) {
        double[][] out = new double[last - first + 1][];
        for (int i = first; i <= last; i++) out[i - first] = points[i].clone();
        return out;
    }

    /** Fills a closed polygon (pixel centres inside it, even-odd rule). */
    private static void fillPolygon(int[] rgb, int width, int height, double[][] points, int colour) {
        double minY = Double.MAX_VALUE, maxY = -Double.MAX_VALUE;
        for (double[] p : points) {
            minY = Math.min(minY, p[1]);
            maxY = Math.max(maxY, p[1]);
        }
        int top = Math.max(0, (int) Math.floor(minY));
        int bottom = Math.min(height - 1, (int) Math.ceil(maxY));
        double[] xs = new double[points.length];
        for (int y = top; y <= bottom; y++) {
            double fy = y + 0.5;
            int n = 0;
            for (int i = 0; i < points.length; i++) {
                double[] a = points[i], b = points[(i + 1) % points.length];
                if ((a[1] <= fy) != (b[1] <= fy)) xs[n++] = a[0] + (fy - a[1]) / (b[1] - a[1]) * (b[0] - a[0]);
            }
            java.util.Arrays.sort(xs, 0, n);
            for (int k = 0; k + 1 < n; k += 2) {
                int left = Math.max(0, (int) Math.ceil(xs[k] - 0.5));
                int right = Math.min(width - 1, (int) Math.floor(xs[k + 1] - 0.5));
                for (int x = left; x <= right; x++) rgb[y * width + x] = colour;
            }
        }
    }

    /** The face drawn from ellipses, when the device files are missing. */
    private static void ellipseFace(int[] rgb, int width, int height, double seconds) {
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
