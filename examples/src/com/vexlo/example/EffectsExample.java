package com.vexlo.example;

import java.io.File;

/**
 * The example application. Without arguments it runs the live demonstration (a generated camera scene through
 * the effect processor into a screen, effect switches, captures, a contact sheet of the effects) and writes its
 * pictures into the folder named by the system property "vexlo.example.out" (default "out"). With IN OUT EFFECT
 * [PARAMETERS] it runs one picture offline. The exit code is 0 on success; see OfflinePicture for the others.
 */
public final class EffectsExample {
    /** One cell of the contact sheet: a filter id and the class name that labels it. */
    record SheetEffect(int id, String name) {
        String label() {
            return id + " " + name;
        }
    }

    /** The effects of the contact sheet, in sheet order. A new effect gets a row here. */
    static final SheetEffect[] SHEET_EFFECTS = {
        new SheetEffect(400, "NoEffect"),
        new SheetEffect(401, "Sepia"),
        new SheetEffect(402, "Grayscale"),
        new SheetEffect(403, "Negative"),
        new SheetEffect(404, "VerticalFlip"),
        new SheetEffect(405, "HorizontalFlip"),
        new SheetEffect(406, "Vintage"),
        new SheetEffect(408, "FadedColor"),
        new SheetEffect(410, "Comic"),
        new SheetEffect(411, "PastelSketch"),
        new SheetEffect(412, "GothicNoir"),
        new SheetEffect(414, "SandStone"),
        new SheetEffect(415, "Rainbow"),
        new SheetEffect(416, "InstagramNashville"),
        new SheetEffect(417, "FisheyeSingle"),
        new SheetEffect(422, "Vignette"),
        new SheetEffect(440, "BW"),
        new SheetEffect(441, "Embossed"),
        new SheetEffect(442, "Posterize"),
        new SheetEffect(443, "ThermalVision"),
        new SheetEffect(444, "Ripple"),
        new SheetEffect(445, "Mosaic"),
    };

    private EffectsExample() {}

    public static void main(String[] args) {
        System.setProperty("java.awt.headless", "true");
        int code;
        if (args.length == 0) {
            code = LiveDemo.run(
                new File(System.getProperty("vexlo.example.out", "out")), SHEET_EFFECTS, System.out, System.err);
        } else {
            code = OfflinePicture.run(args, System.out, System.err);
        }
        System.out.flush();
        System.exit(code);
    }
}
