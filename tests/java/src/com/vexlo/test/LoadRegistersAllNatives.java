package com.vexlo.test;

import static com.vexlo.test.Harness.check;
import static com.vexlo.test.Harness.checkEquals;
import static com.vexlo.test.Harness.checkThrows;

import com.vexlo.android.camera.filter.QorFilterBufferedProcessor;
import com.vexlo.android.veximaging.VexEffectProcessor;
import com.vexlo.android.veximaging.VexEffectThumbnailProcessor;
import java.lang.reflect.Method;
import java.lang.reflect.Modifier;

/** Loading the library registers the natives of all three classes, and each class can be set up. */
public final class LoadRegistersAllNatives {
    private static int nativeCount(Class<?> type) {
        int count = 0;
        for (Method m : type.getDeclaredMethods()) {
            if (Modifier.isNative(m.getModifiers())) count++;
        }
        return count;
    }

    public static void main(String[] args) {
        Harness h = new Harness("LoadRegistersAllNatives");
        h.test("every class declares its natives", () -> {
            checkEquals(25, nativeCount(VexEffectProcessor.class), "effect processor natives");
            checkEquals(10, nativeCount(VexEffectThumbnailProcessor.class), "thumbnail natives");
            checkEquals(11, nativeCount(QorFilterBufferedProcessor.class), "offline natives");
        });
        h.test("each native of the effect class answers after release", () -> {
            // Loading happens here, through the first class; every native below is a registered one.
            VexEffectProcessor p = new VexEffectProcessor();
            p.release();
            check(!p.setEffect(401), "setEffect(int) without processor");
            check(!p.setEffect("Mono"), "setEffect(String) without processor");
            check(!p.setEffect("a,b,sticker", null), "setEffect(package, assets) without processor");
            check(!p.setEffectParameter("x=1"), "setEffectParameter(String) without processor");
            check(p.setEffectParameter(1, new byte[4]), "setEffect_parameters is true in every case");
            check(!p.setProcessorParameter("sticker,mute=1"), "setProcessorParameter without processor");
            check(!p.start(), "start without processor");
            check(!p.stop(), "stop without processor");
            p.initialize();
            p.setInputSurface(null);
            p.setOutputSurface(null);
            p.setOutputSurface(null, 1);
            p.setRecordingSurface(null);
            p.snapshot();
            p.snapCapture();
            p.takePicture(new byte[0]);
            p.takePicture(java.nio.ByteBuffer.allocateDirect(4), 4);
            p.setSaveAsFlipped(1);
            p.setCameraMode(1);
            p.release();
        });
        h.test("a live processor is made for type 0 and for the preview type", () -> {
            VexEffectProcessor p = new VexEffectProcessor(VexEffectProcessor.PROCESSOR_TYPE_EFFECT);
            check(p.setEffect(400), "type 0 has a processor");
            p.release();
            VexEffectProcessor fed = new VexEffectProcessor(VexEffectProcessor.PROCESSOR_TYPE_PREVIEW);
            check(fed.setEffect("load.test,item,none", null), "type 1 has a processor");
            fed.release();
            check(!fed.setEffect("load.test,item,none", null), "no processor after release");
        });
        h.test("the offline class is set up and released", () -> {
            QorFilterBufferedProcessor q = new QorFilterBufferedProcessor();
            q.initialize();
            q.setEffect(400);
            q.setEffect("Mono");
            q.setEffectParameter(null);
            q.release();
            check(q.process(new int[4], 2, 2) == null, "no result after release");
            check(q.process(new byte[6], 2, 2) == null, "no NV21 result after release");
            q.process("in.jpg", "out.jpg");
            q.release();
        });
        h.test("the thumbnail class is set up and released", () -> {
            VexEffectThumbnailProcessor t = new VexEffectThumbnailProcessor();
            t.setEffect(1);
            t.release();
            t.release();
        });
        h.finish();
    }
}
