package com.vexlo.example;

import com.vexlo.android.camera.filter.QorFilterBufferedProcessor;
import java.io.File;
import java.io.IOException;
import java.io.PrintStream;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.StandardCopyOption;
import java.util.Locale;

/**
 * The offline path: IN OUT EFFECT [PARAMETERS] runs one picture through QorFilterBufferedProcessor on the calling
 * thread. EFFECT is a filter id (digits only, e.g. 403) or an effect name (e.g.
 * "com.vexlo.android.provider.filterprovider,libfilm.so"); PARAMETERS is an option string given to the effect as
 * its parameter. Every bad argument and every failure gives one line on stderr and a non-zero exit code; OUT is
 * written only on success. One thread.
 */
final class OfflinePicture {
    static final int EXIT_OK = 0;
    /** Wrong argument count, or an EFFECT that is neither an id nor a name, or an OUT that is not a .jpg file. */
    static final int EXIT_USAGE = 2;
    /** IN missing, unreadable or not a picture, or OUT's folder missing. */
    static final int EXIT_INPUT = 3;
    /** The engine could not be loaded, processing failed, or the result could not be written. */
    static final int EXIT_FAILED = 4;

    static final String USAGE = "usage: ./run IN.jpg OUT.jpg EFFECT [PARAMETERS]";

    /** Filter ids that make a filter, inclusive ranges; any other id draws without effect. */
    private static final int[][] FILTER_IDS = {
        {200, 202},
        {204, 204},
        {206, 206},
        {208, 210},
        {213, 214},
        {400, 406},
        {408, 408},
        {410, 412},
        {414, 417},
        {422, 422},
        {425, 436},
        {440, 448},
        {450, 451},
        {500, 517},
        {600, 600},
        {2000, 2000},
        {5001, 5003},
        {5011, 5015},
    };
    /** Ids whose filter needs a name as its argument, which a bare id does not give. */
    private static final int[] NEED_A_NAME = {600, 2000};

    private static final byte[] PNG_SIGNATURE = {(byte) 0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

    /** A failure with its exit code; its message is the one line printed. */
    static final class Failure extends Exception {
        private static final long serialVersionUID = 1L;

        final int code;

        Failure(int code, String message) {
            super(message);
            this.code = code;
        }
    }

    /** The EFFECT argument: an id, or else a name. */
    static final class Effect {
        final int id; // -1 for a name
        final String name;

        private Effect(int id, String name) {
            this.id = id;
            this.name = name;
        }

        /** An id is one to nine digits; anything else that starts with a digit or a sign is a mistyped id. */
        static Effect parse(String text) throws Failure {
            if (text.matches("[0-9]{1,9}")) return new Effect(Integer.parseInt(text), null);
            if (text.isBlank() || text.matches("[-+0-9].*"))
                throw new Failure(EXIT_USAGE,
                    "EFFECT '" + text + "' is neither a filter id (up to 9 digits, e.g. 403)"
                        + " nor an effect name");
            return new Effect(-1, text);
        }

        @Override
        public String toString() {
            return name == null ? "filter " + id : "effect '" + name + "'";
        }
    }

    private OfflinePicture() {}

    /** Runs the offline path; progress goes to out, the one line of a failure to err. Returns the exit code. */
    static int run(String[] args, PrintStream out, PrintStream err) {
        try {
            process(args, out);
            return EXIT_OK;
        } catch (Failure failure) {
            err.println("run: " + failure.getMessage());
            return failure.code;
        }
    }

    private static void process(String[] args, PrintStream out) throws Failure {
        if (args.length < 3 || args.length > 4) throw new Failure(EXIT_USAGE, USAGE);
        File in = new File(args[0]);
        File target = new File(args[1]);
        Effect effect = Effect.parse(args[2]);
        String parameters = args.length == 4 ? args[3] : null;

        String lower = target.getName().toLowerCase(Locale.ROOT);
        if (!lower.endsWith(".jpg") && !lower.endsWith(".jpeg"))
            throw new Failure(EXIT_USAGE, "OUT '" + args[1] + "' must name a .jpg file (the result is a JPEG)");
        if (!in.isFile()) throw new Failure(EXIT_INPUT, "IN '" + args[0] + "' is not a file");
        if (!in.canRead()) throw new Failure(EXIT_INPUT, "IN '" + args[0] + "' cannot be read");
        if (!looksLikePicture(in)) throw new Failure(EXIT_INPUT, "IN '" + args[0] + "' is not a JPEG or PNG picture");
        File folder = target.getAbsoluteFile().getParentFile();
        if (folder == null || !folder.isDirectory())
            throw new Failure(EXIT_INPUT, "the folder of OUT '" + args[1] + "' does not exist");
        if (target.isDirectory()) throw new Failure(EXIT_USAGE, "OUT '" + args[1] + "' is a folder");

        if (effect.name == null && !makesFilter(effect.id))
            out.println("note: filter id " + effect.id + " makes no filter by itself; the picture is drawn unchanged");
        out.println(
            "processing " + in + " through " + effect + (parameters == null ? "" : " with '" + parameters + "'"));

        Path scratch = null;
        QorFilterBufferedProcessor processor = null;
        try {
            // The processor writes beside OUT under a scratch name; OUT is replaced only by a checked result.
            scratch = Files.createTempFile(folder.toPath(), ".run-", ".jpg");
            processor = newProcessor();
            processor.initialize();
            if (effect.name == null) {
                processor.setEffect(effect.id);
            } else {
                processor.setEffect(effect.name);
            }
            if (parameters != null) processor.setEffectParameter(parameters);
            long start = System.nanoTime();
            processor.process(in.getPath(), scratch.toString());
            long ms = (System.nanoTime() - start) / 1_000_000;
            // The result is checked as a whole JPEG stream by its header and end, not decoded again.
            int[] result = Files.size(scratch) > 0 ? Jpeg.wholeStreamSize(Files.readAllBytes(scratch)) : null;
            if (result == null) throw new Failure(EXIT_FAILED, "the engine wrote no picture for " + in);
            Files.move(scratch, target.toPath(), StandardCopyOption.REPLACE_EXISTING, StandardCopyOption.ATOMIC_MOVE);
            scratch = null;
            out.println("wrote " + target + " (" + result[0] + "x" + result[1] + ", " + ms + " ms)");
        } catch (IOException e) {
            throw new Failure(EXIT_FAILED, "cannot write " + args[1] + ": " + e.getMessage());
        } catch (RuntimeException e) {
            throw new Failure(EXIT_FAILED, "processing " + in + " failed: " + e.getMessage());
        } finally {
            if (processor != null) processor.release();
            if (scratch != null) {
                try {
                    Files.deleteIfExists(scratch);
                } catch (IOException ignored) {
                    // the scratch file stays; nothing else depends on it
                }
            }
        }
    }

    private static QorFilterBufferedProcessor newProcessor() throws Failure {
        try {
            return new QorFilterBufferedProcessor();
        } catch (UnsatisfiedLinkError | ExceptionInInitializerError | NoClassDefFoundError e) {
            throw new Failure(EXIT_FAILED, "cannot load the engine: " + e.getMessage());
        }
    }

    static boolean makesFilter(int id) {
        for (int need : NEED_A_NAME) {
            if (id == need) return false;
        }
        for (int[] range : FILTER_IDS) {
            if (id >= range[0] && id <= range[1]) return true;
        }
        return false;
    }

    private static boolean looksLikePicture(File file) throws Failure {
        byte[] head = new byte[PNG_SIGNATURE.length];
        int n;
        try (var stream = Files.newInputStream(file.toPath())) {
            n = stream.readNBytes(head, 0, head.length);
        } catch (IOException e) {
            throw new Failure(EXIT_INPUT, "IN '" + file + "' cannot be read: " + e.getMessage());
        }
        if (n >= 3 && (head[0] & 0xFF) == 0xFF && (head[1] & 0xFF) == 0xD8 && (head[2] & 0xFF) == 0xFF) return true;
        if (n < PNG_SIGNATURE.length) return false;
        for (int i = 0; i < PNG_SIGNATURE.length; i++) {
            if (head[i] != PNG_SIGNATURE[i]) return false;
        }
        return true;
    }
}
