import java.awt.image.BufferedImage;
import java.io.File;
import java.util.List;

/**
 * The live demonstration (./run without arguments) ends with exit 0 and leaves its pictures: the picture, the
 * snap capture and the snapshot are drawn through Sepia (401) and upright, and so is the pass-through thumbnail,
 * which the scene's sun shows: it stands in the top-left corner and nowhere a flip or mirror would put it.
 */
public final class LiveCapturesArriveUpright {
    private static final int SUN = 0xFFD830;
    // The NV21 round trips on the way in and out.
    private static final int TOLERANCE = 14;

    /** Sepia (401): each channel a clamped dot product of the input colour. */
    private static int sepia(int rgb) {
        double r = ((rgb >> 16) & 0xFF) / 255.0, g = ((rgb >> 8) & 0xFF) / 255.0, b = (rgb & 0xFF) / 255.0;
        int sr = channel(0.393 * r + 0.769 * g + 0.189 * b);
        int sg = channel(0.349 * r + 0.686 * g + 0.168 * b);
        int sb = channel(0.272 * r + 0.536 * g + 0.131 * b);
        return (sr << 16) | (sg << 8) | sb;
    }

    private static int channel(double v) { return (int) Math.round(255 * Math.min(v, 1.0)); }

    public static void main(String[] args) throws Exception {
        ExampleRunner t = new ExampleRunner();
        File folder = ExampleRunner.newFolder();
        try {
            File out = new File(folder, "out");
            ExampleRunner.Run run = ExampleRunner.runExample(folder, List.of("-Dvexlo.example.out=" + out));
            t.check(run.exitCode == 0, "exit 0 (" + run + ")");
            t.check(!run.jvmTrouble(), "no JVM or JNI trouble (" + run + ")");
            t.check(run.stdout.contains("EXIF kept"), "the picture keeps the EXIF block it was given (" + run + ")");
            t.check(new File(out, "contact_sheet.png").isFile(), "contact sheet written");
            int sun = sepia(SUN);
            for (String name : new String[] {"picture.jpg", "snapcapture.jpg", "snapshot.png"}) {
                File file = new File(out, name);
                BufferedImage image = file.isFile() ? ExampleRunner.readPicture(file) : null;
                t.check(image != null, name + " written");
                if (image == null) continue;
                int w = image.getWidth(), h = image.getHeight();
                // The sun's centre, and where a horizontal or a vertical flip would move it.
                int[][] spots = {{w * 12 / 100, h * 16 / 100}, {w - 1 - w * 12 / 100, h * 16 / 100},
                    {w * 12 / 100, h - 1 - h * 16 / 100}};
                for (int i = 0; i < spots.length; i++) {
                    int seen = image.getRGB(spots[i][0], spots[i][1]);
                    boolean isSun = ExampleRunner.near(seen, sun, TOLERANCE);
                    t.check(isSun == (i == 0),
                        String.format("%s: (%d, %d) is %06x, %s the sepia sun %06x", name, spots[i][0], spots[i][1],
                            seen & 0xFFFFFF, i == 0 ? "expected" : "must not be", sun));
                }
            }
            // The thumbnail grid's first cell is the pass-through, drawn with the example's texture coordinates
            // for an upright camera: the sun in its top-left corner (cells of 320 x 240 from (8, 8)).
            File thumbnails = new File(out, "thumbnails.png");
            BufferedImage grid = thumbnails.isFile() ? ExampleRunner.readPicture(thumbnails) : null;
            t.check(grid != null, "thumbnails.png written");
            if (grid != null) {
                int[][] spots = {{8 + 38, 8 + 38}, {8 + 320 - 1 - 38, 8 + 38}, {8 + 38, 8 + 240 - 1 - 38}};
                for (int i = 0; i < spots.length; i++) {
                    int seen = grid.getRGB(spots[i][0], spots[i][1]);
                    t.check(ExampleRunner.near(seen, SUN, TOLERANCE) == (i == 0),
                        String.format("thumbnails.png: (%d, %d) is %06x, %s the sun", spots[i][0], spots[i][1],
                            seen & 0xFFFFFF, i == 0 ? "expected" : "must not be"));
                }
            }
        } finally {
            ExampleRunner.deleteFolder(folder);
        }
        System.exit(t.finish());
    }
}
