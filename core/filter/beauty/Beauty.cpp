// Draws the camera picture with faces softened by a blur made at a quarter of the preview size.
// setOption parses the face rectangle, strength and skin tones into mFace under the lock, and
// onDrawFrame works from a copy of it. Each frame blurs the camera across into one image, blurs
// that down into a second, and composites the second with the camera into the caller's target;
// with no face or no strength it draws a plain copy. loadPartialShader must have built all four
// programs first, and releaseGL hands everything back to the manager.
#define LOG_TAG "VEXIMAGING"
#include "filter/beauty/Beauty.h"

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>
#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include <log/log.h>

#include "PxImage.h"
#include "egl/EglImage.h"
#include "egl/EglProgram.h"
#include "egl/EglProgramManager.h"
#include "egl/ProgramBuilder.h"
#include "egl/CallerGlState.h"
#include "filter/beauty/beauty_blur.frag.h"
#include "filter/beauty/beauty_composite.frag.h"
#include "filter/beauty/beauty_copy.frag.h"
#include "platform/Status.h"
#include "platform/text/StringHelper.h"

namespace {

// Divides each side of the preview: 1920 x 1080 is blurred at 480 x 270, which leaves a sixteenth
// of the pixels for the two blur passes.
constexpr int kBlurDivisor = 4;
constexpr int kFormatLimit = 4095;
// A tone update is refused when the range spans at least this much in every channel.
constexpr int kWideToneSpan = 181;
// A stored tone is replaced only when every channel moves by more than this.
constexpr float kToneStep = 0.1f;

// Per level 1..4: the weights w0..w9, then the tap distances o0..o9 in pixels of the blur image.
constexpr float kBlurTable[4][2 * Beauty::kTaps] = {
    {0.249759f, 0.31948f,  0.053771f, 0, 0, 0, 0, 0, 0, 0,  //
     0,         1.357241f, 3.202538f, 0, 0, 0, 0, 0, 0, 0},
    {0.124398f, 0.220962f, 0.137624f, 0.058678f, 0.01712f,  0, 0, 0, 0, 0,  //
     0,         1.463677f, 3.415903f, 5.369658f, 7.325689f, 0, 0, 0, 0, 0},
    {0.082832f, 0.157076f, 0.126982f, 0.086591f, 0.049808f, 0.024166f, 0.00989f,  0.003414f, 0, 0,  //
     0,         1.483881f, 3.462447f, 5.44115f,  7.420068f, 9.399273f, 11.37884f, 13.35882f, 0, 0},
    {0.062087f, 0.120502f, 0.106872f, 0.086106f, 0.063023f, 0.041905f, 0.025311f, 0.013889f, 0.006923f, 0.003135f,
     0,         1.490944f, 3.47888f,  5.46684f,  7.45484f,  9.442889f, 11.43101f, 13.4192f,  15.40749f, 17.39588f},
};

// The composite's texture coordinates flip t back (p.y = 1 - t), so it takes the table of the geometry
// type with t flipped: 0 <-> 1, 2 <-> 3. A type beyond the tables draws as type 0.
EglProgramManager::GeometryType compositeGeometry(EglProgramManager::GeometryType camera) {
    // Types without a case of their own, GEOMETRY_TYPE_FLIP among them, come out as NORMAL.
    switch (camera) {
        case EglProgramManager::GEOMETRY_TYPE_NORMAL:
            return EglProgramManager::GEOMETRY_TYPE_FLIP;
        case EglProgramManager::GEOMETRY_TYPE_ROTATE_180:
            return EglProgramManager::GEOMETRY_TYPE_MIRROR;
        case EglProgramManager::GEOMETRY_TYPE_MIRROR:
            return EglProgramManager::GEOMETRY_TYPE_ROTATE_180;
        default:
            return EglProgramManager::GEOMETRY_TYPE_NORMAL;
    }
}

// The program must already be bound and its uniforms set. The four vertices form one strip of two
// triangles covering the quad.
void drawQuad(EglProgram& program, EglProgramManager::GeometryType geometry) {
    program.bindVertexAttrib("a_position", 3, EglProgramManager::getQuadVertices());
    program.bindVertexAttrib("a_texcoord", 2, EglProgramManager::getGeometryTable(geometry));
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    program.unBindVertexAttrib("a_position");
    program.unBindVertexAttrib("a_texcoord");
}

std::array<float, 3> channelsOf(int packed) {
    // Red sits in bits 16 to 23, green in 8 to 15 and blue in 0 to 7; higher bits are ignored.
    // 0xFF8000 gives 1.0, about 0.502 and 0.0.
    const unsigned v = static_cast<unsigned>(packed);
    return {static_cast<float>((v >> 16) & 0xff) / 255.0f, static_cast<float>((v >> 8) & 0xff) / 255.0f,
            static_cast<float>(v & 0xff) / 255.0f};
}

// The stored tone moves only when every channel differs by more than the step.
void updateTone(std::array<float, 3>& stored, const std::array<float, 3>& next) {
    for (int c = 0; c < 3; ++c) {
        // One channel that moves too little keeps the whole tone: from 0.5, 0.5, 0.5 to 0.7, 0.7,
        // 0.55 nothing is stored, because the last channel moved by just 0.05. This keeps small
        // changes between updates from making the tone flicker.
        if (!(std::fabs(next[c] - stored[c]) > kToneStep)) return;
    }
    stored = next;
}

bool toneRangeTooWide(int low, int high) {
    const unsigned l = static_cast<unsigned>(low);
    const unsigned h = static_cast<unsigned>(high);
    for (int shift = 0; shift <= 16; shift += 8) {
        // Low 0x202020 and high 0xE0E0E0 span 192 in each channel and are too wide. If a single
        // channel spans less than the limit, the range is accepted.
        const int span = static_cast<int>((h >> shift) & 0xff) - static_cast<int>((l >> shift) & 0xff);
        if (span < kWideToneSpan) return false;
    }
    return true;
}

}  // namespace

Beauty::Beauty() = default;

Beauty::~Beauty() {
    // releaseGL sets these pointers to null, so after it the destructor has no GL object left to
    // release.
    for (android::sp<EglProgram>* p : {&mCopyProgram, &mExternalBlurProgram, &mBlurProgram, &mCompositeProgram}) {
        if (*p != nullptr) (*p)->release();
    }
    if (mHorizontalImage != nullptr) mHorizontalImage->release();
    if (mVerticalImage != nullptr) mVerticalImage->release();
}

int Beauty::getFilterType() const {
    return kFilterBeauty;
}

const float* Beauty::blurRow(int level) {
    // Level 2 takes row index 1. Level 0 and below take the first row, and levels above kMaxLevel
    // take the row of kMaxLevel, so the index stays in the table.
    return kBlurTable[std::min(std::max(level - 1, 0), kMaxLevel - 1)];
}

android::String8 Beauty::stringFormatA(const char* format, ...) {
    char buffer[kFormatLimit];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    if (n < 0) return android::String8();
    // vsnprintf returns the length the full text would have had, not what fitted. For a text of
    // 5000 characters n is 5000 but the buffer holds 4094 and the terminator, so the smaller
    // number is used.
    return android::String8(buffer, std::min(static_cast<size_t>(n), sizeof(buffer) - 1));
}

void Beauty::getFragmentShader(BLUR_TYPE type, android::String8& out) {
    out.clear();
    switch (type) {
        case BLUR_TYPE_EXTERNAL:
            out.setTo(kBeautyBlurFrag);
            break;
        case BLUR_TYPE_2D: {
            // The same blur with a 2D sampler: the switch goes right after the extension line.
            const char* text = kBeautyBlurFrag;
            const char* lineEnd = std::strchr(text, '\n');
            // Counts the newline as well: a first line of 10 characters gives 11, and the define
            // starts on a line of its own. Without a newline the define goes in front of the whole
            // text.
            const size_t head = lineEnd != nullptr ? static_cast<size_t>(lineEnd - text) + 1 : 0;
            out.setTo(text, head);
            out.append(stringFormatA("#define BLUR_SAMPLER %s\n", "sampler2D"));
            out.append(text + head);
            break;
        }
        case BLUR_TYPE_COMPOSITE:
            out.setTo(kBeautyCompositeFrag);
            break;
        default:
            break;
    }
}

Beauty::Face Beauty::face() const {
    std::lock_guard<std::mutex> lock(mLock);
    // Returns a copy, so a frame is drawn from one consistent set of values even if setOption
    // changes mFace meanwhile.
    return mFace;
}

int Beauty::setOption(const char* key, const char* value) {
    ALOGI("EGL: Beauty::setOption = %s", value != nullptr ? value : "(null)");
    if (key == nullptr || std::strcmp(key, "parameter") != 0) return 1;
    auto read = [value](const char* name, int def) { return StringHelper::parseStringI(value, name, def, ','); };
    // Serves both as the number of faces and as the one-based slot this call fills: face=2 writes
    // slot index 1 and makes the count 2. Several faces therefore take one call each, in rising
    // order.
    const int count = read("face", 0);
    // A missing intensity counts as 1. 0 is kept as a value of its own, and onDrawFrame then draws
    // the plain copy.
    const int level = std::min(std::max(read("intensity", 1), 0), kMaxLevel);
    const int width = read("width", -1);
    const int height = read("height", -1);
    const int left = read("left", -1);
    const int top = read("top", -1);
    const int right = read("right", -1);
    const int bottom = read("bottom", -1);
    const int toneMin = read("tonemin", 0);
    const int toneMax = read("tonemax", 0);

    // Taken after the parsing, so the render thread does not wait for string work.
    std::lock_guard<std::mutex> lock(mLock);
    mFace.level = level;
    if (count > kFaceSlots) return 1;  // no slot for this face
    // Stored before the rectangle is examined, so face=0 needs no other value to turn the blur
    // off.
    mFace.count = count;
    if (count < 1 || width == -1 || height == -1) return 1;
    const float fw = static_cast<float>(width);
    const float fh = static_cast<float>(height);
    // The division is in float, so a width of 0 yields infinity or NaN instead of a trap, and the
    // test below turns it away. That test is written as a negated comparison because NaN fails
    // every ordered comparison.
    const float spanX = static_cast<float>(right) / fw - static_cast<float>(left) / fw;
    const float spanY = static_cast<float>(bottom) / fh - static_cast<float>(top) / fh;
    // No frame or no rectangle gives no finite ellipse: the slot keeps what it had, and so do the others.
    if (width < 1 || height < 1 || !(spanX > 0.0f) || !(spanY > 0.0f)) return 1;
    // Centre x, centre y and the two inverse extents, in fractions of the frame. In a 1000 x 1000
    // frame with left 400, right 600, top 300 and bottom 600, the spans are 0.2 and 0.3, and the
    // slot gets 0.55, 0.52, 7.5 and 5.
    std::array<float, 4>& coord = mFace.coord[static_cast<size_t>(count - 1)];
    coord[0] = 0.05f + (static_cast<float>(left) / fw + static_cast<float>(right) / fw) * 0.5f;
    coord[1] = 0.07f + (static_cast<float>(top) / fh + static_cast<float>(bottom) / fh) * 0.5f;
    coord[2] = 1.5f / spanX;
    coord[3] = 1.5f / spanY;
    // Stops after the rectangle is stored: the face still moves, but keeps its former tones.
    if (toneRangeTooWide(toneMin, toneMax)) return 1;
    updateTone(mFace.toneMin[static_cast<size_t>(count - 1)], channelsOf(toneMin));
    updateTone(mFace.toneMax[static_cast<size_t>(count - 1)], channelsOf(toneMax));
    return 1;
}

int Beauty::loadPartialShader(EglProgramManager& manager) {
    manager.setUsePrimaryProgram(false);
    struct Build {
        android::sp<EglProgram>* program;
        int type;  // 0: the copy shader
    };
    const Build builds[] = {{&mCopyProgram, 0},
                            {&mExternalBlurProgram, BLUR_TYPE_EXTERNAL},
                            {&mBlurProgram, BLUR_TYPE_2D},
                            {&mCompositeProgram, BLUR_TYPE_COMPOSITE}};
    for (const Build& b : builds) {
        if (*b.program != nullptr) (*b.program)->release();
        *b.program = nullptr;
    }
    for (const Build& b : builds) {
        android::String8 text;
        // 0 marks the copy shader in this table, so the blur type values used above must differ
        // from 0.
        if (b.type == 0) {
            text.setTo(kBeautyCopyFrag);
        } else {
            getFragmentShader(static_cast<BLUR_TYPE>(b.type), text);
        }
        // Only the second blur pass reads an ordinary image; the other three programs sample the
        // camera as an external texture.
        const int sampler = b.type == BLUR_TYPE_2D ? GL_SAMPLER_2D : GL_SAMPLER_EXTERNAL_OES;
        const int result = buildProgram(text.c_str(),
                                        {{"a_position", EglProgram::INDEXER_ATTRIBUTE, GL_FLOAT_VEC4},
                                         {"a_texcoord", EglProgram::INDEXER_ATTRIBUTE, GL_FLOAT_VEC2},
                                         {"texSampler", EglProgram::INDEXER_UNIFORM, sampler}},
                                        b.program);
        // All or nothing: programs built earlier in the loop are dropped too, so that onDrawFrame
        // cannot meet a partial set.
        if (result != kOk) {
            ALOGE("Beauty: could not build program %d: %d", b.type, result);
            for (const Build& other : builds) {
                if (*other.program != nullptr) (*other.program)->release();
                *other.program = nullptr;
            }
            return result;
        }
        EglProgram& p = **b.program;
        // These names go in once the program exists, since they differ by program while the three
        // given to buildProgram are shared by all.
        if (b.type == BLUR_TYPE_EXTERNAL || b.type == BLUR_TYPE_2D) {
            p.addNameIndexer("weight", EglProgram::INDEXER_UNIFORM, GL_FLOAT);
            p.addNameIndexer("offset", EglProgram::INDEXER_UNIFORM, GL_FLOAT_VEC2);
        } else if (b.type == BLUR_TYPE_COMPOSITE) {
            p.addNameIndexer("blurSampler", EglProgram::INDEXER_UNIFORM, GL_SAMPLER_2D);
            p.addNameIndexer("skinToneMin", EglProgram::INDEXER_UNIFORM, GL_FLOAT_VEC3);
            p.addNameIndexer("skinToneMax", EglProgram::INDEXER_UNIFORM, GL_FLOAT_VEC3);
            p.addNameIndexer("faceCount", EglProgram::INDEXER_UNIFORM, GL_INT);
            p.addNameIndexer("facecoord", EglProgram::INDEXER_UNIFORM, GL_FLOAT_VEC4);
        }
    }
    // Forces the next draw to make the blur images anew.
    mPrepared = false;
    return kOk;
}

bool Beauty::prepareImages(EglProgramManager& manager, int blurWidth, int blurHeight) {
    const bool preview = manager.getDrawType() == EglProgramManager::DRAW_TYPE_PREVIEW;
    // Testing the size of one image is enough, because both are made in the same loop with the
    // same size.
    const bool sized = mHorizontalImage != nullptr && mVerticalImage != nullptr &&
                       mHorizontalImage->getWidth() == blurWidth && mHorizontalImage->getHeight() == blurHeight;
    // Images are reused from one preview frame to the next while the size holds. A picture makes
    // its own and leaves mPrepared false, so the first preview frame after it makes them again.
    if (mPrepared && preview && sized) return true;
    ALOGI("EGL: Beauty::onDrawFrame draw type = %d, geometrytype = %d", manager.getDrawType(),
          manager.getCameraGeometryType(0));
    for (android::sp<EglImage>* image : {&mHorizontalImage, &mVerticalImage}) {
        if (*image != nullptr) (*image)->release();
        *image = EglImage::create(EglImage::IMAGE_TYPE_FRAMEBUFFER, blurWidth, blurHeight, kPxFourccRGBA,
                                  GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE, GL_LINEAR, GL_LINEAR);
        if ((*image)->initialize() != kOk) {
            ALOGE("Beauty: could not make a %d x %d blur image", blurWidth, blurHeight);
            (*image)->release();
            *image = nullptr;
        }
    }
    mPrepared = preview && mHorizontalImage != nullptr && mVerticalImage != nullptr;
    // If one image failed, the caller falls back to the plain copy, and as mPrepared is false the
    // next frame tries both again.
    return mHorizontalImage != nullptr && mVerticalImage != nullptr;
}

int Beauty::onDrawFrame(EglProgramManager& manager) {
    // Answers kOk although nothing is drawn, because a non-zero result would make the manager drop
    // the filter.
    if (mCopyProgram == nullptr || mExternalBlurProgram == nullptr || mBlurProgram == nullptr ||
        mCompositeProgram == nullptr) {
        return kOk;
    }
    const Face f = face();
    const int previewWidth = manager.getPreviewWidth();
    const int previewHeight = manager.getPreviewHeight();
    // Integer division: a preview side below 4 pixels gives 0, which leads to the plain copy
    // below.
    const int blurWidth = previewWidth / kBlurDivisor;
    const int blurHeight = previewHeight / kBlurDivisor;
    const EglProgramManager::GeometryType geometry = manager.getCameraGeometryType(0);
    // Taken before the blur images are remade: making and freeing them binds frame buffers.
    const CallerGlState caller;
    // prepareImages stands last, so no blur image is made for a frame that has nothing to blur.
    if (f.count < 1 || f.level < 1 || blurWidth < 1 || blurHeight < 1 ||
        !prepareImages(manager, blurWidth, blurHeight)) {
        // Needed even though no pass has run, since prepareImages may have left another frame
        // buffer bound.
        glBindFramebuffer(GL_FRAMEBUFFER, caller.frameBuffer());
        glViewport(0, 0, previewWidth, previewHeight);
        EglProgramManager::beginDraw(mCopyProgram);
        EglProgramManager::endDraw(mCopyProgram, manager);
        return kOk;
    }

    const float* row = blurRow(f.level);
    float horizontal[2 * kTaps] = {};
    float vertical[2 * kTaps] = {};
    // Each tap takes an x, y pair in texture coordinates, and the unused axis stays 0. For level 1
    // and a blur width of 480, tap 1 lies 1.357241 / 480, about 0.0028, to the side.
    for (size_t i = 0; i < kTaps; ++i) {
        horizontal[2 * i] = row[kTaps + i] / static_cast<float>(blurWidth);
        vertical[2 * i + 1] = row[kTaps + i] / static_cast<float>(blurHeight);
    }
    // Starts the unit numbering afresh for this frame. One unit is enough for both blur images,
    // because the second is bound after the first has been read.
    manager.resetAvailableTextures();
    const int unit = manager.getNextAvailableTexture();

    // First pass: the camera, upright in the pass image whatever its geometry, blurred across.
    mHorizontalImage->bindFrameBuffer();
    glViewport(0, 0, blurWidth, blurHeight);
    // This clear colour also serves the two later passes, which call glClear without setting it
    // again.
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    EglProgramManager::beginDraw(mExternalBlurProgram);
    mExternalBlurProgram->setUniformfv("weight", 1, kTaps, row);
    mExternalBlurProgram->setUniformfv("offset", 2, kTaps, horizontal);
    drawQuad(*mExternalBlurProgram, EglProgramManager::GEOMETRY_TYPE_FLIP);

    // Second pass: blurred down, flipped back so that the result lies as the camera texture does.
    mVerticalImage->bindFrameBuffer();
    glViewport(0, 0, blurWidth, blurHeight);
    glClear(GL_COLOR_BUFFER_BIT);
    mBlurProgram->bindProgram();
    glActiveTexture(GL_TEXTURE0 + unit);
    mHorizontalImage->bindTexture();
    mBlurProgram->setUniformi("texSampler", unit);
    mBlurProgram->setUniformfv("weight", 1, kTaps, row);
    mBlurProgram->setUniformfv("offset", 2, kTaps, vertical);
    // Makes unit 0 active again, so later texture binds do not displace the blur image on its own
    // unit.
    glActiveTexture(GL_TEXTURE0);
    drawQuad(*mBlurProgram, EglProgramManager::GEOMETRY_TYPE_FLIP);

    // Composite into the caller's target.
    glBindFramebuffer(GL_FRAMEBUFFER, caller.frameBuffer());
    // The blur passes left the viewport at a quarter of the size; without this the composite would
    // fill just a corner of the target.
    glViewport(0, 0, previewWidth, previewHeight);
    glClear(GL_COLOR_BUFFER_BIT);
    EglProgramManager::beginDraw(mCompositeProgram);
    glActiveTexture(GL_TEXTURE0 + unit);
    mVerticalImage->bindTexture();
    mCompositeProgram->setUniformi("blurSampler", unit);
    glActiveTexture(GL_TEXTURE0);
    mCompositeProgram->setUniformi("faceCount", f.count);
    // The slots are arrays inside an array and lie one after another, so a pointer to the first
    // sends them all. The full set goes up every time, and faceCount tells how many are in use.
    mCompositeProgram->setUniformfv("skinToneMin", 3, kFaceSlots, f.toneMin[0].data());
    mCompositeProgram->setUniformfv("skinToneMax", 3, kFaceSlots, f.toneMax[0].data());
    mCompositeProgram->setUniformfv("facecoord", 4, kFaceSlots, f.coord[0].data());
    drawQuad(*mCompositeProgram, compositeGeometry(geometry));
    return kOk;
}

int Beauty::releaseGL(EglProgramManager& manager) {
    for (android::sp<EglProgram>* p : {&mCopyProgram, &mExternalBlurProgram, &mBlurProgram, &mCompositeProgram}) {
        // The manager gets the object before the pointer is cleared. Once cleared, the null test
        // in onDrawFrame skips drawing until the programs are loaded again.
        if (*p != nullptr) manager.releaseEglProgram(*p);
        *p = nullptr;
    }
    for (android::sp<EglImage>* image : {&mHorizontalImage, &mVerticalImage}) {
        if (*image != nullptr) manager.releaseEglImage(*image);
        *image = nullptr;
    }
    mPrepared = false;
    return kOk;
}
