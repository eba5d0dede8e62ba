import java.awt.image.BufferedImage;
import java.io.ByteArrayOutputStream;
import java.io.File;
import java.io.IOException;
import java.io.InputStream;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.Comparator;
import java.util.List;
import java.util.concurrent.TimeUnit;
import java.util.stream.Stream;
import javax.imageio.ImageIO;

/**
 * Runs the example application in a JVM of its own (as ./run does), builds small pictures for it, and counts
 * checks. The build passes where things are: -Dexample.java, -Dexample.classpath, -Dexample.libpath and
 * -Dexample.script. One thread.
 */
final class ExampleRunner {
    static final String MAIN = "com.vexlo.example.EffectsExample";

    /** What one run left behind. */
    static final class Run {
        final int exitCode;
        final String stdout;
        final String stderr;

        Run(int exitCode, String stdout, String stderr) {
            this.exitCode = exitCode;
            this.stdout = stdout;
            this.stderr = stderr;
        }

        List<String> stderrLines() {
            List<String> lines = new ArrayList<>();
            for (String line : stderr.split("\n")) {
                if (!line.isEmpty()) lines.add(line);
            }
            return lines;
        }

        /** A JVM crash or a JNI misuse that -Xcheck:jni reports, which can hide behind any exit code. */
        boolean jvmTrouble() {
            String all = stdout + stderr;
            return all.contains("fatal error") || all.contains("WARNING in native method")
                || all.contains("FATAL ERROR in native method");
        }

        @Override
        public String toString() {
            return "exit " + exitCode + ", stdout [" + stdout.trim() + "], stderr [" + stderr.trim() + "]";
        }
    }

    private int passed;
    private int failed;

    void check(boolean condition, String what) {
        if (condition) {
            passed++;
        } else {
            failed++;
            System.out.println("FAILED: " + what);
        }
    }

    /** Prints the tally in the form test runners read; returns the process exit code. */
    int finish() {
        System.out.println(passed + " passed, " + failed + " failed");
        return failed == 0 ? 0 : 1;
    }

    /** The example's main class with args, in folder, under -Xcheck:jni. */
    static Run runExample(File folder, String... args) throws IOException, InterruptedException {
        return runExample(folder, List.of(), args);
    }

    /** The same with JVM options (such as -Dname=value) before the main class. */
    static Run runExample(File folder, List<String> options, String... args) throws IOException, InterruptedException {
        List<String> command =
            new ArrayList<>(List.of(property("example.java"), "-Xcheck:jni", "-Djava.awt.headless=true",
                "-Djava.library.path=" + property("example.libpath"), "-cp", property("example.classpath")));
        command.addAll(options);
        command.add(MAIN);
        command.addAll(Arrays.asList(args));
        return run(folder, command);
    }

    /** The repository's run script with args, in folder. */
    static Run runScript(File folder, String... args) throws IOException, InterruptedException {
        List<String> command = new ArrayList<>(List.of("bash", property("example.script")));
        command.addAll(Arrays.asList(args));
        return run(folder, command);
    }

    private static Run run(File folder, List<String> command) throws IOException, InterruptedException {
        ProcessBuilder builder = new ProcessBuilder(command).directory(folder);
        // As ./run does: the engine's own log stays quiet, so stderr holds what the example says.
        builder.environment().put("VEXLO_LOG", "silent");
        Process process = builder.start();
        process.getOutputStream().close();
        ByteArrayOutputStream out = new ByteArrayOutputStream();
        ByteArrayOutputStream err = new ByteArrayOutputStream();
        Thread outReader = drain(process.getInputStream(), out);
        Thread errReader = drain(process.getErrorStream(), err);
        if (!process.waitFor(120, TimeUnit.SECONDS)) {
            process.destroyForcibly();
            process.waitFor();
        }
        outReader.join();
        errReader.join();
        return new Run(process.exitValue(), out.toString(StandardCharsets.UTF_8), err.toString(StandardCharsets.UTF_8));
    }

    private static Thread drain(InputStream stream, ByteArrayOutputStream sink) {
        Thread thread = new Thread(() -> {
            try {
                stream.transferTo(sink);
            } catch (IOException ignored) {
                // the process ended; what was read stays
            }
        });
        thread.start();
        return thread;
    }

    private static String property(String name) {
        String value = System.getProperty(name);
        if (value == null) throw new IllegalStateException("missing -D" + name);
        return value;
    }

    /** A picture of four flat quadrants (top-left, top-right, bottom-left, bottom-right), so flips show. */
    static int[] quadrants(int width, int height, int[] colours) {
        int[] rgb = new int[width * height];
        for (int y = 0; y < height; y++) {
            for (int x = 0; x < width; x++) {
                rgb[y * width + x] = colours[(y < height / 2 ? 0 : 2) + (x < width / 2 ? 0 : 1)];
            }
        }
        return rgb;
    }

    /** Writes a packed RGB picture as a file of format "jpeg" or "png". */
    static void writePicture(File file, int[] rgb, int width, int height, String format) throws IOException {
        BufferedImage image = new BufferedImage(width, height, BufferedImage.TYPE_INT_RGB);
        image.setRGB(0, 0, width, height, rgb, 0, width);
        if (!ImageIO.write(image, format, file)) throw new IOException("no writer for " + format);
    }

    /** Whether two packed RGB colours differ by at most tolerance in each channel. */
    static boolean near(int a, int b, int tolerance) {
        for (int shift = 0; shift <= 16; shift += 8) {
            if (Math.abs(((a >> shift) & 0xFF) - ((b >> shift) & 0xFF)) > tolerance) return false;
        }
        return true;
    }

    static BufferedImage readPicture(File file) throws IOException { return ImageIO.read(file); }

    static File newFolder() throws IOException { return Files.createTempDirectory("example-test-").toFile(); }

    static void deleteFolder(File folder) throws IOException {
        try (Stream<Path> paths = Files.walk(folder.toPath())) {
            paths.sorted(Comparator.reverseOrder()).forEach(p -> p.toFile().delete());
        }
    }

    static String[] names(File folder) {
        String[] names = folder.list();
        Arrays.sort(names);
        return names;
    }
}
