import java.io.File;
import java.nio.file.Files;

/**
 * Every bad argument of ./run IN OUT EFFECT [PARAMETERS] ends the run with one line on stderr and its own non-zero
 * exit code, before any picture is written.
 */
public final class BadArgumentsFailWithOneLine {
    private static final int USAGE = 2;
    private static final int INPUT = 3;

    private static final class Case {
        final String what;
        final int exitCode;
        final String[] args;

        Case(String what, int exitCode, String... args) {
            this.what = what;
            this.exitCode = exitCode;
            this.args = args;
        }
    }

    public static void main(String[] unused) throws Exception {
        ExampleRunner t = new ExampleRunner();
        File folder = ExampleRunner.newFolder();
        try {
            // A real picture, so that each case fails only for the argument it names.
            ExampleRunner.writePicture(
                new File(folder, "in.jpg"), ExampleRunner.quadrants(8, 8, new int[4]), 8, 8, "jpeg");
            Files.writeString(new File(folder, "notes.jpg").toPath(), "not a picture\n");
            new File(folder, "folder.jpg").mkdir();
            Case[] cases = {
                new Case("one argument", USAGE, "in.jpg"),
                new Case("two arguments", USAGE, "in.jpg", "out.jpg"),
                new Case("five arguments", USAGE, "in.jpg", "out.jpg", "403", "a=1", "extra"),
                new Case("id with letters", USAGE, "in.jpg", "out.jpg", "40x3"),
                new Case("negative id", USAGE, "in.jpg", "out.jpg", "-5"),
                new Case("id beyond int", USAGE, "in.jpg", "out.jpg", "99999999999"),
                new Case("empty effect", USAGE, "in.jpg", "out.jpg", ""),
                new Case("blank effect", USAGE, "in.jpg", "out.jpg", "  "),
                new Case("OUT not a JPEG name", USAGE, "in.jpg", "out.png", "403"),
                new Case("OUT is a folder", USAGE, "in.jpg", "folder.jpg", "403"),
                new Case("IN missing", INPUT, "missing.jpg", "out.jpg", "403"),
                new Case("IN is a folder", INPUT, "folder.jpg", "out.jpg", "403"),
                new Case("IN not a picture", INPUT, "notes.jpg", "out.jpg", "403"),
                new Case("OUT's folder missing", INPUT, "in.jpg", "nowhere/out.jpg", "403"),
            };
            String[] before = ExampleRunner.names(folder);
            for (Case c : cases) {
                ExampleRunner.Run run = ExampleRunner.runExample(folder, c.args);
                t.check(run.exitCode == c.exitCode, c.what + ": exit " + c.exitCode + " (" + run + ")");
                t.check(run.stderrLines().size() == 1 && run.stderr.startsWith("run: "),
                    c.what + ": one line on stderr (" + run + ")");
                t.check(!run.jvmTrouble(), c.what + ": no JVM or JNI trouble (" + run + ")");
                t.check(java.util.Arrays.equals(ExampleRunner.names(folder), before), c.what + ": nothing written");
            }
            // The script refuses a wrong argument count itself, before it installs or builds anything.
            for (String[] args : new String[][] {{"in.jpg"}, {"in.jpg", "out.jpg"}, {"a", "b", "c", "d", "e"}}) {
                ExampleRunner.Run run = ExampleRunner.runScript(folder, args);
                String what = "./run with " + args.length + " argument(s)";
                t.check(run.exitCode == USAGE, what + ": exit 2 (" + run + ")");
                t.check(run.stderrLines().size() == 1 && run.stdout.isEmpty(), what + ": one line (" + run + ")");
            }
        } finally {
            ExampleRunner.deleteFolder(folder);
        }
        System.exit(t.finish());
    }
}
