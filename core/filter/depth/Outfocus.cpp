// Keeps a running average of the depth maps it receives and draws the camera picture with a blur
// weighted by it. The byte setOption validates a map, averages it in memory and marks it as
// updated; it makes no GL calls. onDrawFrame later uploads the average and draws with it, so
// several maps arriving between two frames cost one upload. mLock guards the map state the two
// sides share, while the intensity is an atomic outside it. loadPartialShader must have succeeded
// before anything is drawn.
#define LOG_TAG "VEXIMAGING"
#include "filter/depth/Outfocus.h"

#include <cstring>

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>
#include <log/log.h>

#include "PxImage.h"
#include "egl/BlurHelper.h"
#include "egl/EglImage.h"
#include "egl/EglProgram.h"
#include "egl/EglProgramManager.h"
#include "egl/ProgramBuilder.h"
#include "egl/CallerGlState.h"
#include "filter/depth/outfocus.frag.h"
#include "platform/Status.h"
#include "platform/text/StringHelper.h"

namespace {

constexpr const char* kDepthKey = "depth";
constexpr const char* kParameterKey = "parameter";
constexpr int kKeepIntensity = -1;
constexpr float kPercent = 0.01f;
// The blur strength handed to the blur passes per unit of intensity.
constexpr float kBlurPerIntensity = 0.25f;
// A depth map is small; larger ones (whose history would take hundreds of megabytes) are ignored.
constexpr int64_t kMaxDepthPixels = int64_t{4096} * 4096;

// The high byte comes first: 0x02 0x80 gives 2 * 256 + 128 = 640.
int readBigEndian16(const unsigned char* p) {
    return (static_cast<int>(p[0]) << 8) | static_cast<int>(p[1]);
}

}  // namespace

Outfocus::Outfocus() : mBlur(new BlurHelper()) {
    ALOGD("%s", "Outfocus");
}

// releaseGL leaves both pointers null, so these calls matter only for a filter destroyed without
// it or loaded again since.
Outfocus::~Outfocus() {
    if (mProgram != nullptr) mProgram->release();
    if (mDepthImage != nullptr) mDepthImage->release();
}

int Outfocus::setOption(const char* key, const char* value) {
    if (key == nullptr || std::strcmp(key, kParameterKey) != 0) return 0;
    if (value == nullptr) return 1;
    const int n = StringHelper::parseStringI(value, "intensity", kKeepIntensity, ',');
    // 40 is stored as 0.4. The store needs no lock, as the render thread loads the value once per
    // frame.
    if (n != kKeepIntensity) mIntensity.store(static_cast<float>(n) * kPercent, std::memory_order_relaxed);
    return 1;
}

int Outfocus::setOption(const char* key, const unsigned char* data, int size, int /*extra*/) {
    if (key == nullptr || std::strcmp(key, kDepthKey) != 0) return 0;
    if (data == nullptr || size < kHeaderBytes) return 0;
    const int width = readBigEndian16(data);
    const int height = readBigEndian16(data + 2);
    // The product is taken in 64 bits because two 16-bit sides can reach 65535 * 65535, which
    // overflows an int. A map of 160x120 needs a size of at least 19204; further bytes are
    // ignored.
    const int64_t pixels = static_cast<int64_t>(width) * height;
    // A blob that does not hold the map its header announces is not a map.
    if (pixels > kMaxDepthPixels || pixels > static_cast<int64_t>(size) - kHeaderBytes) return 0;

    std::lock_guard<std::mutex> lock(mLock);
    // Both buffers are laid out for one pixel count, so maps of another size cannot be averaged
    // with the held ones and the history starts again.
    if (width != mWidth || height != mHeight) {
        mWidth = width;
        mHeight = height;
        ALOGD("%s, %s size = %dx%d", "setOption", key, width, height);
        mAverage.clear();
        mAverage.shrink_to_fit();
        mHistory.clear();
        mHistory.shrink_to_fit();
    }
    if (width < 1 || height < 1) return 0;

    const size_t count = static_cast<size_t>(pixels);
    const unsigned char* depth = data + kHeaderBytes;
    if (mAverage.empty()) mAverage.resize(count);
    if (mHistory.empty()) {
        mHistoryIndex = 0;
        mHistory.resize(count * kHistorySlots);
        // The first map fills every slot, so the first average equals that map instead of building
        // up from a tenth of its values.
        for (int slot = 0; slot < kHistorySlots; ++slot) std::memcpy(&mHistory[count * slot], depth, count);
    }

    uint64_t sum = 0;
    // Slots are used in a ring, so the newest map overwrites the oldest. Pixel i of a slot is at
    // count * slot + i.
    uint8_t* const newest = &mHistory[count * static_cast<size_t>(mHistoryIndex)];
    for (size_t i = 0; i < count; ++i) {
        const uint8_t v = depth[i];
        sum += v;
        newest[i] = v;
        // A pixel that is 0 now becomes sharp at once, whatever its history: after ten maps of 200
        // it gives 0, not 180. The 0 stays in the history, so a 200 in the next map averages to
        // 180.
        if (v == 0) {
            mAverage[i] = 0;
            continue;
        }
        int total = 0;
        for (int slot = 0; slot < kHistorySlots; ++slot) total += mHistory[count * slot + i];
        mAverage[i] = static_cast<uint8_t>(total / kHistorySlots);
    }
    mUpdated = true;
    mEmpty = sum == 0;
    mHistoryIndex = (mHistoryIndex + 1) % kHistorySlots;
    // Forgetting the size makes the next map with content count as a size change, so it refills
    // the history and is not mixed with values from before the gap.
    if (mEmpty) {
        mWidth = 0;
        mHeight = 0;
    }
    return 0;
}

std::vector<uint8_t> Outfocus::averageMap(int* width, int* height) const {
    std::lock_guard<std::mutex> lock(mLock);
    // mEmpty is tested as well as the size because mAverage keeps its zeros after an all-zero map.
    const bool held = !mEmpty && mWidth > 0 && mHeight > 0 && !mAverage.empty();
    if (width != nullptr) *width = held ? mWidth : 0;
    if (height != nullptr) *height = held ? mHeight : 0;
    return held ? mAverage : std::vector<uint8_t>();
}

unsigned Outfocus::depthTexture() const {
    std::lock_guard<std::mutex> lock(mLock);
    return mDepthImage != nullptr ? mDepthImage->getTextureID() : 0;
}

int Outfocus::loadPartialShader(EglProgramManager& manager) {
    manager.setUsePrimaryProgram(false);
    if (mProgram != nullptr) mProgram->release();
    // Cleared before the build so that the pointer does not go on naming the released program.
    mProgram = nullptr;
    const int built = buildProgram(kOutfocusFrag,
                                   {
                                       {"a_position", EglProgram::INDEXER_ATTRIBUTE, GL_FLOAT_VEC4},
                                       {"a_texcoord", EglProgram::INDEXER_ATTRIBUTE, GL_FLOAT_VEC2},
                                       {"texSampler", EglProgram::INDEXER_UNIFORM, GL_SAMPLER_EXTERNAL_OES},
                                       {"blurSampler", EglProgram::INDEXER_UNIFORM, GL_SAMPLER_2D},
                                       {"depthMapSampler", EglProgram::INDEXER_UNIFORM, GL_SAMPLER_2D},
                                       {"blurIntensity", EglProgram::INDEXER_UNIFORM, GL_FLOAT},
                                       {"u_depthPresent", EglProgram::INDEXER_UNIFORM, GL_FLOAT},
                                   },
                                   &mProgram);
    if (built != kOk) return built;
    mBlur->initialize(manager);
    return kOk;
}

int Outfocus::onDrawFrame(EglProgramManager& manager) {
    // Taken before the blur passes and the early return, so the caller's bindings come back on
    // every path out.
    const CallerGlState caller;
    if (mProgram == nullptr) return kOk;
    const float intensity = mIntensity.load(std::memory_order_relaxed);
    // An intensity of 0.625 gives a blur strength of 0.15625. The passes run before mLock is
    // taken, so a thread delivering a map does not wait for them.
    mBlur->updateBlurTexture(manager, intensity * kBlurPerIntensity, nullptr, 1.0f, 1);

    std::lock_guard<std::mutex> lock(mLock);
    // An all-zero map has cleared the size: there is nothing to upload, and nothing is bound.
    if (mUpdated && !mEmpty && !mAverage.empty()) {
        if (mDepthImage != nullptr) mDepthImage->release();
        mDepthImage = EglImage::create(nullptr, EglImage::IMAGE_TYPE_TEXTURE, mWidth, mHeight, kPxFourccGREY,
                                       GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE, GL_LINEAR, GL_LINEAR);
        // After a failure no image is held and the picture is drawn without depth. mUpdated is
        // cleared either way, so the upload is tried again with the next map, not on every frame.
        if (mDepthImage->initialize() != kOk || mDepthImage->setImageData(mAverage.data(), 0) != kOk) {
            ALOGE("Outfocus: the depth map of %dx%d could not be uploaded", mWidth, mHeight);
            mDepthImage->release();
            mDepthImage = nullptr;
        }
        mUpdated = false;
    }
    // The image of an earlier map stays allocated after an all-zero one; mEmpty keeps it from
    // being used.
    const bool depthBound = !mEmpty && mDepthImage != nullptr;

    manager.resetAvailableTextures();
    // The draw takes two units, this one for the blur and the next for the depth map.
    const int unit = manager.getNextAvailableTexture();
    EglProgramManager::beginDraw(mProgram);
    glActiveTexture(GL_TEXTURE0 + unit);
    mBlur->bindBlurTexture();
    mProgram->setUniformi("blurSampler", unit);
    // The depth sampler always names a 2D unit of its own, bound or not.
    glActiveTexture(GL_TEXTURE0 + unit + 1);
    glBindTexture(GL_TEXTURE_2D, depthBound ? mDepthImage->getTextureID() : 0);
    mProgram->setUniformi("depthMapSampler", unit + 1);
    glActiveTexture(GL_TEXTURE0);
    // Tells the shader whether the depth sampler has a map behind it, since texture 0 is bound
    // when there is none.
    mProgram->setUniformf("u_depthPresent", depthBound ? 1.0f : 0.0f);
    mProgram->setUniformf("blurIntensity", intensity);
    EglProgramManager::endDraw(mProgram, manager);
    return kOk;
}

int Outfocus::releaseGL(EglProgramManager& manager) {
    mBlur->release(manager);
    // The manager takes over the objects because this may run on a thread other than the render
    // thread.
    if (mProgram != nullptr) manager.releaseEglProgram(mProgram);
    mProgram = nullptr;
    std::lock_guard<std::mutex> lock(mLock);
    if (mDepthImage != nullptr) manager.releaseEglImage(mDepthImage);
    mDepthImage = nullptr;
    // The averaged map lives in memory and outlasts the texture, so marking it as updated is
    // enough to restore it.
    mUpdated = !mAverage.empty();  // a later load uploads the held map again
    return kOk;
}
