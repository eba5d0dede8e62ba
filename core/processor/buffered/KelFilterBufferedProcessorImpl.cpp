#define LOG_TAG "VEXIMAGING"
#include "processor/buffered/KelFilterBufferedProcessorImpl.h"

#include <GLES2/gl2.h>

#include <cstring>
#include <memory>

#include <log/log.h>

#include "PxImage.h"
#include "egl/EglImage.h"
#include "egl/EglSnapShot.h"
#include "platform/Status.h"
#include "platform/device/Platform.h"
#include "platform/image/PxImagePtr.h"

namespace {

// The vendor switch that lets one device family draw pictures beyond 4096 pixels.
constexpr GLenum kEnable8KTexturesQcom = 0x8FBC;
constexpr int kRgbaBytes = 4;

// Names are looked up in the catalogue, look-up tables by their file ending; no packages, no byte
// parameters, and a selection by id always makes a new filter.
const EffectSelector::Policy kSelectionPolicy = {
    true,     // lookUpTableNames
    false,    // keepLoaded
    nullptr,  // kinds
    0,
    nullptr,  // bytes
    0,
    false,  // sendMute
};

// The fourccs that count as YUV when an input format needs replacing.
constexpr uint32_t kYuvFormats[] = {kPxFourccNV21, kPxFourccNV12, kPxFourccYV12, kPxFourccYUYV,
                                    kPxFourccYVYU, kPxFourccYUVP, kPxFourccGREY};

bool isYuv(uint32_t fourcc) {
    for (uint32_t yuv : kYuvFormats) {
        if (yuv == fourcc) return true;
    }
    return false;
}

// The format a picture of fourcc is drawn from: its own where the device takes it natively in an image,
// else the one the device prefers for its kind.
uint32_t drawnFormat(uint32_t fourcc) {
    if (Platform::isNativeInputFormat(static_cast<int>(fourcc))) return fourcc;
    return static_cast<uint32_t>(Platform::getPreferredInputFormat(isYuv(fourcc)));
}

// Pictures are drawn at even sizes: the chroma plane of an odd size already covers the added column and
// row.
int evenSide(int side) {
    return side + (side & 1);
}

// The fourcc as its four characters, for "%4.4s".
struct FourccText {
    explicit FourccText(uint32_t fourcc) { memcpy(text, &fourcc, sizeof(fourcc)); }
    char text[5] = {};
};

const char* orEmpty(const char* text) {
    return text != nullptr ? text : "";
}

// Gives back what a render pass took, on every path out of it: the images to the pool, which keeps them
// for the next picture of their size; the read-back result is destroyed.
// Copies the first height rows of width pixels of view, rowBytes apart, packed into out.
void copyRows(const PxImage& view, int rowBytes, uint8_t* out, int width, int height) {
    const size_t row = static_cast<size_t>(width) * kRgbaBytes;
    if (static_cast<size_t>(rowBytes) == row) {
        memcpy(out, view.data, row * height);
        return;
    }
    for (int y = 0; y < height; ++y) memcpy(out + y * row, view.data + static_cast<size_t>(y) * rowBytes, row);
}
void copyRows(const PxImage& view, int rowBytes, uint8_t* out) {
    copyRows(view, rowBytes, out, view.width, view.height);
}

class PassImages {
  public:
    explicit PassImages(EglImagePool& pool) : mPool(pool) {}
    ~PassImages() { giveBack(); }
    void giveBack() {
        mPool.give(output);
        mPool.give(input);
        output = nullptr;
        input = nullptr;
    }
    // After a failed step the images are not trusted with another picture.
    void discard() {
        mPool.discard(output);
        mPool.discard(input);
        output = nullptr;
        input = nullptr;
    }
    android::sp<EglImage> output;
    android::sp<EglImage> input;

  private:
    EglImagePool& mPool;
};

}  // namespace

KelFilterBufferedProcessor* KelFilterBufferedProcessor::create() {
    return new KelFilterBufferedProcessorImpl();
}

KelFilterBufferedProcessorImpl::KelFilterBufferedProcessorImpl()
    : mCatalog(VexBuiltInFilterCatalog::create(VexBuiltInFilterCatalog::BUILT_IN_FILTER_VEXLO)),
      mSelector(kSelectionPolicy),
      mIdleTimer([this] { releaseIdleImages(); }) {}

KelFilterBufferedProcessorImpl::~KelFilterBufferedProcessorImpl() {
    mIdleTimer.stop();
    // Outside a processing call the filter holds no GL objects, so deleting it needs no context.
    mSelector.clear();
    if (mSurface != nullptr || mEnvironment != nullptr) releaseFromGL();
    mImages.clear();  // only when the context could not be made current to release them
}

int KelFilterBufferedProcessorImpl::release() {
    ALOGD("%s", "release");
    mSelector.clear();
    releaseFromGL();
    return kOk;
}

int KelFilterBufferedProcessorImpl::initialize() {
    ALOGD("%s", "initialize");
    initializeGL();
    mIdleTimer.restart();
    return kOk;
}

int KelFilterBufferedProcessorImpl::initializeGL() {
    ALOGD("%s", "initializeGL");
    std::lock_guard<std::mutex> lock(mGLLock);
    releaseKeptImages_l();
    if (mSurface != nullptr) mSurface->release();
    if (mEnvironment != nullptr) mEnvironment->release();
    mEnvironment = EglEnvironment::create();
    const int environment = mEnvironment->initialize();
    mSurface = EglSurface::create(mEnvironment);
    const int surface = environment == kOk ? mSurface->initialize() : kErrorGL;
    mReady = environment == kOk && surface == kOk;
    if (!mReady) ALOGE("EGL: the offline context could not be set up (%d, %d)", environment, surface);
    return mReady ? kOk : kErrorGL;
}

int KelFilterBufferedProcessorImpl::releaseFromGL() {
    ALOGD("%s", "releaseFromGL");
    // The timer's task takes the GL lock: it ends before the lock is taken here.
    mIdleTimer.stop();
    std::lock_guard<std::mutex> lock(mGLLock);
    releaseKeptImages_l();
    mReady = false;
    if (mSurface != nullptr) {
        mSurface->unbindSurface();
        mSurface->release();
        mSurface.clear();
    }
    if (mEnvironment != nullptr) {
        mEnvironment->release();
        mEnvironment.clear();
    }
    return kOk;
}

int KelFilterBufferedProcessorImpl::setEffect(int filterType) {
    ALOGD("%s : %d", "setEffect", filterType);
    return mSelector.selectById(filterType);
}

int KelFilterBufferedProcessorImpl::setEffect(const char* name) {
    ALOGD("%s : %s", "setEffect", orEmpty(name));
    return mSelector.selectByName(orEmpty(name), mCatalog.get());
}

int KelFilterBufferedProcessorImpl::setEffectParameter(const char* parameters) {
    ALOGD("%s : %s", "setEffectParameter", orEmpty(parameters));
    if (parameters != nullptr) mSelector.setText(parameters);
    return kOk;
}

int KelFilterBufferedProcessorImpl::currentFilterType() {
    return mSelector.currentType();
}

size_t KelFilterBufferedProcessorImpl::keptImageBytes() {
    return mImages.heldBytes();
}

void KelFilterBufferedProcessorImpl::releaseKeptImages_l() {
    if (mImages.heldBytes() == 0) return;
    if (mReady && mSurface != nullptr && mSurface->bindSurface() == kOk) {
        mImages.clear();
        mSurface->unbindSurface();
    }
}

// GL keeps the last target and textures it drew with until it draws again: a point drawn into the 1x1
// surface with a program that samples nothing lets them go with the images.
void KelFilterBufferedProcessorImpl::forgetLastTarget() {
    static const char* const kVertex = "void main() { gl_Position = vec4(0.0, 0.0, 0.0, 1.0); gl_PointSize = 1.0; }";
    static const char* const kFragment = "void main() { gl_FragColor = vec4(0.0); }";
    const GLuint program = glCreateProgram();
    const GLuint shaders[] = {glCreateShader(GL_VERTEX_SHADER), glCreateShader(GL_FRAGMENT_SHADER)};
    const char* const sources[] = {kVertex, kFragment};
    for (int i = 0; i < 2; ++i) {
        glShaderSource(shaders[i], 1, &sources[i], nullptr);
        glCompileShader(shaders[i]);
        glAttachShader(program, shaders[i]);
    }
    glLinkProgram(program);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glUseProgram(program);
    glDrawArrays(GL_POINTS, 0, 1);
    glUseProgram(0);
    glFinish();
    for (GLuint shader : shaders) glDeleteShader(shader);
    glDeleteProgram(program);
}

void KelFilterBufferedProcessorImpl::releaseIdleImages() {
    bool holds = false;
    {
        std::lock_guard<std::mutex> lock(mGLLock);
        if (!mReady || mSurface == nullptr || mSurface->bindSurface() != kOk) return;
        holds = mImages.trim();
        forgetLastTarget();
        mSurface->unbindSurface();
    }
    // Images used since the timer was armed (or a clock held still) are looked at again later.
    if (holds) mIdleTimer.arm(std::chrono::milliseconds(EglImagePool::kIdleMs));
}

void KelFilterBufferedProcessorImpl::switch8KTextures(bool on) {
    if (!Platform::is_8K_Textures_QCOM()) return;
    if (on) {
        glEnable(kEnable8KTexturesQcom);
    } else {
        glDisable(kEnable8KTexturesQcom);
    }
    // Where the switch is unknown it only raises an error, which must not be taken for a later step's.
    while (glGetError() != GL_NO_ERROR) {
    }
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &mMaxTextureSize);
    if (on) {
        ALOGD("EGL: Enable GL_ENABLE_8K_TEXTURES_AND_RENDERING_QCOM, size = %d", mMaxTextureSize);
    } else {
        ALOGD("EGL: Disable GL_ENABLE_8K_TEXTURES_AND_RENDERING_QCOM, size = %d", mMaxTextureSize);
    }
}

int KelFilterBufferedProcessorImpl::bindGLEnvironment() {
    if (!mReady || mSurface == nullptr) {
        ALOGE("EGL: the offline processor is not initialized");
        return kErrorIncomplete;
    }
    if (mSurface->bindSurface() != kOk) return kErrorIncomplete;
    if (mProgram != nullptr) {
        mSelector.detachProgram();
        mProgram->release();
        mProgram.clear();
    }
    mProgram = EglProgramManager::create(0);
    mProgram->setCameraGeometryType(EglProgramManager::GEOMETRY_TYPE_NORMAL, 0);
    mSelector.attachProgram(mProgram);
    // Kept images unused for a second go before this picture makes its own.
    mImages.trim();
    switch8KTextures(true);
    if (mProgram->initialize(EglProgramManager::CAMERA_MODE_SINGLE, false) != kOk) {
        ALOGE("EGL: Program could not be loaded.");
        unbindGLEnvironment();
        return kErrorIncomplete;
    }
    return kOk;
}

int KelFilterBufferedProcessorImpl::unbindGLEnvironment() {
    switch8KTextures(false);
    // The filter hands its GL objects to the manager, which frees them while the context is current.
    mSelector.detachProgram();
    if (mProgram != nullptr) {
        mProgram->release();
        mProgram.clear();
    }
    if (mSurface != nullptr) mSurface->unbindSurface();
    if (mImages.heldBytes() != 0) mIdleTimer.arm(std::chrono::milliseconds(EglImagePool::kIdleMs));
    return kOk;
}

int KelFilterBufferedProcessorImpl::pictureLimit() {
    std::lock_guard<std::mutex> lock(mGLLock);
    if (!mReady || mSurface == nullptr || mSurface->bindSurface() != kOk) return 0;
    switch8KTextures(true);
    const int limit = EglSnapShot::maxTextureSize();
    switch8KTextures(false);
    mSurface->unbindSurface();
    return limit;
}

int KelFilterBufferedProcessorImpl::drawPicture(EglProgramManager& manager) {
    return manager.onDrawFrame();
}

int KelFilterBufferedProcessorImpl::renderPass(const PxImage& image, int w, int h, int format, bool maskAlpha,
                                               const CopyOut& copyOut) {
    void* display = mEnvironment->getEGLDisplay();
    PassImages pass(mImages);
    int step = kOk;
    pass.output =
        mImages.take(display, EglImage::IMAGE_TYPE_EGLIMAGE_OUTPUT, w, h, static_cast<int>(kPxFourccRGBA), &step);
    if (pass.output == nullptr) {
        ALOGE("EGL: the %dx%d render target could not be made (%d)", w, h, step);
        return kErrorIncomplete;
    }
    glActiveTexture(GL_TEXTURE0);
    pass.input = mImages.take(display, EglImage::IMAGE_TYPE_EGLIMAGE_INPUT, w, h, format, &step);
    if (pass.input != nullptr) step = pass.input->bindTexture();
    if (step == kOk) step = pass.input->setImageData(image, 0);
    if (step == kOk) step = pass.output->bindFrameBuffer();
    if (step != kOk) {
        ALOGE("EGL: the %dx%d picture could not be set up for drawing (%d)", w, h, step);
        pass.output->unbindFrameBuffer();
        if (pass.input != nullptr) pass.input->unbindTexture();
        pass.discard();
        return kErrorIncomplete;
    }

    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    if (maskAlpha) glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
    mProgram->setCameraGeometry(w, h, 0, 0);
    mProgram->setPreviewGeometry(w, h, EglProgramManager::DRAW_TYPE_PICTURE);
    // No cache flush of the target before the draw: nothing reads what it held, and here a flush would
    // read the whole target back.
    const int drawn = drawPicture(*mProgram);
    if (maskAlpha) glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glFinish();
    uint8_t scratch[kRgbaBytes];
    glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, scratch);
    ALOGD("EGL: Synchronously waiting for rendering...");

    pass.output->unbindFrameBuffer();
    pass.input->unbindTexture();
    if (drawn != kOk) {
        ALOGE("EGL: the effect failed to draw the picture (%d)", drawn);
        return kErrorIncomplete;
    }
    // The drawn rows are handed over where the read-back put them, padded or not: no packed copy.
    bool copied = false;
    const int read = readImageRows(*pass.output, [&](const PxImage& view, int rowBytes) {
        if (view.width != w || view.height != h || view.data == nullptr ||
            static_cast<int64_t>(view.size) <
                static_cast<int64_t>(rowBytes) * (h - 1) + static_cast<int64_t>(w) * kRgbaBytes) {
            return kErrorIncomplete;
        }
        copied = copyOut(view, rowBytes);
        return kOk;
    });
    if (read != kOk) {
        ALOGE("EGL: Can't access this FBO's pixels");
        return kErrorIncomplete;
    }
    if (!copied) return kErrorIncomplete;
    return kOk;
}

int KelFilterBufferedProcessorImpl::doProcessRGBA(const uint8_t* pixels, int width, int height, uint8_t* out,
                                                  int fourcc) {
    ALOGD("%s", "doProcessRGBA");
    if (pixels == nullptr || out == nullptr || width < 1 || height < 1) return kErrorInvalidSize;
    const bool bgra = static_cast<uint32_t>(fourcc) == kPxFourccBGRA;
    const int32_t rgbaSize = PxImage_requiredSize(width, height, kPxFourccRGBA);
    if (rgbaSize < 0) return kErrorInvalidSize;

    PxImagePtr input;
    if (bgra) {
        PxImagePtr wrap(PxImage_createWrap(const_cast<uint8_t*>(pixels), width, height, kPxFourccBGRA, rgbaSize, 0));
        input.reset(PxImage_createNew(width, height, kPxFourccRGBA));
        if (wrap == nullptr || input == nullptr || PxImage_convert(wrap.get(), input.get()) != kPxOk)
            return kErrorIncomplete;
    } else {
        input.reset(PxImage_createWrap(const_cast<uint8_t*>(pixels), width, height, kPxFourccRGBA, rgbaSize, 0));
        if (input == nullptr) return kErrorIncomplete;
    }

    return drawBound(*input, width, height, static_cast<int>(kPxFourccRGBA), true,
                     [&](const PxImage& drawn, int rowBytes) {
                         if (!bgra) {
                             copyRows(drawn, rowBytes, out);
                             return true;
                         }
                         // Packed first where the rows are padded: the conversion reads packed rows.
                         PxImagePtr packed;
                         const PxImage* from = &drawn;
                         if (rowBytes != width * kRgbaBytes) {
                             packed.reset(PxImage_createNew(width, height, kPxFourccRGBA));
                             if (packed == nullptr) return false;
                             copyRows(drawn, rowBytes, packed->data);
                             from = packed.get();
                         }
                         PxImagePtr target(PxImage_createWrap(out, width, height, kPxFourccBGRA, rgbaSize, 0));
                         return target != nullptr && PxImage_convert(from, target.get()) == kPxOk;
                     });
}

int KelFilterBufferedProcessorImpl::doProcessNV21(const uint8_t* nv21, int width, int height, uint8_t* outRGBA) {
    ALOGD("%s", "doProcessNV21");
    if (outRGBA == nullptr) return kErrorInvalidSize;
    return drawNV21(nv21, width, height, [&](const PxImage& drawn, int rowBytes) {
        copyRows(drawn, rowBytes, outRGBA, width, height);
        return true;
    });
}

void KelFilterBufferedProcessorImpl::makePictureImages(int width, int height) {
    std::lock_guard<std::mutex> lock(mGLLock);
    if (!mReady || mSurface == nullptr || mSurface->bindSurface() != kOk) return;
    const int w = evenSide(width);
    const int h = evenSide(height);
    void* display = mEnvironment->getEGLDisplay();
    switch8KTextures(true);
    mImages.give(mImages.take(display, EglImage::IMAGE_TYPE_EGLIMAGE_OUTPUT, w, h, static_cast<int>(kPxFourccRGBA)));
    mImages.give(
        mImages.take(display, EglImage::IMAGE_TYPE_EGLIMAGE_INPUT, w, h, static_cast<int>(drawnFormat(kPxFourccNV21))));
    switch8KTextures(false);
    mSurface->unbindSurface();
    mIdleTimer.arm(std::chrono::milliseconds(EglImagePool::kIdleMs));
}

int KelFilterBufferedProcessorImpl::drawNV21(const uint8_t* nv21, int width, int height, const CopyOut& copyOut) {
    if (nv21 == nullptr || width < 1 || height < 1) return kErrorInvalidSize;
    const int pw = evenSide(width);
    const int ph = evenSide(height);
    const bool even = pw == width && ph == height;
    if (PxImage_requiredSize(pw, ph, kPxFourccRGBA) < 0) return kErrorInvalidSize;

    PxImagePtr image;
    if (even) {
        // The caller's pixels are drawn as they are.
        const int32_t size = PxImage_requiredSize(width, height, kPxFourccNV21);
        image.reset(PxImage_createWrap(const_cast<uint8_t*>(nv21), width, height, kPxFourccNV21, size, 0));
        if (image == nullptr) return kErrorIncomplete;
    } else {
        image.reset(PxImage_createEmpty(pw, ph, kPxFourccNV21));
        if (image == nullptr || PxImage_allocate(image.get()) != kPxOk) return kErrorIncomplete;
        const size_t lumaSize = static_cast<size_t>(width) * height;
        const size_t chromaSize = static_cast<size_t>(pw) * (ph / 2);
        for (int row = 0; row < ph; ++row) {
            const int from = row < height ? row : height - 1;  // the added row repeats the last one
            uint8_t* line = image->data + static_cast<size_t>(row) * pw;
            memcpy(line, nv21 + static_cast<size_t>(from) * width, static_cast<size_t>(width));
            if (pw > width) line[width] = line[width - 1];  // the added column repeats the last one
        }
        memcpy(image->data + static_cast<size_t>(pw) * ph, nv21 + lumaSize, chromaSize);
    }

    const uint32_t format = drawnFormat(image->fourcc);
    if (!Platform::isNativeInputFormat(static_cast<int>(image->fourcc))) {
        ALOGE("Input format '%4.4s' is not a native format for EglImage: Conversion required to %4.4s",
              FourccText(image->fourcc).text, FourccText(format).text);
    }
    return drawBound(*image, pw, ph, static_cast<int>(format), false, copyOut);
}

int KelFilterBufferedProcessorImpl::drawBound(const PxImage& input, int w, int h, int format, bool maskAlpha,
                                              const CopyOut& copyOut) {
    std::lock_guard<std::mutex> lock(mGLLock);
    if (bindGLEnvironment() != kOk) return kErrorIncomplete;
    const int result = renderPass(input, w, h, format, maskAlpha, copyOut);
    unbindGLEnvironment();
    return result;
}

int KelFilterBufferedProcessorImpl::processPicture(PxImage& source, PxImagePtr* output) {
    output->reset();
    PxImagePtr destination;
    bool allocated = true;
    const int result = processPicture(source, [&](const PxImage& drawn, int rowBytes) {
        destination.reset(PxImage_createEmpty(drawn.width, drawn.height, kPxFourccRGBA));
        if (destination == nullptr || PxImage_allocate(destination.get()) != kPxOk) {
            allocated = false;
            return false;
        }
        copyRows(drawn, rowBytes, destination->data, drawn.width, drawn.height);
        return true;
    });
    if (!allocated) return kErrorNoResources;
    if (result < 0) return result;
    *output = std::move(destination);
    return kOk;
}

int KelFilterBufferedProcessorImpl::processPicture(PxImage& source, const CopyOut& copyOut) {
    const int limit = pictureLimit();
    if (limit < 1) {
        ALOGE("EGL: the offline processor is not initialized");
        return kErrorIncomplete;
    }
    // Wider or taller than GL draws: the centre window, cut and not scaled.
    PxImagePtr view(EglSnapShot::cropImageSupportedSize(&source));
    if (view == nullptr) return kErrorIncomplete;
    if (view->chromaOffset != 0 && view->chromaOffset != static_cast<int64_t>(view->width) * view->height) {
        view.reset(PxImage_clone(view.get()));
        if (view == nullptr) return kErrorIncomplete;
    }
    const int width = view->width, height = view->height;
    return drawNV21(view->data, width, height, [&](const PxImage& drawn, int rowBytes) {
        // The picture's own size: the rows drawn at an even size past it are left out.
        PxImagePtr picture(PxImage_createWrap(drawn.data, width, height, kPxFourccRGBA, drawn.size, 0));
        return picture != nullptr && copyOut(*picture, rowBytes);
    });
}
