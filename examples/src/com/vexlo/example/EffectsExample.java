package com.vexlo.example;

import com.vexlo.android.veximaging.VexEffectProcessor;
import java.io.File;

/**
 * The example application. Without arguments it runs the live demonstration (a generated camera scene through
 * the effect processor into a screen, effect switches, captures, a contact sheet of the effects) and writes its
 * pictures into the folder named by the system property "vexlo.example.out" (default "out"). With IN OUT EFFECT
 * [PARAMETERS] it runs one picture offline. The exit code is 0 on success; see OfflinePicture for the others.
 */
public final class EffectsExample {
    /**
     * One cell: the filter id and class name it is labelled with, how it is selected (by id, by name, or by id and
     * then a preparing step), its parameters, and what it is fed before each shown frame (null: nothing).
     */
    record SheetEffect(int id, String name, String effectName, String parameter, Prepare prepare, Feed feed) {
        /** A step after the selection and before the parameters: a package to select, pictures to hand over. */
        interface Prepare {
            void apply(VexEffectProcessor processor);
        }

        /**
         * Records a filter takes only once it has drawn (face records): sent before each of the cell's frames.
         * frames() is how many frames the cell shows; the last is the one on the sheet.
         */
        interface Feed {
            int frames();

            void beforeFrame(VexEffectProcessor processor, int frame);
        }

        SheetEffect(int id, String name) {
            this(id, name, null, null, null, null);
        }

        static SheetEffect named(int id, String name, String effectName) {
            return new SheetEffect(id, name, effectName, null, null, null);
        }

        static SheetEffect adjusted(int id, String name, String parameter) {
            return new SheetEffect(id, name, null, parameter, null, null);
        }

        static SheetEffect prepared(int id, String name, Prepare prepare, String parameter) {
            return new SheetEffect(id, name, null, parameter, prepare, null);
        }

        static SheetEffect fed(int id, String name, Prepare prepare, String parameter, Feed feed) {
            return new SheetEffect(id, name, null, parameter, prepare, feed);
        }

        String label() {
            return id + " " + name;
        }
    }

    /** The effects of the contact sheet, in sheet order. A new effect gets a row here. */
    static final String PROVIDER = "com.vexlo.android.provider.filterprovider";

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
        SheetEffect.adjusted(425, "CustomColor", "TE=60,SA=60"),
        new SheetEffect(426, "Breezy"),
        new SheetEffect(427, "Vivid"),
        new SheetEffect(428, "Nostalgic"),
        new SheetEffect(429, "Soft"),
        new SheetEffect(430, "Serene"),
        SheetEffect.adjusted(431, "Brightness", "intensity=120"),
        SheetEffect.adjusted(432, "Temperature", "intensity=150"),
        SheetEffect.adjusted(433, "Contrast", "intensity=150"),
        SheetEffect.adjusted(434, "Saturate", "intensity=-200"),
        SheetEffect.adjusted(435, "TintControl", "intensity=150"),
        SheetEffect.adjusted(436, "HighlightShadow", "highlight=120,shadow=120"),
        new SheetEffect(440, "BW"),
        new SheetEffect(441, "Embossed"),
        new SheetEffect(442, "Posterize"),
        new SheetEffect(443, "ThermalVision"),
        new SheetEffect(444, "Ripple"),
        new SheetEffect(445, "Mosaic"),
        new SheetEffect(500, "ToneDefault"),
        new SheetEffect(501, "Film"),
        new SheetEffect(502, "Deep"),
        new SheetEffect(503, "Calm"),
        new SheetEffect(504, "Retro"),
        new SheetEffect(505, "Pastel"),
        new SheetEffect(506, "ToneGrayscale"),
        new SheetEffect(507, "Evergreen"),
        new SheetEffect(508, "Dawn"),
        SheetEffect.prepared(509, "SmartFilter", SceneAnalysis::feedSmartFilter, null),
        new SheetEffect(510, "Classic"),
        new SheetEffect(511, "Forest"),
        new SheetEffect(512, "Creamy"),
        new SheetEffect(513, "Cozy"),
        new SheetEffect(514, "Breeze"),
        new SheetEffect(515, "Blossom"),
        new SheetEffect(516, "Sunshine"),
        new SheetEffect(517, "Autumn"),
        SheetEffect.named(600, "pale_mirel", PROVIDER + ".pale_mirel.vfl"),
        SheetEffect.named(600, "softtone_warm_mini", PROVIDER + ".softtone_warm_mini.vfl"),
        SheetEffect.named(600, "softtone_white_mini", PROVIDER + ".softtone_white_mini.vfl"),
        SheetEffect.named(600, "vivid_cool", PROVIDER + ".vivid_cool.vfl"),
        SheetEffect.named(600, "vivid_warm", PROVIDER + ".vivid_warm.vfl"),
        SheetEffect.named(600, "blossom", PROVIDER + ".blossom.vfl"),
        SheetEffect.named(600, "classic", PROVIDER + ".classic.vfl"),
        SheetEffect.named(600, "greyscale", PROVIDER + ".greyscale.vfl"),
        SheetEffect.adjusted(446, "Beauty", "face=1,intensity=4,width=1000,height=1000,"
            + "left=300,top=250,right=700,bottom=650,tonemin=3158064,tonemax=15790320"),
        SheetEffect.adjusted(450, "Food", "FOOD=1,LE=250,TO=250,RI=750,BO=750,ENHANCED=1"),
        SheetEffect.adjusted(447, "DistortionCorrection", "FA=1,PP=1,LE=300,TO=-500,RI=800,BO=0"),
        SheetEffect.fed(451, "Outfocus", null, "intensity=100", SceneAnalysis.depthFeed(LiveDemo.SHEET_SCENE_SECONDS)),
        SheetEffect.prepared(5001, "Stamp", p -> DeviceSamples.selectStamp(p, "star"),
            "left=60,top=40,right=260,bottom=240,rotate=15,surfaceWidth=640,surfaceHeight=480"),
        SheetEffect.prepared(5002, "Watermark",
            p -> DeviceSamples.feedWatermark(p, DeviceSamples.WATERMARK_PREVIEW, "VEXLO", 4, 0xFFFFFF),
            "left=400,top=380,right=620,bottom=460,rotate=0,surfaceWidth=640,surfaceHeight=480"),
        SheetEffect.prepared(5003, "Watermark",
            p -> DeviceSamples.feedWatermark(p, DeviceSamples.WATERMARK_PREVIEW, "2026", 4, 0xFFC040),
            "left=20,top=20,right=180,bottom=100,rotate=-10,surfaceWidth=640,surfaceHeight=480"),
        SheetEffect.fed(5014, "Sticker", DeviceSamples::selectSticker, null,
            DeviceSamples.faceFeed("faceinfo.bin", null)),
        SheetEffect.fed(5014, "Sticker wink", DeviceSamples::selectSticker, null,
            DeviceSamples.faceFeed("faceinfo.bin", "faceinfo_wink.bin")),
        SheetEffect.fed(5014, "Carnival", DeviceSamples::selectCarnival, null,
            DeviceSamples.faceFeed(DeviceSamples.CARNIVAL_PACKAGE, "faceinfo.bin", null, null)),
        SheetEffect.fed(5014, "Carnival victory", DeviceSamples::selectCarnival, null,
            DeviceSamples.faceFeed(DeviceSamples.CARNIVAL_PACKAGE, "faceinfo.bin", null, "gestureinfo_victory.bin")),
        SheetEffect.fed(5014, "Glasses", DeviceSamples::selectGlasses, null,
            DeviceSamples.faceFeed(DeviceSamples.GLASSES_PACKAGE, "faceinfo.bin", null, null)),
        SheetEffect.fed(5014, "Glasses turned", DeviceSamples::selectGlasses, null,
            DeviceSamples.faceFeed(DeviceSamples.GLASSES_PACKAGE, "faceinfo_turned.bin", null, null)),
        SheetEffect.fed(5014, "Character", DeviceSamples::selectCharacter, null,
            DeviceSamples.faceFeed(DeviceSamples.CHARACTER_PACKAGE, "faceinfo.bin", null, null)),
        SheetEffect.fed(5014, "Character thumbup", DeviceSamples::selectCharacter, null,
            DeviceSamples.faceFeed(DeviceSamples.CHARACTER_PACKAGE, "faceinfo.bin", null, "gestureinfo_thumbup.bin")),
        SheetEffect.fed(5015, "Makeup", DeviceSamples::selectMakeup, DeviceSamples.MAKEUP_LAYERS,
            DeviceSamples.faceFeed("faceinfo.bin", null)),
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
