// A native camera stack takes a still picture from an OpenGL manager: it hands the picture over as a PxImage
// (applyToPicture), asks for it to be drawn through the effect, and its OnFrameListener reads the result as
// a PxImage. Everything comes from the installed headers and libraries.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <vector>

#include <PxImage.h>
#include <gui/Surface.h>
#include <vexhost/CameraFeeder.h>
#include <vexhost/Screen.h>
#include <veximaging/OnFrameListener.h>
#include <veximaging/OpenGLManager.h>
#include <veximaging/VexImaging.h>

namespace {

// The two sizes differ, so a result that merely has the preview's size fails the check at the end.
constexpr int kPreviewWidth = 64, kPreviewHeight = 48;
constexpr int kPictureWidth = 96, kPictureHeight = 80;
// The picture's colour as full-range BT.601 YUV, and the RGB it stands for.
constexpr int kY = 100, kU = 150, kV = 90;
// With V at 90 and U at 150 the three formulas give about 46.7, 119.6 and 139.0.
constexpr double kR = kY + 1.402 * (kV - 128);
constexpr double kG = kY - 0.344136 * (kU - 128) - 0.714136 * (kV - 128);
constexpr double kB = kY + 1.772 * (kU - 128);

// The callbacks and main share the fields below under mLock; mDone is set on success and on error
// alike, so that the waiting ends either way.
class PictureListener : public OnFrameListener {
  public:
    void onFrameProcessed(const PxImage& image, long long) override {
        std::lock_guard<std::mutex> lock(mLock);
        mWidth = image.width;
        mHeight = image.height;
        mFourcc = image.fourcc;
        // Byte offset of the middle pixel at four bytes each: for 96 x 80 it is (40 * 96 + 48) * 4
        // = 15552.
        const size_t centre = (static_cast<size_t>(image.height / 2) * image.width + image.width / 2) * 4;
        // When the data is missing or too short, mCentre stays empty, which main reports as no
        // picture. The four bytes are copied, so the image is not needed after the callback.
        if (image.data != nullptr && centre + 4 <= static_cast<size_t>(image.size)) {
            mCentre.assign(image.data + centre, image.data + centre + 4);
        }
        mDone = true;
        mChanged.notify_all();
    }
    // The centre offset and the colour comparison rely on this format's four bytes per pixel in R,
    // G, B, A order.
    int requiredFormat() const override { return static_cast<int>(kPxFourccRGBA); }
    void onProcessingError(int code, const char* message) override {
        std::fprintf(stderr, "outside picture: error %d %s\n", code, message != nullptr ? message : "");
        std::lock_guard<std::mutex> lock(mLock);
        mDone = true;
        mChanged.notify_all();
    }
    // The predicate covers a picture that arrived before the wait began, as well as spurious
    // wake-ups.
    bool waitBriefly() {
        std::unique_lock<std::mutex> lock(mLock);
        return mChanged.wait_for(lock, std::chrono::milliseconds(100), [&] { return mDone; });
    }

    std::mutex mLock;
    std::condition_variable mChanged;
    bool mDone = false;
    int mWidth = 0, mHeight = 0;
    uint32_t mFourcc = 0;
    std::vector<uint8_t> mCentre;
};

// Rounds the expected value, then allows 4 levels either way: 46.7 becomes 47 and accepts 43 to
// 51.
bool near(int actual, double expected) {
    return std::abs(actual - static_cast<int>(expected + 0.5)) <= 4;
}

}  // namespace

int main() {
    VexImaging* plain = VexImaging::create(400, nullptr);
    vexhost::Screen screen(kPreviewWidth, kPreviewHeight);
    PictureListener listener;
    android::sp<OpenGLManager> manager = new OpenGLManager();
    manager->setPreviewWindow(screen.surface(), 10);
    manager->setCameraSize(kPreviewWidth, kPreviewHeight, kPreviewWidth, kPreviewHeight);
    manager->setPreviewSize(kPreviewWidth, kPreviewHeight);
    manager->setFilter(plain);
    manager->setOnPictureListener(&listener);
    manager->startRenderThread();

    android::sp<ANativeWindow> window = manager->getNewPreviewWindowForOpenGL(0);
    if (window == nullptr) return 1;
    // The camera is attached to the window's producer before the manager is told that the
    // connection is complete.
    vexhost::CameraFeeder camera(static_cast<android::Surface*>(window.get())->getIGraphicBufferProducer());
    manager->notifyGLSurfaceConnectionComplete();
    // A luma plane plus half as much chroma, 64 * 48 * 3 / 2 = 4608 bytes, all at mid-level.
    const std::vector<uint8_t> frame(kPreviewWidth * kPreviewHeight * 3 / 2, 128);
    vexhost::ScreenFrame shown;
    int64_t timestamp = 0;
    // Timestamps rise by 33333333 ns a frame, about 30 frames a second.
    camera.push(frame.data(), frame.size(), ++timestamp * 33333333);
    // Seeing a preview frame first shows that the rendering path runs before a picture is asked
    // for.
    bool ok = screen.nextFrame(5000, &shown);

    // The picture, NV21 of one colour; the manager takes it over.
    PxImage* picture = PxImage_createNew(kPictureWidth, kPictureHeight, kPxFourccNV21);
    ok = ok && picture != nullptr;
    if (ok) {
        const int luma = kPictureWidth * kPictureHeight;
        for (int i = 0; i < luma; ++i) picture->data[i] = kY;
        for (int i = luma; i + 1 < picture->size; i += 2) {
            // NV21 stores V before U in each chroma pair.
            picture->data[i] = kV;
            picture->data[i + 1] = kU;
        }
        ok = manager->applyToPicture(picture, nullptr) == 0;
        // Ownership passes only when the call returns 0; after a refusal the picture still has to
        // be destroyed here.
        if (!ok) PxImage_destroy(picture);
    }
    if (ok) manager->onTakePicture(OpenGLManager::CAPTURE_MODE_PICTURE);
    // Camera frames keep coming while the picture is awaited, for at most 100 rounds.
    for (int i = 0; ok && i < 100 && !listener.waitBriefly(); ++i) {
        camera.push(frame.data(), frame.size(), ++timestamp * 33333333);
        screen.nextFrame(100, &shown);
    }

    // The filter is detached and the manager released before plain is deleted, so the manager is
    // not left holding a deleted filter.
    manager->setFilter(nullptr);
    manager->release();
    manager.clear();
    delete plain;

    std::lock_guard<std::mutex> lock(listener.mLock);
    if (!ok || !listener.mDone || listener.mCentre.size() != 4) {
        std::fprintf(stderr, "outside picture: no picture arrived\n");
        return 1;
    }
    const uint8_t* c = listener.mCentre.data();
    if (listener.mWidth != kPictureWidth || listener.mHeight != kPictureHeight || listener.mFourcc != kPxFourccRGBA ||
        !near(c[0], kR) || !near(c[1], kG) || !near(c[2], kB)) {
        std::fprintf(stderr, "outside picture: %dx%d, centre %d %d %d (want %.0f %.0f %.0f)\n", listener.mWidth,
                     listener.mHeight, c[0], c[1], c[2], kR, kG, kB);
        return 1;
    }
    std::printf("picture through the listener: %dx%d\n", listener.mWidth, listener.mHeight);
    return 0;
}
