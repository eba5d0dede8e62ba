#define LOG_TAG "VEXIMAGING"
#include "filter/classical/TextureEffects.h"

#include <array>

#include <log/log.h>

#include "PxImage.h"
#include "egl/EglProgram.h"
#include "egl/EglProgramManager.h"
#include "filter/classical/EffectUniforms.h"
#include "filter/classical/pastel_sketch.glsl.h"
#include "filter/classical/sand_stone.glsl.h"
#include "filter/classical/vintage.glsl.h"
#include "egl/CallerGlState.h"
#include "platform/Status.h"
#include "platform/device/DevicePath.h"

namespace {

// One channel curve of the vintage table: `before` up to the first listed level, the listed levels,
// then `after` up to 255.
struct Curve {
    uint8_t before;
    // The input level whose output is listed[0].
    int firstListed;
    const uint8_t* listed;
    // Levels from firstListed + listedCount on give `after`: red lists 123 levels from 94, so 217
    // is the first to give 243.
    int listedCount;
    uint8_t after;
};

constexpr uint8_t kRedListed[] = {
    11,  20,  26,  40,  49,  57,  58,  63,  69,  73,  77,  80,  83,  85,  87,  94,  95,  97,  98,  100, 104,
    109, 109, 110, 112, 116, 117, 118, 120, 122, 125, 128, 131, 132, 135, 136, 136, 136, 138, 143, 145, 146,
    147, 149, 150, 150, 150, 159, 159, 159, 162, 162, 164, 167, 167, 171, 171, 172, 173, 173, 174, 176, 179,
    182, 182, 182, 183, 185, 185, 186, 187, 188, 191, 192, 193, 194, 196, 196, 197, 197, 200, 200, 203, 205,
    206, 206, 206, 207, 209, 210, 211, 211, 212, 212, 215, 216, 217, 219, 219, 221, 221, 221, 222, 223, 227,
    227, 228, 229, 229, 230, 231, 233, 233, 234, 235, 235, 236, 236, 239, 241, 241, 242, 242};
// A dropped or doubled entry would shift the rest of the curve by one level; this stops the build
// instead.
static_assert(sizeof(kRedListed) == 217 - 94, "red curve lists levels 94 to 216");

constexpr uint8_t kGreenListed[] = {
    5,   5,   8,   9,   10,  10,  12,  13,  14,  15,  15,  16,  22,  23,  24,  24,  25,  26,  29,  29,  32,
    32,  34,  36,  37,  40,  41,  44,  45,  45,  46,  47,  48,  50,  53,  56,  57,  58,  60,  61,  61,  62,
    64,  65,  68,  70,  71,  72,  74,  75,  76,  77,  80,  81,  82,  86,  86,  87,  87,  88,  89,  92,  93,
    95,  96,  99,  100, 100, 101, 104, 106, 107, 108, 109, 110, 113, 117, 118, 118, 119, 120, 121, 122, 123,
    124, 131, 134, 135, 135, 137, 138, 139, 143, 143, 144, 147, 148, 149, 150, 150, 150, 151, 152, 156, 160,
    161, 162, 163, 167, 167, 168, 168, 169, 173, 175, 176, 179, 180, 181, 182, 182, 184, 187, 188, 191, 192,
    193, 194, 195, 196, 196, 197, 200, 200, 205, 205, 206, 206, 207, 208, 212, 215, 216, 217, 217, 218, 221,
    222, 223, 227, 227, 229, 231, 232, 233, 234, 235, 236, 240, 240, 241, 243, 244, 245, 245, 246, 253, 254};
static_assert(sizeof(kGreenListed) == 210 - 42, "green curve lists levels 42 to 209");

constexpr uint8_t kBlueListed[] = {
    58,  58,  58,  58,  58,  59,  59,  59,  59,  60,  60,  60,  61,  61,  61,  61,  63,  64,  64,  64,  64,  64,
    64,  64,  65,  65,  66,  66,  67,  67,  67,  69,  69,  69,  69,  69,  71,  71,  71,  74,  74,  74,  74,  76,
    76,  77,  77,  77,  78,  78,  78,  78,  78,  80,  80,  81,  81,  81,  81,  84,  85,  85,  86,  86,  88,  89,
    89,  89,  89,  89,  90,  92,  95,  95,  95,  95,  96,  96,  97,  97,  98,  98,  99,  101, 106, 106, 106, 106,
    108, 108, 109, 109, 109, 110, 110, 110, 113, 113, 114, 116, 116, 116, 118, 118, 118, 119, 121, 121, 121, 124,
    125, 127, 127, 131, 131, 131, 132, 132, 132, 133, 133, 136, 137, 141, 141, 141, 141, 142, 143, 144, 144, 146,
    148, 151, 152, 152, 152, 152, 154, 154, 157, 157, 157, 157, 162, 162, 164, 164, 165, 166, 167, 168, 168, 169,
    170, 170, 174, 175, 176, 177, 178, 179, 180, 180, 184, 186, 187, 189, 189, 189, 189, 194, 195, 195, 196, 197,
    198, 201, 201, 201, 201, 205, 205, 207, 207, 208, 209, 210, 212, 212, 217, 218, 220, 220, 220};
static_assert(sizeof(kBlueListed) == 200 - 5, "blue curve lists levels 5 to 199");

// In R, G, B order, as the channel loop indexes them. sizeof equals the number of entries only
// because the lists hold uint8_t.
constexpr Curve kVintageCurves[3] = {
    {0, 94, kRedListed, sizeof(kRedListed), 243},
    {0, 42, kGreenListed, sizeof(kGreenListed), 255},
    {57, 5, kBlueListed, sizeof(kBlueListed), 221},
};

using VintageTable = std::array<uint8_t, size_t{Vintage::kTableLevels} * 4>;  // RGBA entries

VintageTable buildVintageTable() {
    VintageTable table{};
    for (int level = 0; level < Vintage::kTableLevels; ++level) {
        for (int channel = 0; channel < 3; ++channel) {
            const Curve& curve = kVintageCurves[channel];
            // For red, level 93 gives index -1 and output 0, level 94 index 0 and output 11, level
            // 216 index 122 and output 242, level 217 index 123 and output 243.
            const int index = level - curve.firstListed;
            uint8_t value = curve.after;
            if (index < 0) {
                value = curve.before;
            } else if (index < curve.listedCount) {
                value = curve.listed[index];
            }
            table[level * 4 + channel] = value;
        }
        table[level * 4 + 3] = 255;
    }
    return table;
}

// Both stand-ins are black: with every pastel weight at 1.0 the atlas is not seen at all, and a zero
// grain makes the sandstone term 0.3 (1 - Y) s vanish.
constexpr TextureFile kPastelFile = {
    "/system/cameradata/preloadfilters/Tex/com.vex.android.filter.tex_liboilpastel.png",
    "pastelTexture",
    "Pastel texture loaded",
    "Pastel texture not loaded",
    {0, 0, 0, 255},
};

constexpr TextureFile kSandstoneFile = {
    "/system/cameradata/preloadfilters/Tex/com.vex.android.filter.tex_librugged.png",
    "sandstoneTexture",
    "Sandstone texture loaded",
    "Sandstone texture not loaded",
    {0, 0, 0, 255},
};

}  // namespace

TextureEffect::TextureEffect(const char* samplerName, std::initializer_list<classical::UniformSpec> own)
    : mSamplerName(samplerName), mUniforms{{samplerName, GL_SAMPLER_2D}} {
    // The entries are copied because the array behind an initializer_list does not outlive the
    // constructor call. The name pointers inside are not duplicated, so names must be string
    // literals or live as long as the effect.
    mUniforms.insert(mUniforms.end(), own.begin(), own.end());
}

TextureEffect::~TextureEffect() {
    if (mTexture != nullptr) mTexture->release();
    mTexture = nullptr;
}

int TextureEffect::onDrawFrame(EglProgramManager& manager) {
    const CallerGlState caller;
    android::sp<EglProgram> program = manager.getPrimaryProgram();
    if (program == nullptr) return kOk;
    glActiveTexture(GL_TEXTURE0 + kTextureUnit);
    // The loader goes on when initResource fails, so a frame can arrive with no texture; sampler
    // and uniforms are still set then.
    if (mTexture != nullptr) mTexture->bindTexture();
    // The camera input binds its next frame on the active unit.
    glActiveTexture(GL_TEXTURE0);
    // A sampler uniform takes the unit's number, 1, not the enum GL_TEXTURE1.
    program->setUniformi(mSamplerName, kTextureUnit);
    setDrawUniforms(*program);
    return kOk;
}

int TextureEffect::releaseGL(EglProgramManager& manager) {
    manager.releaseEglImage(mTexture);
    // Forgetting the pointer keeps the destructor from releasing the same texture a second time.
    mTexture = nullptr;
    return kOk;
}

int TextureEffect::registerUniforms(EglProgramManager& manager) const {
    return classical::registerUniforms(manager, mUniforms.data(), mUniforms.size());
}

int TextureEffect::makeTexture(int width, int height) {
    // Runs on every reload, and twice in one load when a file's texture is made but its upload
    // fails, so the former texture has to go before its pointer is overwritten.
    if (mTexture != nullptr) mTexture->release();
    mTexture = EglImage::create(EglImage::IMAGE_TYPE_TEXTURE, width, height, kPxFourccRGBA, GL_CLAMP_TO_EDGE,
                                GL_CLAMP_TO_EDGE, GL_LINEAR, GL_LINEAR);
    if (mTexture == nullptr) return kErrorGL;
    if (mTexture->initialize() != kOk) {
        // A texture that failed to initialise must not stay in mTexture, since onDrawFrame binds
        // whatever is held there.
        mTexture->release();
        mTexture = nullptr;
        return kErrorNoResources;
    }
    return kOk;
}

const char* Vintage::getFragmentShader() const {
    return kVintageGlsl;
}

const uint8_t* Vintage::colorTable() {
    // Built on the first call, once even if several threads arrive together, and shared by all
    // Vintage objects; the returned pointer stays valid while the process runs.
    static const VintageTable table = buildVintageTable();
    return table.data();
}

int Vintage::initResource(EglProgramManager& manager) {
    // One texel per input level: 256 x 1 RGBA is 1024 bytes, exactly the size of the table
    // uploaded next.
    const int result = makeTexture(kTableLevels, 1);
    if (result != kOk) return result;
    mTexture->setImageData(colorTable(), 0);
    return registerUniforms(manager);
}

int FileTextureEffect::initResource(EglProgramManager& manager) {
    const int result = loadFromFile();
    return result != kOk ? result : registerUniforms(manager);
}

int FileTextureEffect::loadFromFile() {
    PxImage record(kPxFourccRGBA);
    const std::string path = DevicePath::resolve(mFile.devicePath);
    bool loaded = false;
    if (PxImage_loadFromFile(&record, path.c_str()) == kPxOk) {
        ALOGD("%s", mFile.loadedMessage);
        // The order matters: the texture takes its size from the decoded image, and the upload
        // needs the texture that makeTexture has just stored.
        loaded = record.data != nullptr && makeTexture(record.width, record.height) == kOk &&
                 mTexture->setImageData(record, 0) == kOk;
    } else {
        ALOGD("%s", mFile.missingMessage);
    }
    // Must follow the upload, which reads the record's pixels; it runs whether or not the file was
    // loaded.
    PxImage_deallocate(&record);
    // Written on each load, so a reload that finds the file switches PastelSketch back to its
    // normal weights.
    mStandIn = !loaded;
    if (loaded) return kOk;
    // Also replaces a file-sized texture whose upload failed; one RGBA texel takes exactly the
    // four bytes of standIn.
    const int result = makeTexture(1, 1);
    if (result != kOk) return result;
    return mTexture->setImageData(mFile.standIn, 0);
}

// The base keeps a reference to the TextureFile, not a copy, so it must be an object with static
// storage such as kPastelFile.
PastelSketch::PastelSketch() : FileTextureEffect(kPastelFile, {{"wt_color", GL_FLOAT}}) {}

const char* PastelSketch::getFragmentShader() const {
    return kPastelSketchGlsl;
}

void PastelSketch::setDrawUniforms(EglProgram& program) {
    // Five elements of one float each. The weights are chosen per frame, so they follow the
    // outcome of the latest load: level 2 keeps 0.5 of the camera colour with the atlas and 1.0
    // without it.
    program.setUniformfv("wt_color", 1, kLevels, usesStandIn() ? kStandInWeights : kWeights);
}

SandStone::SandStone() : FileTextureEffect(kSandstoneFile) {}

const char* SandStone::getFragmentShader() const {
    return kSandStoneGlsl;
}
