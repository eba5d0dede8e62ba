/*
 * Builds the one table that pairs each device path with the function that makes that file's bytes.
 * The makers come from the included headers; picture makers are wrapped in encodePng or
 * encodeJpeg, while the makers of text, models, sound and records return their bytes directly. The
 * macros only shorten paths and rows that differ in a file name and an argument or two. Control
 * runs in two steps: a caller gets the table from deviceFiles, which makes no file, and then calls
 * make on the rows it wants.
 */
#include "DeviceFiles.h"

#include "CanonicalFaceText.h"
#include "FaceMeanMesh.h"
#include "FilterTextures.h"
#include "GlyphAtlas.h"
#include "IblMaps.h"
#include "LookupTables.h"
#include "PipMasks.h"
#include "PngWriter.h"
#include "SampleCarnival.h"
#include "SampleCharacter.h"
#include "SampleGlasses.h"
#include "SampleMakeup.h"
#include "SampleStamp.h"
#include "SampleSticker.h"

namespace devicefiles {

// The folder of the sample sticker package (a path literal prefix).
#define VEX_SAMPLE_STICKER_DIR "/system/cameradata/veximaging/Sticker/com.vexlo.sample.sticker/"

// The folder of the second sample sticker package (a path literal prefix), and a row of one picture.
#define VEX_SAMPLE_CARNIVAL_DIR "/system/cameradata/veximaging/Sticker/com.vexlo.sample.carnival/"
// Expands to a whole brace-enclosed row, so it stands as an element of the table with a comma
// after it. file has to be a string literal, because the path is formed by joining adjacent
// literals at compile time. kind and frame are pasted into the lambda's body, which lets the
// lambda do without captures; only a captureless lambda converts to the plain function pointer in
// DeviceFile::make. For example, "face_0/frame_1.png", "mane" and 1 give a path ending in
// assets/carnival/face_0/frame_1.png and a maker that encodes makeCarnivalPicture("mane", 1).
#define VEX_SAMPLE_CARNIVAL_PICTURE(file, kind, frame)                                                              \
    {                                                                                                               \
        VEX_SAMPLE_CARNIVAL_DIR "assets/carnival/" file, [] { return encodePng(makeCarnivalPicture(kind, frame)); } \
    }

// The folder of the sample makeup package (a path literal prefix), and a row of one layer picture.
#define VEX_SAMPLE_MAKEUP_DIR "/system/cameradata/veximaging/Makeup/com.vexlo.sample.makeup/"
// style is used twice: #style turns it into text for the file name, and the plain style is the
// number passed to the maker. The # operator takes the argument as spelled, so write a bare
// number; a named constant would put its name into the path. file also serves both sides, so
// renaming a layer's file changes what makeSampleMakeupLayer is asked for. With "lip/lip_up" and 2
// the path ends in lip/lip_up_2.png and the call is makeSampleMakeupLayer("lip/lip_up", 2). The
// specular macro further down uses #level in the same way.
#define VEX_SAMPLE_MAKEUP_LAYER(file, style)                                         \
    {                                                                                \
        VEX_SAMPLE_MAKEUP_DIR "assets/glam/face_arbeauty_0/" file "_" #style ".png", \
            [] { return encodePng(makeSampleMakeupLayer(file, style)); }             \
    }

// The sample glasses package (a path literal prefix) and the folder of its model.
#define VEX_SAMPLE_GLASSES_DIR "/system/cameradata/veximaging/Sticker/com.vexlo.sample.glasses/"
// Built on the package prefix, so moving the package moves the model with it. The closing slash
// belongs to the prefix, since rows append a bare file name: "lens.png" gives a path ending in
// assets/glasses/3D_model_0/lens.png. The OBJ, the MTL and both textures use this prefix, while
// sticker.json and the face records hang off the package folder. Literals join only when nothing
// but white space stands between them, so neither macro may gain parentheses or a semicolon.
#define VEX_SAMPLE_GLASSES_MODEL VEX_SAMPLE_GLASSES_DIR "assets/glasses/3D_model_0/"

// The sample character package (a path literal prefix) and the folder of its model.
#define VEX_SAMPLE_CHARACTER_DIR "/system/cameradata/veximaging/Sticker/com.vexlo.sample.character/"
// Follows the same joining rules as the glasses prefix. model.gltf, model.bin and buddy.png all
// use it, so they stay side by side when it changes. A glTF file names its external buffers and
// images by URI, relative to its own location, so look at makeCharacterGltf before renaming or
// moving one of these rows alone.
#define VEX_SAMPLE_CHARACTER_MODEL VEX_SAMPLE_CHARACTER_DIR "assets/buddy/3D_character_0/"

// A row of one pre-filtered specular level of the avatar lighting set.
#define VEX_IBL_SPECULAR(level)                                                                                   \
    {                                                                                                             \
        "/system/cameradata/ibl/ibl_specular_" #level ".jpg", [] { return encodeJpeg(makeSpecularLevel(level)); } \
    }

// Returns a reference to one shared table and not a copy. The first call builds the rows and later
// calls return the same object, which lives until the program's static objects are destroyed; the
// language guarantees that this construction happens once even if several threads arrive together.
// No maker runs here, so fetching the table is cheap: the cost of painting and encoding falls on
// the caller of make, and no result is cached in the table.
const std::vector<DeviceFile>& deviceFiles() {
    // The paths are string literals, which last for the whole program, so the bare const char* in
    // a row stays valid. A maker that takes no parameters and returns Bytes can be named directly,
    // as makeFaceMeanMesh is; one that needs arguments gets a captureless lambda that fixes them,
    // as with makeSampleFaceRecord(0). The extension does not choose the encoding, the lambda
    // does: the .vfl rows hold PNG bytes because they call encodePng. The two wink eyes take the
    // star frames in opposite order, so at the same frame index they show different pictures.
    static const std::vector<DeviceFile> files = {
        {"/system/cameradata/preloadfilters/Tex/com.vex.android.filter.tex_liboilpastel.png",
         [] { return encodePng(makePastelAtlas()); }},
        {"/system/cameradata/preloadfilters/Tex/com.vex.android.filter.tex_librugged.png",
         [] { return encodePng(makeSandstone()); }},
        {"/system/cameradata/preloadfilters/Vfl/com.vexlo.android.provider.filterprovider.pale_mirel.vfl",
         [] { return encodePng(makeLookupTable("pale_mirel")); }},
        {"/system/cameradata/preloadfilters/Vfl/com.vexlo.android.provider.filterprovider.softtone_warm_mini.vfl",
         [] { return encodePng(makeLookupTable("softtone_warm_mini")); }},
        {"/system/cameradata/preloadfilters/Vfl/com.vexlo.android.provider.filterprovider.softtone_white_mini.vfl",
         [] { return encodePng(makeLookupTable("softtone_white_mini")); }},
        {"/system/cameradata/preloadfilters/Vfl/com.vexlo.android.provider.filterprovider.vivid_cool.vfl",
         [] { return encodePng(makeLookupTable("vivid_cool")); }},
        {"/system/cameradata/preloadfilters/Vfl/com.vexlo.android.provider.filterprovider.vivid_warm.vfl",
         [] { return encodePng(makeLookupTable("vivid_warm")); }},
        {"/system/cameradata/preloadfilters/Vfl/com.vexlo.android.provider.filterprovider.blossom.vfl",
         [] { return encodePng(makeLookupTable("blossom")); }},
        {"/system/cameradata/preloadfilters/Vfl/com.vexlo.android.provider.filterprovider.classic.vfl",
         [] { return encodePng(makeLookupTable("classic")); }},
        {"/system/cameradata/preloadfilters/Vfl/com.vexlo.android.provider.filterprovider.greyscale.vfl",
         [] { return encodePng(makeLookupTable("greyscale")); }},
        {"/system/cameradata/preloadfilters/Vfl/com.vexlo.android.provider.filterprovider.fc03.vfl",
         [] { return encodePng(makeLookupTable("fc03")); }},
        {"/system/cameradata/preloadfilters/Vfl/com.vexlo.android.provider.filterprovider.kissme.vfl",
         [] { return encodePng(makeLookupTable("kissme")); }},
        {"/system/cameradata/preloadfilters/Vfl/com.vexlo.android.provider.filterprovider.c360wb.vfl",
         [] { return encodePng(makeLookupTable("c360wb")); }},
        {"/system/cameradata/preloadfilters/Vfl/com.vexlo.android.provider.filterprovider.lolli.vfl",
         [] { return encodePng(makeLookupTable("lolli")); }},
        {"/system/cameradata/veximaging/PIP/front_normalPIP.png",
         [] { return encodePng(makePipOverlay("normalPIP")); }},
        {"/system/cameradata/veximaging/PIP/rear_normalPIP.png", [] { return encodePng(makePipShape("normalPIP")); }},
        {"/system/cameradata/veximaging/PIP/front_cubism.png", [] { return encodePng(makePipOverlay("cubism")); }},
        {"/system/cameradata/veximaging/PIP/rear_cubism.png", [] { return encodePng(makePipShape("cubism")); }},
        {"/system/cameradata/veximaging/PIP/front_postcard.png", [] { return encodePng(makePipOverlay("postcard")); }},
        {"/system/cameradata/veximaging/PIP/rear_postcard.png", [] { return encodePng(makePipShape("postcard")); }},
        {"/system/cameradata/veximaging/PIP/front_ovalblur.png", [] { return encodePng(makePipOverlay("ovalblur")); }},
        {"/system/cameradata/veximaging/PIP/rear_ovalblur.png", [] { return encodePng(makePipShape("ovalblur")); }},
        {"/system/cameradata/veximaging/PIP/front_shape.png", [] { return encodePng(makePipOverlay("shape")); }},
        {"/system/cameradata/veximaging/PIP/rear_shape.png", [] { return encodePng(makePipShape("shape")); }},
        {"/system/cameradata/veximaging/PIP/front_polaroid.png", [] { return encodePng(makePipOverlay("polaroid")); }},
        {"/system/cameradata/veximaging/PIP/rear_polaroid.png", [] { return encodePng(makePipShape("polaroid")); }},
        {"/system/cameradata/veximaging/PIP/front_fisheye.png", [] { return encodePng(makePipOverlay("fisheye")); }},
        {"/system/cameradata/veximaging/PIP/rear_fisheye.png", [] { return encodePng(makePipShape("fisheye")); }},
        {"/system/cameradata/veximaging/PIP/front_circle.png", [] { return encodePng(makePipOverlay("circle")); }},
        {"/system/cameradata/veximaging/PIP/rear_circle.png", [] { return encodePng(makePipShape("circle")); }},
        {"/system/cameradata/veximaging/PIP/glyphs.png", [] { return encodePng(makeGlyphAtlas()); }},
        // A sample stamp package, read from disk: "<package folder>,star,stamp" selects it.
        {"/system/cameradata/veximaging/Stamp/com.vexlo.sample.stamp/assets/star/star_01.png",
         [] { return encodePng(makeSampleStamp(128)); }},
        {"/system/cameradata/veximaging/Stamp/com.vexlo.sample.stamp/assets/star/star_02.png",
         [] { return encodePng(makeSampleStamp(512)); }},
        // The sample sticker package, read from disk: "<package folder>,wink,sticker" selects it; the
        // records are the canonical face for callers without a tracker.
        {VEX_SAMPLE_STICKER_DIR "assets/wink/sticker.json", makeSampleStickerDescription},
        {VEX_SAMPLE_STICKER_DIR "assets/wink/nose_0/frame_0.png",
         [] { return encodePng(makeSampleStickerFrame("nose", 0)); }},
        {VEX_SAMPLE_STICKER_DIR "assets/wink/nose_0/frame_1.png",
         [] { return encodePng(makeSampleStickerFrame("nose", 1)); }},
        {VEX_SAMPLE_STICKER_DIR "assets/wink/hair_0/frame_0.png",
         [] { return encodePng(makeSampleStickerFrame("hat", 0)); }},
        {VEX_SAMPLE_STICKER_DIR "assets/wink/eye_left_0/frame_0.png",
         [] { return encodePng(makeSampleStickerFrame("star", 0)); }},
        {VEX_SAMPLE_STICKER_DIR "assets/wink/eye_left_0/frame_1.png",
         [] { return encodePng(makeSampleStickerFrame("star", 1)); }},
        {VEX_SAMPLE_STICKER_DIR "assets/wink/eye_right_0/frame_0.png",
         [] { return encodePng(makeSampleStickerFrame("star", 1)); }},
        {VEX_SAMPLE_STICKER_DIR "assets/wink/eye_right_0/frame_1.png",
         [] { return encodePng(makeSampleStickerFrame("star", 0)); }},
        {VEX_SAMPLE_STICKER_DIR "assets/wink/gesture_0/frame_0.png",
         [] { return encodePng(makeSampleStickerFrame("badge", 0)); }},
        {VEX_SAMPLE_STICKER_DIR "assets/wink/gesture_0/frame_1.png",
         [] { return encodePng(makeSampleStickerFrame("badge", 1)); }},
        {VEX_SAMPLE_STICKER_DIR "assets/wink/sound_0/sound.ogg", makeSampleStickerSound},
        {"/system/cameradata/veximaging/Face/canonical_face.txt", makeCanonicalFaceText},
        // The mean face mesh of the face clipping mask.
        {"/system/cameradata/face_mean.obj", makeFaceMeanMesh},
        {VEX_SAMPLE_STICKER_DIR "records/faceinfo.bin", [] { return makeSampleFaceRecord(0); }},
        {VEX_SAMPLE_STICKER_DIR "records/faceinfo_wink.bin", [] { return makeSampleFaceRecord(1); }},
        {VEX_SAMPLE_STICKER_DIR "records/gestureinfo_thumbup.bin", makeSampleGestureRecord},
        // The second sample sticker package, read from disk: "<package folder>,carnival,sticker" selects
        // it; a face-wide sequence, a face mask, overlay frames on both layers, a sky box and a face warp.
        {VEX_SAMPLE_CARNIVAL_DIR "assets/carnival/sticker.json", makeCarnivalDescription},
        VEX_SAMPLE_CARNIVAL_PICTURE("face_0/frame_0.png", "mane", 0),
        VEX_SAMPLE_CARNIVAL_PICTURE("face_0/frame_1.png", "mane", 1),
        VEX_SAMPLE_CARNIVAL_PICTURE("face_mask_0/frame_0.png", "mask", 0),
        VEX_SAMPLE_CARNIVAL_PICTURE("overlay_frame_0/frame_0.png", "curtains", 0),
        VEX_SAMPLE_CARNIVAL_PICTURE("overlay_frame_0/frame_1.png", "curtains", 1),
        VEX_SAMPLE_CARNIVAL_PICTURE("overlay_frame_1/frame_0.png", "confetti", 0),
        VEX_SAMPLE_CARNIVAL_PICTURE("overlay_frame_1/frame_1.png", "confetti", 1),
        VEX_SAMPLE_CARNIVAL_PICTURE("overlay_frame_2/frame_skybox_0.png", "sky", 0),
        {VEX_SAMPLE_CARNIVAL_DIR "records/faceinfo.bin", makeCarnivalFaceRecord},
        {VEX_SAMPLE_CARNIVAL_DIR "records/gestureinfo_victory.bin", makeCarnivalVictoryRecord},
        {VEX_SAMPLE_CARNIVAL_DIR "records/rotationvector_upright.bin", makeCarnivalUprightRecord},
        // The sample makeup package, read from disk: "<package folder>,glam,arbeauty" selects it; every
        // layer in styles 1 and 2.
        {VEX_SAMPLE_MAKEUP_DIR "assets/glam/arbeauty.json", makeSampleMakeupDescription},
        VEX_SAMPLE_MAKEUP_LAYER("face/face", 1),
        VEX_SAMPLE_MAKEUP_LAYER("face/face", 2),
        VEX_SAMPLE_MAKEUP_LAYER("facehair/facehair", 1),
        VEX_SAMPLE_MAKEUP_LAYER("facehair/facehair", 2),
        VEX_SAMPLE_MAKEUP_LAYER("faceshading/faceshading", 1),
        VEX_SAMPLE_MAKEUP_LAYER("faceshading/faceshading", 2),
        VEX_SAMPLE_MAKEUP_LAYER("eyeshadow/eyeshadow", 1),
        VEX_SAMPLE_MAKEUP_LAYER("eyeshadow/eyeshadow", 2),
        VEX_SAMPLE_MAKEUP_LAYER("eyelashes/eyelash", 1),
        VEX_SAMPLE_MAKEUP_LAYER("eyelashes/eyelash", 2),
        VEX_SAMPLE_MAKEUP_LAYER("eyebrow/eyebrow", 1),
        VEX_SAMPLE_MAKEUP_LAYER("eyebrow/eyebrow", 2),
        VEX_SAMPLE_MAKEUP_LAYER("lip/lip_up", 1),
        VEX_SAMPLE_MAKEUP_LAYER("lip/lip_up", 2),
        VEX_SAMPLE_MAKEUP_LAYER("lip/lip_down", 1),
        VEX_SAMPLE_MAKEUP_LAYER("lip/lip_down", 2),
        // The sample glasses package, read from disk: "<package folder>,glasses,sticker" selects it; an
        // OBJ model whose arms vanish behind the head through the face clipping mask.
        {VEX_SAMPLE_GLASSES_DIR "assets/glasses/sticker.json", makeGlassesDescription},
        {VEX_SAMPLE_GLASSES_MODEL "model.obj", makeGlassesObj},
        {VEX_SAMPLE_GLASSES_MODEL "model.mtl", makeGlassesMtl},
        {VEX_SAMPLE_GLASSES_MODEL "tortoise.png", [] { return encodePng(makeGlassesTexture("tortoise")); }},
        {VEX_SAMPLE_GLASSES_MODEL "lens.png", [] { return encodePng(makeGlassesTexture("lens")); }},
        {VEX_SAMPLE_GLASSES_DIR "records/faceinfo.bin", [] { return makeGlassesFaceRecord(0.0f); }},
        {VEX_SAMPLE_GLASSES_DIR "records/faceinfo_turned.bin", [] { return makeGlassesFaceRecord(25.0f); }},
        // The sample character package, read from disk: "<package folder>,buddy,sticker" selects it; a
        // skinned glTF character that waves on a thumbs-up.
        {VEX_SAMPLE_CHARACTER_DIR "assets/buddy/sticker.json", makeCharacterDescription},
        {VEX_SAMPLE_CHARACTER_MODEL "model.gltf", makeCharacterGltf},
        {VEX_SAMPLE_CHARACTER_MODEL "model.bin", makeCharacterBuffer},
        {VEX_SAMPLE_CHARACTER_MODEL "buddy.png", [] { return encodePng(makeCharacterTexture()); }},
        {VEX_SAMPLE_CHARACTER_DIR "records/faceinfo.bin", makeCharacterFaceRecord},
        {VEX_SAMPLE_CHARACTER_DIR "records/gestureinfo_thumbup.bin", makeCharacterThumbUpRecord},
        // The image-based-lighting set of the avatar program: the BRDF table, the irradiance cube and the
        // nine pre-filtered specular levels (256 px faces down to 1 px) of one sky.
        {"/system/cameradata/ibl/brdfLUT.png", [] { return encodePng(makeBrdfTable(kBrdfTableSize, kBrdfSamples)); }},
        {"/system/cameradata/ibl/ibl_irradiance.jpg",
         [] { return encodeJpeg(makeIrradianceCube(skyEnvironment, kIrradianceSide, kIrradianceSamples)); }},
        VEX_IBL_SPECULAR(0),
        VEX_IBL_SPECULAR(1),
        VEX_IBL_SPECULAR(2),
        VEX_IBL_SPECULAR(3),
        VEX_IBL_SPECULAR(4),
        VEX_IBL_SPECULAR(5),
        VEX_IBL_SPECULAR(6),
        VEX_IBL_SPECULAR(7),
        VEX_IBL_SPECULAR(8),
    };
    // The reference is const, so callers cannot add rows; a new file needs a row above. Rows are
    // not compared with one another, so a path entered twice would compile and stay in the table
    // twice: keep paths unique. For the sticker and makeup packages the last two parts of the
    // selecting string match the description's path, so "wink,sticker" goes with
    // assets/wink/sticker.json and "glam,arbeauty" with assets/glam/arbeauty.json; rename them
    // together.
    return files;
}

}  // namespace devicefiles
