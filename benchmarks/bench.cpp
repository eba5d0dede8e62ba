// ./bench: the engine's speed and memory beside a floor that does the same work in bare GL, libyuv and
// libjpeg-turbo, in one run after a warm-up. Prints a table (measurement, engine, floor, ratio, target,
// PASS or over) and asserts nothing.
//
// vexlo-bench                      every measurement
// VEX_BENCH_FRAMES=FOLDER          the 1280x720 families keep each case's shown frame there as N.ppm (N
//                                  its row, from 0; plain.ppm the frame without effect), for a look
// vexlo-bench --memory KIND W H    (run by the above in a fresh process) the peak resident memory of one
//                                  W x H picture above the idle process, and what is held a second after
//                                  it; KIND is "file" or "live"
#include <jni.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gui/BufferQueue.h>
#include <gui/GLConsumer.h>
#include <gui/Surface.h>
#include <turbojpeg.h>
#include <vexhost/CameraFeeder.h>
#include <vexhost/Screen.h>
#include <vexhost/TestHooks.h>
#include <veximaging/OpenGLManager.h>
#include <veximaging/VexImaging.h>

#include "FamilyInputs.h"
#include "Floor.h"
#include "processor/buffered/KelFilterBufferedProcessorImpl.h"
#include "processor/effect/VexEffectProcessor.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace familyinputs;

constexpr const char kTable[] = "com.vexlo.android.provider.filterprovider,classic.vfl";
constexpr int kToneCurve = 501;  // a tone-curve preset
constexpr int kLivePassesWarm = 15;
constexpr int kLivePasses = 40;
constexpr int kPictureRuns = 5;
constexpr double kFramePassMs = 66.0;

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

int64_t monotonicNs() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

double median(std::vector<double> v) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// ---- Pictures ---------------------------------------------------------------------------------------

std::vector<uint8_t> jpegOf(int width, int height) {
    const std::vector<uint8_t> rgb = rgbPicture(width, height);
    tjhandle encoder = tjInitCompress();
    unsigned char* out = nullptr;
    unsigned long size = 0;
    tjCompress2(encoder, rgb.data(), width, width * 3, height, TJPF_RGB, &out, &size, TJSAMP_420, 95, 0);
    std::vector<uint8_t> jpeg(out, out + size);
    tjFree(out);
    tjDestroy(encoder);
    return jpeg;
}

bool writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

// ---- Memory -----------------------------------------------------------------------------------------

long statusKb(const char* field) {
    std::ifstream in("/proc/self/status");
    std::string line;
    const size_t n = strlen(field);
    while (std::getline(in, line)) {
        if (line.compare(0, n, field) == 0) return std::atol(line.c_str() + n + 1);
    }
    return -1;
}

// The peak resident size starts again from the current one.
void resetPeak() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

// ---- Java VM (the offline processor reads its paths as Java strings) ------------------------------

JNIEnv* javaEnv() {
    static JNIEnv* env = [] {
        static char reduceSignals[] = "-Xrs";
        JavaVMOption options[] = {{reduceSignals, nullptr}};
        JavaVMInitArgs args;
        args.version = JNI_VERSION_1_6;
        args.nOptions = 1;
        args.options = options;
        args.ignoreUnrecognized = JNI_FALSE;
        JavaVM* vm = nullptr;
        JNIEnv* made = nullptr;
        if (JNI_CreateJavaVM(&vm, reinterpret_cast<void**>(&made), &args) != JNI_OK)
            return static_cast<JNIEnv*>(nullptr);
        return made;
    }();
    return env;
}

/// The offline processor on one table, through processFile. Caller's thread.
class Offline {
  public:
    Offline() {
        // The Java VM starts here rather than inside the first timed call.
        javaEnv();
        mProcessor.initialize();
        mProcessor.setEffect(kTable);
    }
    ~Offline() { mProcessor.release(); }
    bool run(const std::string& in, const std::string& out) {
        JNIEnv* env = javaEnv();
        env->PushLocalFrame(8);
        mProcessor.processFile(env, env->NewStringUTF(in.c_str()), env->NewStringUTF(out.c_str()));
        const bool failed = env->ExceptionCheck();
        if (failed) env->ExceptionClear();
        env->PopLocalFrame(nullptr);
        return !failed;
    }

  private:
    KelFilterBufferedProcessorImpl mProcessor;
};

// ---- The live effect processor --------------------------------------------------------------------

class Results : public VexImagingProcessor::VexImagingProcessorListener {
  public:
    int onFrameProcessed(int, unsigned char*, unsigned int size, int) override {
        {
            std::lock_guard<std::mutex> lock(mLock);
            ++mCount;
            mLastSize = size;
        }
        mChanged.notify_all();
        return 0;
    }
    bool waitFor(int count, int timeoutMs) {
        std::unique_lock<std::mutex> lock(mLock);
        return mChanged.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return mCount >= count; });
    }
    int count() {
        std::lock_guard<std::mutex> lock(mLock);
        return mCount;
    }

  private:
    std::mutex mLock;
    std::condition_variable mChanged;
    int mCount = 0;
    unsigned int mLastSize = 0;
};

/// A camera queue, a preview screen and a running effect processor. Caller's thread.
class Live {
  public:
    Live(int width, int height)
        : mWidth(width), mHeight(height), mScreen(width, height), mFrame(nv21Of(width, height)) {
        android::BufferQueue::createBufferQueue(&mProducer, &mConsumer);
        mGlConsumer = new android::GLConsumer(mConsumer, GL_TEXTURE_EXTERNAL_OES, true, false);
        mGlConsumer->setDefaultBufferSize(width, height);
        mFeeder.reset(new vexhost::CameraFeeder(mProducer));
        mProcessor.reset(new VexEffectProcessor());
        mProcessor->setListener(&mResults);
        mProcessor->setPreviewSource(mGlConsumer, mProducer);
        mProcessor->setPreviewTarget(mScreen.surface());
        mProcessor->setCameraMode(0);
        mProcessor->setEffect(400);
        mProcessor->startRenderThread();
    }
    ~Live() {
        mProcessor->release();
        mProcessor.reset();
    }
    VexEffectProcessor& processor() { return *mProcessor; }
    Results& results() { return mResults; }

    /// One pass of a new frame, timed from the wake-up after the frame was queued to the swap's queueing
    /// of the drawn frame (the preview's buffers carry the monotonic time of their queueing; the
    /// screen's own copy is not counted). The pacing wait is ended by requestRender, so that it is not
    /// counted either. before runs ahead of the push (face records). -1 when no frame came.
    double pass(const std::function<void()>& before = nullptr, vexhost::ScreenFrame* shown = nullptr) {
        vexhost::ScreenFrame frame;
        while (mScreen.nextFrame(0, &frame)) {
        }
        if (before) before();
        mFeeder->push(mFrame.data(), mFrame.size(), ++mTimestamp * 33000000LL);
        const int64_t start = monotonicNs();
        mProcessor->requestRender();
        if (!mScreen.nextFrame(3000, &frame)) return -1.0;
        const double ms = (frame.timestampNs - start) / 1e6;
        if (shown) *shown = std::move(frame);
        return ms;
    }
    /// The median of passes after a warm-up.
    double passes(int count, const std::function<void()>& before = nullptr) {
        for (int i = 0; i < kLivePassesWarm; ++i) pass(before);
        std::vector<double> times;
        for (int i = 0; i < count; ++i) {
            const double t = pass(before);
            if (t >= 0) times.push_back(t);
        }
        return times.empty() ? -1.0 : median(times);
    }
    /// A picture capture of jpeg through the current effect, timed from the request to the JPEG's
    /// arrival. -1 when it did not come.
    double picture(const std::vector<uint8_t>& jpeg) {
        const int before = mResults.count();
        const Clock::time_point start = Clock::now();
        mProcessor->startPictureCapture(jpeg.data(), static_cast<int64_t>(jpeg.size()), false);
        // The capture is served by a pass of a new frame.
        mFeeder->push(mFrame.data(), mFrame.size(), ++mTimestamp * 33000000LL);
        mProcessor->requestRender();
        if (!mResults.waitFor(before + 1, 20000)) return -1.0;
        return msSince(start);
    }
    int width() const { return mWidth; }
    int height() const { return mHeight; }

  private:
    int mWidth, mHeight;
    vexhost::Screen mScreen;
    std::vector<uint8_t> mFrame;
    android::sp<android::IGraphicBufferProducer> mProducer;
    android::sp<android::IGraphicBufferConsumer> mConsumer;
    android::sp<android::GLConsumer> mGlConsumer;
    std::unique_ptr<vexhost::CameraFeeder> mFeeder;
    Results mResults;
    std::unique_ptr<VexEffectProcessor> mProcessor;
    int64_t mTimestamp = 0;
};

// ---- The table ---------------------------------------------------------------------------------------

int gOver = 0;

void header(const char* title) {
    std::printf("\n%s\n%-44s %10s %10s %8s %8s  %s\n", title, "measurement", "engine", "floor", "ratio", "target", "");
}

void row(const std::string& what, double engine, double floor, double target, const char* unit = "ms") {
    const double ratio = floor > 0 ? engine / floor : 0.0;
    const bool pass = engine >= 0 && floor > 0 && ratio <= target;
    if (!pass) ++gOver;
    std::printf("%-44s %8.2f%-2s %8.2f%-2s %8.2f %7.2fx  %s\n", what.c_str(), engine, unit, floor, unit, ratio, target,
                pass ? "PASS" : "over");
}

void limitRow(const std::string& what, double engine, double limit, const char* unit = "ms") {
    const bool pass = engine >= 0 && engine <= limit;
    if (!pass) ++gOver;
    std::printf("%-44s %8.2f%-2s %10s %8s %6.1f%-2s  %s\n", what.c_str(), engine, unit, "", "", limit, unit,
                pass ? "PASS" : "over");
}

// ---- Measurements ----------------------------------------------------------------------------------

double floorPictures(bench::Floor& floor, const std::vector<uint8_t>& jpeg, int runs) {
    if (floor.picture(jpeg, bench::Floor::Draw::kTable) == 0) return -1.0;
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const Clock::time_point start = Clock::now();
        floor.picture(jpeg, bench::Floor::Draw::kTable);
        times.push_back(msSince(start));
    }
    return median(times);
}

// The median of runs after a first one; *first (when given) is that first run's time.
double offlineFiles(Offline& offline, const std::string& in, const std::string& out, int runs,
                    double* first = nullptr) {
    const Clock::time_point start = Clock::now();
    if (!offline.run(in, out)) return -1.0;
    if (first != nullptr) *first = msSince(start);
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const Clock::time_point start = Clock::now();
        if (!offline.run(in, out)) return -1.0;
        times.push_back(msSince(start));
    }
    return median(times);
}

double livePictures(Live& live, const std::vector<uint8_t>& jpeg, int runs, double* first) {
    *first = live.picture(jpeg);
    if (*first < 0) return -1.0;
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) times.push_back(live.picture(jpeg));
    return *std::min_element(times.begin(), times.end()) < 0 ? -1.0 : median(times);
}

void livePass(bench::Floor& floor) {
    const int w = 1920, h = 1080;
    header("One 1920x1080 pass: latch NV21, draw, swap (pacing aside), median of 40");
    const std::vector<uint8_t> nv21 = nv21Of(w, h);
    Live live(w, h);
    struct Case {
        const char* name;
        std::function<void(VexEffectProcessor&)> select;
        bench::Floor::Draw draw;
    };
    const Case cases[] = {
        {"no effect (400)", [](VexEffectProcessor& p) { p.setEffect(400); }, bench::Floor::Draw::kPlain},
        {"tone curve (501)", [](VexEffectProcessor& p) { p.setEffect(kToneCurve); }, bench::Floor::Draw::kCurve},
        {"look-up table (classic.vfl)", [](VexEffectProcessor& p) { p.setEffect(kTable); }, bench::Floor::Draw::kTable},
    };
    // Engine and floor passes take turns, so that both meet the same load.
    for (const Case& c : cases) {
        c.select(live.processor());
        for (int i = 0; i < kLivePassesWarm; ++i) {
            live.pass();
            floor.pass(nv21, w, h, c.draw);
        }
        std::vector<double> engine, bare;
        for (int i = 0; i < kLivePasses; ++i) {
            const double t = live.pass();
            if (t >= 0) engine.push_back(t);
            const Clock::time_point start = Clock::now();
            floor.pass(nv21, w, h, c.draw);
            bare.push_back(msSince(start));
        }
        row(c.name, engine.empty() ? -1.0 : median(engine), median(bare), 1.25);
    }
}

struct PictureFiles {
    std::string in, out;
    std::vector<uint8_t> jpeg;
};

PictureFiles pictureFiles(const std::string& folder, int w, int h) {
    PictureFiles f;
    f.in = folder + "/picture_" + std::to_string(w) + "x" + std::to_string(h) + ".jpg";
    f.out = folder + "/picture_" + std::to_string(w) + "x" + std::to_string(h) + "_out.jpg";
    f.jpeg = jpegOf(w, h);
    writeFile(f.in, f.jpeg);
    return f;
}

// A fresh process measures the memory of one picture: its peak and what is held a second after it, in kB
// above the idle process.
struct PictureMemory {
    long peakKb = -1;
    long afterKb = -1;
};

PictureMemory memoryOf(const std::string& self, const char* kind, int w, int h) {
    const std::string command = self + " --memory " + kind + " " + std::to_string(w) + " " + std::to_string(h);
    PictureMemory m;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return m;
    if (std::fscanf(pipe, "%ld %ld", &m.peakKb, &m.afterKb) != 2) m = PictureMemory();
    pclose(pipe);
    return m;
}

void memoryRow(const std::string& what, long kb, double rgbaMb, double target) {
    const double mb = kb / 1024.0;
    const bool pass = kb >= 0 && mb / rgbaMb <= target;
    if (!pass) ++gOver;
    std::printf("%-44s %8.1fMB %10s %8.2f %7.2fx  %s\n", what.c_str(), mb, "", mb / rgbaMb, target,
                pass ? "PASS" : "over");
}

// The wall time of a shell command, in ms; -1 when it fails.
double commandMs(const std::string& command) {
    const Clock::time_point start = Clock::now();
    if (std::system((command + " >/dev/null 2>&1").c_str()) != 0) return -1.0;
    return msSince(start);
}

double medianCommandMs(const std::string& command, int runs) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const double t = commandMs(command);
        if (t < 0) return -1.0;
        times.push_back(t);
    }
    return median(times);
}

bool installed(const char* program) {
    return std::system((std::string("command -v ") + program + " >/dev/null 2>&1").c_str()) == 0;
}

// The example's offline path as ./run IN OUT 501 starts it (a Java VM and the engine, whole process),
// beside other programs doing the same kind of work on the same picture, when they are installed.
void wholeProcess(const std::string& buildDir, const PictureFiles& picture) {
    header("./run IN.jpg OUT.jpg 501 on the 4000x3000 picture, whole process, median of 3");
    const std::string run = "java -Djava.awt.headless=true -Djava.library.path='" + buildDir + "' -cp '" + buildDir +
                            "/vexlo.jar:" + buildDir + "/vexlo-example.jar' com.vexlo.example.EffectsExample '" +
                            picture.in + "' '" + picture.out + "' 501";
    const double runMs = medianCommandMs(run, 3);
    if (!installed("ffmpeg")) {
        limitRow("./run (ffmpeg is not installed)", runMs, 1e9);
    } else {
        // A tone curve at the same JPEG quality (mjpeg's scale 1 is its finest).
        const double ffmpegMs = medianCommandMs(
            "ffmpeg -y -loglevel error -i '" + picture.in + "' -vf curves=preset=vintage -q:v 1 '" + picture.out + "'",
            3);
        row("./run against ffmpeg's curves filter", runMs, ffmpegMs, 1.0);
    }
    if (!installed("vips")) {
        std::printf("  (vips is not installed)\n");
    } else {
        const double vipsMs =
            medianCommandMs("vips gamma '" + picture.in + "' '" + picture.out + "[Q=98]' --exponent 1.6", 3);
        std::printf("%-44s %8.2fms %8.2fms %8.2f %8s  (for reference)\n", "./run against vips gamma", runMs, vipsMs,
                    vipsMs > 0 ? runMs / vipsMs : 0.0, "");
    }
}

void pictures(bench::Floor& floor, const std::string& folder, const std::string& self) {
    header("A 4000x3000 JPEG through a look-up table to JPEG (quality 98), median of 5 after the first");
    const PictureFiles twelve = pictureFiles(folder, 4000, 3000);
    Offline offline;
    double fileFirst = -1.0;
    const double fileMs = offlineFiles(offline, twelve.in, twelve.out, kPictureRuns, &fileFirst);
    const double floorMs = floorPictures(floor, twelve.jpeg, kPictureRuns);
    row("processFile, first of its size", fileFirst, floorMs, 2.5);
    row("processFile, after the first", fileMs, floorMs, 1.5);
    {
        Live live(1280, 720);
        live.processor().setEffect(kTable);
        live.passes(4);
        double liveFirst = -1.0;
        const double liveMs = livePictures(live, twelve.jpeg, kPictureRuns, &liveFirst);
        row("live picture, first of its size", liveFirst, floorMs, 2.5);
        row("live picture, after the first", liveMs, floorMs, 1.5);
    }

    const double rgbaMb = 4000.0 * 3000 * 4 / (1024.0 * 1024.0);
    for (const char* kind : {"file", "live"}) {
        const PictureMemory m = memoryOf(self, kind, 4000, 3000);
        memoryRow(std::string("peak memory above idle, ") + kind, m.peakKb, rgbaMb, 6.0);
        memoryRow(std::string("held a second after the picture, ") + kind, m.afterKb, rgbaMb, 1.0);
    }
    std::printf("  (ratio: times the picture's RGBA size, %.1f MB)\n", rgbaMb);

    header("Time per pixel at 48 megapixels beside 12 (processFile, median of 3)");
    const PictureFiles fortyEight = pictureFiles(folder, 8000, 6000);
    const double bigMs = offlineFiles(offline, fortyEight.in, fortyEight.out, 3);
    const double perTwelve = fileMs / 12.0;
    const double perFortyEight = bigMs / 48.0;
    std::printf("%-44s %8.2fms\n", "processFile 8000x6000", bigMs);
    row("ms per megapixel, 48 MP against 12 MP", perFortyEight, perTwelve, 1.2);
    std::remove(fortyEight.in.c_str());
    std::remove(fortyEight.out.c_str());

    // The bench's binary lies in bin/ of the build.
    const std::string buildDir = self.substr(0, self.rfind("/bin/"));
    wholeProcess(buildDir, twelve);
}

// ---- Each family at 1280x720 ---------------------------------------------------------------------------

// The share of pixels (sampled) that differ by more than a few levels between two frames.
int changedPercent(const vexhost::ScreenFrame& a, const vexhost::ScreenFrame& b) {
    if (a.rgba.size() != b.rgba.size() || a.rgba.empty()) return -1;
    size_t changed = 0, seen = 0;
    for (size_t i = 0; i + 3 < a.rgba.size(); i += 4 * 13, ++seen) {
        for (int c = 0; c < 3; ++c) {
            if (std::abs(a.rgba[i + c] - b.rgba[i + c]) > 6) {
                ++changed;
                break;
            }
        }
    }
    return static_cast<int>(changed * 100 / seen);
}

// The spread of the red channel along 16 pixels of row y from x: the checker's contrast there; -1 outside.
int contrastAt(const vexhost::ScreenFrame& f, int x, int y) {
    if (f.rgba.empty() || x < 0 || y < 0 || x + 16 > f.width || y >= f.height) return -1;
    int low = 255, high = 0;
    for (int i = x; i < x + 16; ++i) {
        const int r = f.rgba[(static_cast<size_t>(y) * f.width + i) * 4];
        low = std::min(low, r);
        high = std::max(high, r);
    }
    return high - low;
}

// With VEX_BENCH_FRAMES=folder, a case's shown frame is kept there as name.ppm (top row first), for a look.
void keepFrame(const vexhost::ScreenFrame& f, const std::string& name) {
    const char* folder = std::getenv("VEX_BENCH_FRAMES");
    if (folder == nullptr || folder[0] == '\0' || f.rgba.empty()) return;
    std::ofstream out(std::string(folder) + "/" + name + ".ppm", std::ios::binary);
    out << "P6\n" << f.width << " " << f.height << "\n255\n";
    for (size_t i = 0; i + 3 < f.rgba.size(); i += 4) out.write(reinterpret_cast<const char*>(&f.rgba[i]), 3);
}

/// Picture in picture is a two-camera layout, drawn by the manager (the effect processor has one camera):
/// camera 0 shows the picture of the other cases full screen, camera 1 a plain colour in the inset given
/// by coordinates. Caller's thread.
class TwoCameras {
  public:
    TwoCameras(int width, int height, int filterId, const char* coordinates)
        : mScreen(width, height), mManager(new OpenGLManager()), mImaging(VexImaging::create(filterId, nullptr)) {
        mFrames[0] = nv21Of(width, height);
        // Camera 1: a plain dark blue (Y 60, V 120, U 190).
        mFrames[1].assign(static_cast<size_t>(width) * height, 60);
        for (size_t i = 0; i < static_cast<size_t>(width) * height / 4; ++i) {
            mFrames[1].push_back(120);
            mFrames[1].push_back(190);
        }
        if (mImaging != nullptr) mImaging->setOption("coordinates", coordinates);
        mManager->setPreviewWindow(mScreen.surface(), kTwoCameras);
        mManager->setCameraSize(width, height, width, height);
        mManager->setFilter(mImaging.get());
        mManager->startRenderThread();
        for (int id = 0; id < 2; ++id) {
            const android::sp<ANativeWindow> window = mManager->getNewPreviewWindowForOpenGL(id);
            if (window == nullptr) return;
            mFeeders[id].reset(
                new vexhost::CameraFeeder(static_cast<android::Surface*>(window.get())->getIGraphicBufferProducer()));
        }
        mManager->notifyGLSurfaceConnectionComplete();
    }
    ~TwoCameras() {
        mManager->setFilter(nullptr);
        mManager->release();
    }
    bool ready() const { return mImaging != nullptr && mFeeders[0] != nullptr && mFeeders[1] != nullptr; }

    /// One pass of new frames of both cameras, timed as Live::pass times it; -1 when no frame came.
    double pass(vexhost::ScreenFrame* shown = nullptr) {
        vexhost::ScreenFrame frame;
        while (mScreen.nextFrame(0, &frame)) {
        }
        ++mTimestamp;
        for (int id = 0; id < 2; ++id)
            mFeeders[id]->push(mFrames[id].data(), mFrames[id].size(), mTimestamp * 33000000LL);
        const int64_t start = monotonicNs();
        mManager->requestRender();
        if (!mScreen.nextFrame(3000, &frame)) return -1.0;
        const double ms = (frame.timestampNs - start) / 1e6;
        if (shown) *shown = std::move(frame);
        return ms;
    }
    /// The median of passes after a warm-up.
    double passes(int count) {
        for (int i = 0; i < kLivePassesWarm; ++i) pass();
        std::vector<double> times;
        for (int i = 0; i < count; ++i) {
            const double t = pass();
            if (t >= 0) times.push_back(t);
        }
        return times.empty() ? -1.0 : median(times);
    }

  private:
    vexhost::Screen mScreen;
    android::sp<OpenGLManager> mManager;
    std::unique_ptr<VexImaging> mImaging;
    std::vector<uint8_t> mFrames[2];
    std::unique_ptr<vexhost::CameraFeeder> mFeeders[2];
    int64_t mTimestamp = 0;
};

// Each case selects its effect as an application does, with the inputs it needs (face records, a depth
// map, a placement, a second camera), and is timed once the effect draws. "changed" is the share of
// sampled pixels that differ from the plain frame: effects that act on a region change only that share.
void families(const std::string& deviceRoot) {
    const int w = 1280, h = 720;
    header("Each family at 1280x720: one pass, median of 40, within the 66 ms pass");
    Live live(w, h);
    const std::string samples = deviceRoot + "/system/cameradata/veximaging/";
    std::vector<uint8_t> faces = threeFaces(w, h);
    std::vector<uint8_t> face3D = oneFace3D(w, h);
    std::vector<uint8_t> depth = depthMap(w / 4, h / 4);
    const int markW = watermarkWidth(w), markH = watermarkHeight(h);
    std::vector<uint8_t> mark = watermark(markW, markH);
    const auto send = [](VexEffectProcessor& p, int type, std::vector<uint8_t>& bytes) {
        p.setEffectParameter(type, bytes.data(), static_cast<unsigned int>(bytes.size()));
    };
    struct Case {
        std::string name;
        std::function<void(VexEffectProcessor&)> select;
        std::function<void(VexEffectProcessor&)> everyFrame;  // the inputs an application sends per frame
        bool twoCameras = false;
        bool faceContrast = false;  // also print the checker's contrast at the face, plain and shown
    };
    const std::vector<Case> cases = {
        {"classical: sepia (401)", [](VexEffectProcessor& p) { p.setEffect(401); }, nullptr},
        {"colour: vivid (427)", [](VexEffectProcessor& p) { p.setEffect(427); }, nullptr},
        {"tone: film (501)", [](VexEffectProcessor& p) { p.setEffect(kToneCurve); }, nullptr},
        {"look-up table (600, classic)", [](VexEffectProcessor& p) { p.setEffect(kTable); }, nullptr},
        {"beauty (446), a face",
         [&](VexEffectProcessor& p) {
             p.setEffect(446);
             p.setEffectParameter(beautyFace(w, h).c_str());
         },
         nullptr, false, true},
        {"food (450), a dish",
         [](VexEffectProcessor& p) {
             p.setEffect(450);
             p.setEffectParameter(kFoodDish);
         },
         nullptr},
        {"distortion (447)", [](VexEffectProcessor& p) { p.setEffect(447); }, nullptr},
        // A depth map with each frame: the subject (upper middle) sharp, the background blurred.
        {"out of focus (451), depth map",
         [](VexEffectProcessor& p) {
             p.setEffect(451);
             p.setEffectParameter(kDepthBlur);
         },
         [&](VexEffectProcessor& p) { send(p, kDepthRecord, depth); }},
        // The stamp, the watermark and the inset each cover some 4 to 10 % of the picture.
        {"stamp (5001, sample star)",
         [&](VexEffectProcessor& p) {
             p.setEffect((samples + kSampleStamp).c_str(), nullptr, nullptr);
             p.setEffectParameter(stampAt(w, h).c_str());
         },
         nullptr},
        {"watermark (5002)",
         [&](VexEffectProcessor& p) {
             p.setEffect(5002);
             p.setEffectParameter(kWatermarkPreview, mark.data(), markW, markH);
             p.setEffectParameter(watermarkAt(w, h).c_str());
         },
         nullptr},
        {"picture in picture (200)", nullptr, nullptr, true},
        // The package also carries a colour look (curves, saturation) over the whole picture, hence the
        // large share; the stickers themselves are a hat and a nose on each face.
        {"sticker (wink), three faces",
         [&](VexEffectProcessor& p) { p.setEffect((samples + kSampleSticker).c_str(), nullptr, nullptr); },
         [&](VexEffectProcessor& p) { send(p, kFaceRecord, faces); }},
        // The package also warms the whole picture (curves) besides the makeup on each face.
        {"makeup (glam), three faces",
         [&](VexEffectProcessor& p) {
             p.setEffect((samples + kSampleMakeup).c_str(), nullptr, nullptr);
             p.setEffectParameter(kMakeupParameter);
         },
         [&](VexEffectProcessor& p) { send(p, kFaceRecord, faces); }},
        // A character in the face's 3D frame, which the record carries; it stands beside the face (0.78
        // face widths to its right), a small share of the picture.
        {"avatar (buddy), a face",
         [&](VexEffectProcessor& p) { p.setEffect((samples + kSampleCharacter).c_str(), nullptr, nullptr); },
         [&](VexEffectProcessor& p) { send(p, kFaceRecord, face3D); }},
    };
    // The plain frame, to show that each effect drew something of its own.
    vexhost::ScreenFrame plain;
    live.passes(2);
    live.pass(nullptr, &plain);
    keepFrame(plain, "plain");
    for (const Case& c : cases) {
        double ms = -1.0;
        vexhost::ScreenFrame shown;
        if (c.twoCameras) {
            TwoCameras pip(w, h, 200, insetAt(w, h).c_str());
            if (pip.ready()) {
                ms = pip.passes(kLivePasses);
                pip.pass(&shown);
            }
        } else {
            c.select(live.processor());
            const std::function<void()> before =
                c.everyFrame ? std::function<void()>([&] { c.everyFrame(live.processor()); }) : nullptr;
            ms = live.passes(kLivePasses, before);
            live.pass(before, &shown);
        }
        char name[128];
        std::snprintf(name, sizeof(name), "%s [%d%% changed]", c.name.c_str(), changedPercent(plain, shown));
        limitRow(name, ms, kFramePassMs);
        if (c.faceContrast) {
            // Smoothing at most halves the checker's 24 levels, so few pixels move by more than 6.
            std::printf("  (the checker's contrast at the face: %d levels plain, %d smoothed)\n",
                        contrastAt(plain, w / 2, h / 2), contrastAt(shown, w / 2, h / 2));
        }
        keepFrame(shown, std::to_string(&c - cases.data()));
    }
}

bool black(const vexhost::ScreenFrame& f) {
    for (size_t i = 0; i + 3 < f.rgba.size(); i += 4 * 97) {
        if (f.rgba[i] > 8 || f.rgba[i + 1] > 8 || f.rgba[i + 2] > 8) return false;
    }
    return true;
}

void switches() {
    const int w = 1280, h = 720;
    header("Switching between colour effects already seen, 1280x720");
    Live live(w, h);
    const int ids[] = {401, 402, 403, 427, 431, 501};
    for (int id : ids) {  // each seen once
        live.processor().setEffect(id);
        live.passes(2);
    }
    std::vector<double> steady, next;
    int blacks = 0;
    for (int round = 0; round < 3; ++round) {
        for (int id : ids) {
            live.processor().setEffect(id);
            vexhost::ScreenFrame shown;
            const double first = live.pass(nullptr, &shown);
            if (first < 0 || black(shown)) ++blacks;
            next.push_back(first);
            for (int i = 0; i < 5; ++i) {
                const double t = live.pass(nullptr, &shown);
                if (t < 0 || black(shown)) ++blacks;
                steady.push_back(t);
            }
        }
    }
    const double steadyMs = median(steady);
    const double worstNext = *std::max_element(next.begin(), next.end());
    row("next frame after a switch (worst of 18)", worstNext, steadyMs, 2.0);
    std::printf("%-44s %8d %10s %8s %8s  %s\n", "black or missing frames", blacks, "", "", "0",
                blacks == 0 ? "PASS" : "over");
    if (blacks != 0) ++gOver;
}

int memoryChild(const std::string& kind, int w, int h, const std::string& folder) {
    const std::vector<uint8_t> small = jpegOf(640, 480);
    const std::string smallPath = folder + "/memory_small.jpg";
    const std::string out = folder + "/memory_out.jpg";
    writeFile(smallPath, small);
    const std::vector<uint8_t> big = jpegOf(w, h);
    const std::string bigPath = folder + "/memory_big.jpg";
    writeFile(bigPath, big);
    // A little past the second after which kept images go.
    const auto aSecond = std::chrono::milliseconds(1200);
    long peak = -1, after = -1;
    if (kind == "file") {
        Offline offline;
        offline.run(smallPath, out);  // warm: context, programs, table
        std::this_thread::sleep_for(aSecond);
        resetPeak();
        const long idle = statusKb("VmRSS:");
        offline.run(bigPath, out);
        peak = statusKb("VmHWM:") - idle;
        std::this_thread::sleep_for(aSecond);
        after = statusKb("VmRSS:") - idle;
    } else {
        Live live(1280, 720);
        live.processor().setEffect(kTable);
        live.passes(4);
        live.picture(small);
        // The camera goes on sending frames, as it does while the preview shows.
        const auto frames = [&](std::chrono::milliseconds length) {
            const Clock::time_point end = Clock::now() + length;
            while (Clock::now() < end) {
                live.pass();
                std::this_thread::sleep_for(std::chrono::milliseconds(33));
            }
        };
        frames(aSecond);
        resetPeak();
        const long idle = statusKb("VmRSS:");
        live.picture(big);
        peak = statusKb("VmHWM:") - idle;
        frames(aSecond);
        after = statusKb("VmRSS:") - idle;
    }
    std::printf("%ld %ld\n", peak, after);
    std::fflush(stdout);
    std::_Exit(0);  // the processors and the Java VM go with the process
}

std::string cpuModel() {
    std::ifstream in("/proc/cpuinfo");
    std::string line;
    while (std::getline(in, line)) {
        if (line.compare(0, 10, "model name") == 0) return line.substr(line.find(':') + 2);
    }
    return "unknown";
}

}  // namespace

int main(int argc, char** argv) {
    const std::string deviceRoot = vexhost::deviceRoot();
    const std::string folder = deviceRoot + "/../bench-data";
    std::system(("mkdir -p '" + folder + "'").c_str());
    if (argc == 5 && std::string(argv[1]) == "--memory") {
        return memoryChild(argv[2], std::atoi(argv[3]), std::atoi(argv[4]), folder);
    }
    char self[4096] = {};
    const ssize_t n = readlink("/proc/self/exe", self, sizeof(self) - 1);
    if (n <= 0) return 1;

    bench::Floor floor;
    if (!floor.ready()) {
        std::fprintf(stderr, "bench: the floor's GL set-up failed\n");
        return 1;
    }
    std::printf("machine: %s, %ld cores; renderer: %s %s\n", cpuModel().c_str(), sysconf(_SC_NPROCESSORS_ONLN),
                reinterpret_cast<const char*>(glGetString(GL_RENDERER)),
                reinterpret_cast<const char*>(glGetString(GL_VERSION)));
    const bool only = argc == 2;
    const std::string part = only ? argv[1] : "";
    if (!only || part == "pass") livePass(floor);
    if (!only || part == "picture") pictures(floor, folder, self);
    if (!only || part == "families") families(deviceRoot);
    if (!only || part == "switch") switches();
    std::printf("\n%s\n", gOver == 0 ? "every figure within its target" : (std::to_string(gOver) + " over").c_str());
    return 0;
}
