package com.vexlo.example;

import android.graphics.SurfaceTexture;
import com.vexlo.android.veximaging.VexEffectProcessor;
import com.vexlo.host.Camera;
import com.vexlo.host.Screen;
import java.awt.image.BufferedImage;
import java.io.File;
import java.io.IOException;
import java.io.PrintStream;
import java.nio.file.Files;
import java.util.concurrent.BlockingQueue;
import java.util.concurrent.LinkedBlockingQueue;
import java.util.concurrent.TimeUnit;
import javax.imageio.ImageIO;

/**
 * The live demonstration: the generated camera scene goes through a Camera into a SurfaceTexture, the effect
 * processor draws it into a Screen, the effect is switched by id and by name, a picture (from a JPEG with EXIF
 * that the example encodes itself), a snap capture and a snapshot are taken, and every effect of the table is
 * shown once on a contact sheet. Frames are fed one at a time: each push is answered by one preview frame, so a
 * frame read after a switch shows the new effect. Last, a grid of effect thumbnails is drawn into a GL context of
 * the example's own. One thread; results arrive on the processor's converter thread
 * and are handed over through a queue.
 */
final class LiveDemo {
    static final int CAMERA_WIDTH = 640;
    static final int CAMERA_HEIGHT = 480;
    static final int PICTURE_WIDTH = 1280;
    static final int PICTURE_HEIGHT = 960;
    static final int SHEET_COLUMNS = 6;
    static final int SHEET_REDUCTION = 2;
    /** Frames shown under each live effect. */
    static final int LIVE_FRAMES = 20;
    /** Frames fed after a switch before the sheet takes one: the first may still be in flight. */
    static final int SETTLE_FRAMES = 2;
    static final long FRAME_TIMEOUT_MS = 5000;
    static final long RESULT_TIMEOUT_MS = 10000;
    static final long FRAME_INTERVAL_NS = 66_666_667L;
    /** Scene time of every sheet cell, so that the cells differ only by their effect. */
    static final double SHEET_SCENE_SECONDS = 1.0;
    static final int CAPTURE_EFFECT = 401;
    static final String NAMED_EFFECT = "com.vexlo.android.provider.filterprovider,libfilm.so";

    private static final int EXIT_FAILED = OfflinePicture.EXIT_FAILED;

    /** A result of the processor's listener. */
    private record Result(int what, int arg1, byte[] data) {}

    private static final class Failure extends Exception {
        private static final long serialVersionUID = 1L;

        Failure(String message) { super(message); }
    }

    private final File outDir;
    private final PrintStream out;
    private final BlockingQueue<Result> results = new LinkedBlockingQueue<>();
    private SurfaceTexture texture;
    private Camera camera;
    private Screen screen;
    private VexEffectProcessor processor;
    private long frames;

    private LiveDemo(File outDir, PrintStream out) {
        this.outDir = outDir;
        this.out = out;
    }

    /** Runs the demonstration; progress lines go to out, the one line of a failure to err. Returns the exit code. */
    static int run(File outDir, EffectsExample.SheetEffect[] sheet, PrintStream out, PrintStream err) {
        LiveDemo demo = new LiveDemo(outDir, out);
        try {
            demo.start();
            demo.switchLive();
            demo.captures();
            demo.contactSheet(sheet);
            demo.thumbnails();
            return 0;
        } catch (Failure e) {
            err.println("run: " + e.getMessage());
            return EXIT_FAILED;
        } catch (IOException e) {
            err.println("run: cannot write into " + outDir + ": " + e.getMessage());
            return EXIT_FAILED;
        } catch (RuntimeException | UnsatisfiedLinkError e) {
            err.println("run: the engine failed: " + e);
            return EXIT_FAILED;
        } finally {
            demo.stop();
        }
    }

    private void start() throws Failure, IOException {
        Files.createDirectories(outDir.toPath());
        texture = new SurfaceTexture(0);
        texture.setDefaultBufferSize(CAMERA_WIDTH, CAMERA_HEIGHT);
        camera = new Camera(texture);
        screen = new Screen(CAMERA_WIDTH, CAMERA_HEIGHT);
        processor = new VexEffectProcessor();
        processor.setListener((p, what, arg1, arg2, data) -> results.add(new Result(what, arg1, data)));
        processor.initialize();
        processor.setInputSurface(texture);
        processor.setOutputSurface(screen.surface());
        processor.setCameraMode(0);
        processor.setEffect(400);
        processor.start();
        out.println("camera: generated scene, " + CAMERA_WIDTH + "x" + CAMERA_HEIGHT + " NV21; preview "
            + screen.width() + "x" + screen.height());
        byte[] first = show(0.0);
        out.println("preview: first frame " + screen.frameWidth() + "x" + screen.frameHeight());
        if (screen.frameWidth() != CAMERA_WIDTH || screen.frameHeight() != CAMERA_HEIGHT || first == null)
            throw new Failure("the preview frame is " + screen.frameWidth() + "x" + screen.frameHeight());
    }

    /** Shows the moving scene under a few effects, switched by id and by name while frames flow. */
    private void switchLive() throws Failure {
        liveRun("effect 400 (no effect)", () -> processor.setEffect(400));
        liveRun("effect 403 by id", () -> processor.setEffect(403));
        liveRun("effect '" + NAMED_EFFECT + "' by name", () -> processor.setEffect(NAMED_EFFECT));
        liveRun("effect 444 by id", () -> processor.setEffect(444));
    }

    private void liveRun(String what, Runnable select) throws Failure {
        select.run();
        byte[] frame = null;
        for (int i = 0; i < LIVE_FRAMES; i++) frame = show(frames * FRAME_INTERVAL_NS / 1e9);
        int[] mean = meanColour(frame);
        out.println(
            what + ": " + LIVE_FRAMES + " frames, mean colour (" + mean[0] + ", " + mean[1] + ", " + mean[2] + ")");
    }

    private void captures() throws Failure, IOException {
        processor.setEffect(CAPTURE_EFFECT);
        show(frames * FRAME_INTERVAL_NS / 1e9);

        double t = frames * FRAME_INTERVAL_NS / 1e9;
        byte[] source = Jpeg.withExif(
            Jpeg.encode(CameraScene.draw(PICTURE_WIDTH, PICTURE_HEIGHT, t), PICTURE_WIDTH, PICTURE_HEIGHT, 0.95f),
            "vexlo example");
        processor.takePicture(source);
        byte[] picture = awaitResult(VexEffectProcessor.EVENT_JPEG, "picture");
        File pictureFile = new File(outDir, "picture.jpg");
        Files.write(pictureFile.toPath(), picture);
        String order = Jpeg.exifByteOrder(picture);
        out.println("picture: " + describe(picture) + " through effect " + CAPTURE_EFFECT + ", EXIF "
            + (order == null ? "missing" : "kept (byte order " + order + ")") + " -> " + pictureFile);

        processor.snapCapture();
        byte[] snap = awaitResult(VexEffectProcessor.EVENT_JPEG, "snap capture");
        File snapFile = new File(outDir, "snapcapture.jpg");
        Files.write(snapFile.toPath(), snap);
        out.println("snap capture: " + describe(snap) + " -> " + snapFile);

        processor.snapshot();
        byte[] nv21 = awaitResult(VexEffectProcessor.EVENT_NV21, "snapshot");
        int[] rgb = Yuv.fromNv21(nv21, CAMERA_WIDTH, CAMERA_HEIGHT);
        if (rgb == null || nv21.length != Yuv.nv21Size(CAMERA_WIDTH, CAMERA_HEIGHT))
            throw new Failure("the snapshot has " + nv21.length + " bytes, not NV21 of the preview size");
        File snapshotFile = new File(outDir, "snapshot.png");
        BufferedImage image = new BufferedImage(CAMERA_WIDTH, CAMERA_HEIGHT, BufferedImage.TYPE_INT_RGB);
        image.setRGB(0, 0, CAMERA_WIDTH, CAMERA_HEIGHT, rgb, 0, CAMERA_WIDTH);
        ImageIO.write(image, "png", snapshotFile);
        out.println("snapshot: NV21 " + CAMERA_WIDTH + "x" + CAMERA_HEIGHT + " -> " + snapshotFile);
    }

    private void contactSheet(EffectsExample.SheetEffect[] sheet) throws Failure, IOException {
        ContactSheet contact = new ContactSheet(SHEET_COLUMNS, CAMERA_WIDTH, CAMERA_HEIGHT, SHEET_REDUCTION);
        int[] plain = null;
        for (EffectsExample.SheetEffect effect : sheet) {
            if (effect.effectName() != null) {
                processor.setEffect(effect.effectName());
            } else {
                processor.setEffect(effect.id());
            }
            if (effect.prepare() != null) effect.prepare().apply(processor);
            if (effect.parameter() != null) processor.setEffectParameter(effect.parameter());
            EffectsExample.SheetEffect.Feed feed = effect.feed();
            int shown = feed == null ? SETTLE_FRAMES : feed.frames();
            byte[] frame = null;
            for (int i = 0; i < shown; i++) {
                if (feed != null) feed.beforeFrame(processor, i);
                frame = show(SHEET_SCENE_SECONDS);
            }
            int[] rgb = Yuv.fromRgba(frame, CAMERA_WIDTH, CAMERA_HEIGHT);
            if (plain == null) plain = rgb;
            contact.add(rgb, effect.label());
            out.println(String.format("sheet: %-24s differs from the first cell by %5.1f on average", effect.label(),
                meanDifference(plain, rgb)));
        }
        File file = new File(outDir, "contact_sheet.png");
        contact.writePng(file);
        out.println("contact sheet: " + contact.size() + " effects -> " + file);
    }

    /** The effect picker's thumbnails, drawn with the thumbnail processor into a GL context of the example's own. */
    private void thumbnails() throws IOException {
        out.println(ThumbnailGrid.write(new File(outDir, "thumbnails.png"), SHEET_SCENE_SECONDS));
    }

    /** Pushes one frame of the scene at time seconds and returns the preview frame that answers it. */
    private byte[] show(double seconds) throws Failure {
        byte[] nv21 = Yuv.toNv21(CameraScene.draw(CAMERA_WIDTH, CAMERA_HEIGHT, seconds), CAMERA_WIDTH, CAMERA_HEIGHT);
        if (!camera.push(nv21, ++frames * FRAME_INTERVAL_NS)) throw new Failure("the camera queue is gone");
        byte[] frame = screen.nextFrame(FRAME_TIMEOUT_MS);
        if (frame == null) throw new Failure("no preview frame within " + FRAME_TIMEOUT_MS + " ms");
        // Take the newest, should the screen hold more than the answer to this push.
        for (byte[] later = screen.nextFrame(0); later != null; later = screen.nextFrame(0)) frame = later;
        if (frame.length != CAMERA_WIDTH * CAMERA_HEIGHT * 4)
            throw new Failure("a preview frame of " + frame.length + " bytes");
        return frame;
    }

    /** Feeds frames until the listener delivers a result of kind what. */
    private byte[] awaitResult(int what, String name) throws Failure {
        long deadline = System.nanoTime() + TimeUnit.MILLISECONDS.toNanos(RESULT_TIMEOUT_MS);
        while (System.nanoTime() < deadline) {
            show(frames * FRAME_INTERVAL_NS / 1e9);
            Result result;
            try {
                result = results.poll(10, TimeUnit.MILLISECONDS);
            } catch (InterruptedException e) {
                Thread.currentThread().interrupt();
                throw new Failure("interrupted while waiting for the " + name);
            }
            if (result == null) continue;
            if (result.what() != what)
                throw new Failure("the " + name + " came back as event " + result.what() + ", not " + what);
            if (result.data() == null || result.data().length == 0) throw new Failure("the " + name + " is empty");
            return result.data();
        }
        throw new Failure("no " + name + " within " + RESULT_TIMEOUT_MS + " ms");
    }

    private static String describe(byte[] jpeg) throws IOException {
        BufferedImage image = Jpeg.decode(jpeg);
        return image == null ? "undecodable JPEG of " + jpeg.length + " bytes"
                             : "JPEG " + image.getWidth() + "x" + image.getHeight() + ", " + jpeg.length + " bytes";
    }

    private static int[] meanColour(byte[] rgba) {
        long[] sum = new long[3];
        int n = rgba.length / 4;
        for (int i = 0; i < n; i++) {
            for (int c = 0; c < 3; c++) sum[c] += rgba[4 * i + c] & 0xFF;
        }
        return new int[] {(int) (sum[0] / n), (int) (sum[1] / n), (int) (sum[2] / n)};
    }

    private static double meanDifference(int[] a, int[] b) {
        long sum = 0;
        for (int i = 0; i < a.length; i++) {
            for (int shift = 0; shift <= 16; shift += 8)
                sum += Math.abs(((a[i] >> shift) & 0xFF) - ((b[i] >> shift) & 0xFF));
        }
        return sum / (3.0 * a.length);
    }

    /** Releases in reverse order of creation; safe after a partial start. */
    private void stop() {
        if (processor != null) processor.release();
        if (camera != null) camera.close();
        if (screen != null) screen.close();
        if (texture != null) texture.release();
    }
}
