// One OpenGLManager with a preview screen, the cameras a native camera stack would connect to the windows
// the manager hands out, and a picture listener; plus the colour formula and pictures of the processor tests.
#pragma once
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <cutils/properties.h>
#include <gui/Surface.h>
#include <vexhost/CameraFeeder.h>
#include <vexhost/Screen.h>

#include <veximaging/OpenGLManager.h>
#include <veximaging/VexImaging.h>

#include "PxImage.h"
#include "ProcessorRig.h"

namespace mgr {

using rig::Rgb;

/// A picture as the listener received it.
struct Picture {
    int width = 0;
    int height = 0;
    uint32_t fourcc = 0;
    std::vector<uint8_t> bytes;
};

struct Error {
    int code;
    std::string message;
};

/// Collects pictures (RGBA) and errors; optional hooks run inside the callbacks.
class PictureListener : public OnFrameListener {
  public:
    void onFrameProcessed(const PxImage& image, long long) override {
        {
            std::lock_guard<std::mutex> lock(mLock);
            mPictures.push_back(
                {image.width, image.height, image.fourcc, std::vector<uint8_t>(image.data, image.data + image.size)});
        }
        mChanged.notify_all();
        if (hook) hook();
    }
    int requiredFormat() const override { return static_cast<int>(kPxFourccRGBA); }
    void onProcessingError(int code, const char* message) override {
        {
            std::lock_guard<std::mutex> lock(mLock);
            mErrors.push_back({code, message});
        }
        mChanged.notify_all();
        if (errorHook) errorHook();
    }
    bool waitForPictures(size_t count, int timeoutMs = 10000) {
        std::unique_lock<std::mutex> lock(mLock);
        return mChanged.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return mPictures.size() >= count; });
    }
    bool waitForErrors(size_t count, int timeoutMs = 10000) {
        std::unique_lock<std::mutex> lock(mLock);
        return mChanged.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return mErrors.size() >= count; });
    }
    std::vector<Picture> pictures() {
        std::lock_guard<std::mutex> lock(mLock);
        return mPictures;
    }
    std::vector<Error> errors() {
        std::lock_guard<std::mutex> lock(mLock);
        return mErrors;
    }
    std::function<void()> hook;
    std::function<void()> errorHook;  // runs inside onProcessingError

  private:
    std::mutex mLock;
    std::condition_variable mChanged;
    std::vector<Picture> mPictures;
    std::vector<Error> mErrors;
};

/// A camera stream connected to a window the manager handed out.
struct CameraStream {
    CameraStream(const android::sp<ANativeWindow>& window, std::vector<uint8_t> picture)
        : feeder(static_cast<android::Surface*>(window.get())->getIGraphicBufferProducer()),
          frame(std::move(picture)) {}
    android::status_t push() { return feeder.push(frame.data(), frame.size(), ++timestamp * 33000000LL); }

    vexhost::CameraFeeder feeder;
    std::vector<uint8_t> frame;
    int64_t timestamp = 0;
};

/// A solid NV21 picture of one colour.
inline std::vector<uint8_t> solidNv21(int width, int height, const Rgb& c) {
    return rig::makeNv21(width, height, rig::Quadrants{{c, c, c, c}});
}

/// A PxImage owning a copy of an NV21 picture (for applyToPicture, which takes it over).
inline PxImage* nv21Picture(int width, int height, const std::vector<uint8_t>& nv21) {
    PxImage* image = PxImage_createNew(width, height, kPxFourccNV21);
    if (image != nullptr) std::copy(nv21.begin(), nv21.end(), image->data);
    return image;
}

inline bool near(const Rgb& a, const Rgb& b, int tolerance = 10) {
    return rig::near(a, b, tolerance);
}

/// The colour a solid camera colour shows after the NV21 round trip.
inline Rgb shown(const Rgb& c) {
    return rig::expected(rig::Quadrants{{c, c, c, c}}, 0);
}

/// Points the device root at an empty folder: the picture-in-picture layouts then draw a plain opaque inset.
class NoDeviceFiles {
  public:
    NoDeviceFiles() {
        property_get("vexlo.device.root", mSaved, "");
        mFolder = ::testing::TempDir() + "manager-no-device-files";
        std::system(("mkdir -p '" + mFolder + "'").c_str());
        property_set("vexlo.device.root", mFolder.c_str());
    }
    ~NoDeviceFiles() { property_set("vexlo.device.root", mSaved); }

  private:
    char mSaved[PROPERTY_VALUE_MAX];
    std::string mFolder;
};

/// A manager drawing into a preview screen, started and connected to its cameras.
struct Rig {
    /// camera1 is used in mode 20 only.
    Rig(int cameraMode, int cameraW, int cameraH, int previewW, int previewH, const VexImaging* filter = nullptr,
        std::vector<uint8_t> camera0 = {}, std::vector<uint8_t> camera1 = {})
        : mode(cameraMode), width(cameraW), height(cameraH), preview(previewW, previewH), manager(new OpenGLManager()) {
        pictures[0] = camera0.empty() ? rig::makeNv21(cameraW, cameraH) : std::move(camera0);
        pictures[1] = camera1.empty() ? rig::makeNv21(cameraW, cameraH) : std::move(camera1);
        this->filter = filter;
        start();
    }
    ~Rig() {
        if (manager != nullptr) manager->release();
    }

    int cameras() const { return mode == 20 ? 2 : 1; }

    /// Configures, starts the render thread and connects the cameras.
    void start() {
        manager->setPreviewWindow(preview.surface(), mode);
        manager->setCameraSize(width, height, width, height);
        manager->setFilter(filter);
        manager->setOnPictureListener(&listener);
        manager->startRenderThread();
        connect();
    }
    void connect() {
        for (int id = 0; id < cameras(); ++id) {
            android::sp<ANativeWindow> window = manager->getNewPreviewWindowForOpenGL(id);
            ASSERT_NE(window, nullptr) << "camera " << id;
            streams[id].reset(new CameraStream(window, pictures[id]));
        }
        manager->notifyGLSurfaceConnectionComplete();
    }
    void push() {
        for (int id = 0; id < cameras(); ++id) {
            if (streams[id] != nullptr) streams[id]->push();
        }
    }
    /// Pushes camera frames until the preview shows a frame for which done() holds.
    bool showUntil(const std::function<bool(const vexhost::ScreenFrame&)>& done, int attempts = 80) {
        vexhost::ScreenFrame frame;
        for (int i = 0; i < attempts; ++i) {
            push();
            while (preview.nextFrame(i == 0 ? 5000 : 300, &frame)) {
                if (done(frame)) return true;
            }
        }
        return false;
    }
    bool showsUpright() {
        return showUntil([](const vexhost::ScreenFrame& f) {
            return rig::cornerQuadrants(f.rgba, f.width, f.height) == rig::kUpright;
        });
    }
    /// Waits for count more preview frames (each is one pass of the render thread).
    bool passes(int count) {
        vexhost::ScreenFrame frame;
        // Frames drawn before this call do not count.
        while (preview.nextFrame(0, &frame)) {
        }
        for (int i = 0; i < count; ++i) {
            push();
            if (!preview.nextFrame(3000, &frame)) return false;
        }
        return true;
    }

    const int mode;
    const int width;
    const int height;
    const VexImaging* filter = nullptr;
    std::vector<uint8_t> pictures[2];
    vexhost::Screen preview;
    PictureListener listener;
    android::sp<OpenGLManager> manager;
    std::unique_ptr<CameraStream> streams[2];
};

/// Pixel (x, y) of an RGBA picture, row 0 at the top.
inline Rgb at(const std::vector<uint8_t>& rgba, int width, int x, int y) {
    return rig::pixelAt(rgba, width, x, y);
}

}  // namespace mgr
