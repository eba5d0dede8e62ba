package com.vexlo.test;

import static com.vexlo.test.Harness.check;

import java.io.ByteArrayOutputStream;
import java.io.InputStream;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;
import java.util.concurrent.TimeUnit;

/**
 * An application whose main returns while a processor it started is still drawing, never released,
 * ends: the processor's threads do not keep the JVM alive. The application runs in a JVM of its own,
 * which is given a generous limit to end.
 */
public final class StartedProcessorLetsTheJvmExit {
    private static final String STARTED = "processor started and drawing";
    private static final long EXIT_LIMIT_SECONDS = 60;

    /** The application: starts a processor, sees it draw, and returns from main without releasing it. */
    private static void application() {
        Rig rig = new Rig(96, 64, 96, 64);
        int[] seen = new int[4];
        check(rig.showUntil(Pictures.QUADRANTS, Pictures.UPRIGHT, seen), "preview " + Arrays.toString(seen));
        System.out.println(STARTED);
        System.out.flush();
    }

    public static void main(String[] args) throws Exception {
        if (args.length == 1 && args[0].equals("application")) {
            application();
            return;
        }
        Harness h = new Harness("StartedProcessorLetsTheJvmExit");
        h.test("main returns with a started processor never released: the JVM exits", () -> {
            List<String> command = new ArrayList<>();
            command.add(System.getProperty("java.home") + "/bin/java");
            command.add("-Xcheck:jni");
            command.add("-Djava.awt.headless=true");
            command.add("-Djava.library.path=" + System.getProperty("java.library.path"));
            command.add("-cp");
            command.add(System.getProperty("java.class.path"));
            command.add(StartedProcessorLetsTheJvmExit.class.getName());
            command.add("application");
            Process process = new ProcessBuilder(command).redirectErrorStream(true).start();
            ByteArrayOutputStream output = new ByteArrayOutputStream();
            Thread reader = new Thread(() -> {
                try (InputStream in = process.getInputStream()) {
                    in.transferTo(output);
                } catch (Exception e) {
                    // The stream ends with the process.
                }
            });
            reader.start();
            boolean exited = process.waitFor(EXIT_LIMIT_SECONDS, TimeUnit.SECONDS);
            if (!exited) process.destroyForcibly().waitFor();
            reader.join();
            String text = output.toString();
            check(exited, "the JVM did not exit within " + EXIT_LIMIT_SECONDS + " s; its output:\n" + text);
            check(text.contains(STARTED), "the application did not start its processor; its output:\n" + text);
            check(process.exitValue() == 0, "exit status " + process.exitValue() + "; output:\n" + text);
            check(!text.toLowerCase().contains("fatal error"), "fatal error at exit; output:\n" + text);
            check(!text.contains("WARNING in native method") && !text.contains("WARNING: JNI"),
                  "JNI warning; output:\n" + text);
        });
        h.finish();
    }
}
