import java.awt.image.BufferedImage;
import java.io.File;
import java.nio.file.Files;
import java.util.function.IntUnaryOperator;

/**
 * ./run IN OUT EFFECT [PARAMETERS] writes OUT at IN's size with each pixel where the effect's formula or geometry
 * puts it; a picture the engine cannot decode fails without touching an existing OUT.
 */
public final class OfflinePictureFollowsTheEffect {
    // Odd sizes: the offline path pads NV21 to even sizes and must cut the padding away again.
    private static final int WIDTH = 75;
    private static final int HEIGHT = 51;
    private static final int[] COLOURS = {0xDC1E1E, 0x1EC828, 0x2828DC, 0xE6E63C};
    private static final int TOLERANCE = 10;

    /** Where an output pixel comes from, and what the effect makes of the input colour there. */
    interface Expectation {
        int sourceX(int x, int y);

        int sourceY(int x, int y);

        int colour(int rgb);
    }

    private static Expectation identity() { return expectation(false, false, c -> c); }

    private static Expectation expectation(boolean mirrorX, boolean mirrorY, IntUnaryOperator f) {
        return new Expectation() {
            public int sourceX(int x, int y) {
                return mirrorX ? WIDTH - 1 - x : x;
            }

            public int sourceY(int x, int y) {
                return mirrorY ? HEIGHT - 1 - y : y;
            }

            public int colour(int rgb) {
                return f.applyAsInt(rgb);
            }
        };
    }

    private static int negative(int rgb) { return 0xFFFFFF - rgb; }

    private static int grey(int rgb) {
        int r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
        int y = (int) Math.round(0.299 * r + 0.587 * g + 0.114 * b);
        return (y << 16) | (y << 8) | y;
    }

    private static final class Case {
        final String input; // "jpeg" or "png"
        final String[] effect; // EFFECT [PARAMETERS]
        final Expectation expected;

        Case(String input, Expectation expected, String... effect) {
            this.input = input;
            this.effect = effect;
            this.expected = expected;
        }
    }

    public static void main(String[] args) throws Exception {
        ExampleRunner t = new ExampleRunner();
        Case[] cases = {
            new Case("jpeg", identity(), "400"),
            new Case("jpeg", expectation(false, false, OfflinePictureFollowsTheEffect::negative), "403"),
            new Case("jpeg", expectation(false, false, OfflinePictureFollowsTheEffect::negative), "403", "level=3"),
            new Case("jpeg", expectation(false, false, OfflinePictureFollowsTheEffect::grey), "402"),
            new Case("jpeg", expectation(false, true, c -> c), "404"),
            new Case("jpeg", expectation(true, false, c -> c), "405"),
            new Case("jpeg", identity(), "com.vexlo.android.provider.filterprovider,libnoeffect.so"),
            new Case("png", expectation(true, false, c -> c), "405"),
        };
        File folder = ExampleRunner.newFolder();
        try {
            for (Case c : cases) runCase(t, folder, c);
            keepsOldOutputOnFailure(t, folder);
        } finally {
            ExampleRunner.deleteFolder(folder);
        }
        System.exit(t.finish());
    }

    private static void runCase(ExampleRunner t, File folder, Case c) throws Exception {
        String name = String.join(" ", c.effect) + " on " + c.input;
        File in = new File(folder, "in." + (c.input.equals("png") ? "png" : "jpg"));
        File out = new File(folder, "out.jpg");
        out.delete();
        ExampleRunner.writePicture(in, ExampleRunner.quadrants(WIDTH, HEIGHT, COLOURS), WIDTH, HEIGHT, c.input);
        // The colours the engine decodes, as near as a second decoder gets.
        BufferedImage source = ExampleRunner.readPicture(in);

        String[] args = new String[2 + c.effect.length];
        args[0] = in.getName();
        args[1] = out.getName();
        System.arraycopy(c.effect, 0, args, 2, c.effect.length);
        ExampleRunner.Run run = ExampleRunner.runExample(folder, args);
        t.check(run.exitCode == 0, name + ": exit 0 (" + run + ")");
        t.check(!run.jvmTrouble(), name + ": no JVM or JNI trouble (" + run + ")");
        if (!out.isFile()) {
            t.check(false, name + ": OUT written");
            return;
        }
        BufferedImage result = ExampleRunner.readPicture(out);
        t.check(result != null && result.getWidth() == WIDTH && result.getHeight() == HEIGHT,
            name + ": OUT is a " + WIDTH + "x" + HEIGHT + " JPEG");
        if (result == null || result.getWidth() != WIDTH || result.getHeight() != HEIGHT) return;

        // Quadrant centres: away from the edges that JPEG's blocks and chroma subsampling blur.
        int[] xs = {WIDTH / 4, 3 * WIDTH / 4};
        int[] ys = {HEIGHT / 4, 3 * HEIGHT / 4};
        for (int y : ys) {
            for (int x : xs) {
                int want = c.expected.colour(source.getRGB(c.expected.sourceX(x, y), c.expected.sourceY(x, y)));
                int seen = result.getRGB(x, y);
                t.check(ExampleRunner.near(want, seen, TOLERANCE),
                    String.format(
                        "%s: pixel (%d, %d) is %06x, expected %06x", name, x, y, seen & 0xFFFFFF, want & 0xFFFFFF));
            }
        }
        String[] left = ExampleRunner.names(folder);
        t.check(left.length == 2, name + ": no scratch file left beside OUT (" + String.join(", ", left) + ")");
        in.delete();
        out.delete();
    }

    /** Bytes that start like a JPEG but are not one: the engine's decoder refuses them. */
    private static void keepsOldOutputOnFailure(ExampleRunner t, File folder) throws Exception {
        File in = new File(folder, "broken.jpg");
        Files.write(in.toPath(), new byte[] {(byte) 0xFF, (byte) 0xD8, (byte) 0xFF, (byte) 0xE0, 0, 16, 'J', 'F'});
        File out = new File(folder, "kept.jpg");
        byte[] old = {'o', 'l', 'd'};
        Files.write(out.toPath(), old);
        int before = ExampleRunner.names(folder).length;
        ExampleRunner.Run run = ExampleRunner.runExample(folder, in.getName(), out.getName(), "403");
        t.check(run.exitCode == 4, "broken IN: exit 4 (" + run + ")");
        t.check(run.stderrLines().size() == 1, "broken IN: one line on stderr (" + run + ")");
        t.check(!run.jvmTrouble(), "broken IN: no JVM or JNI trouble (" + run + ")");
        t.check(java.util.Arrays.equals(Files.readAllBytes(out.toPath()), old), "broken IN: old OUT kept");
        t.check(ExampleRunner.names(folder).length == before, "broken IN: no scratch file left");
    }
}
