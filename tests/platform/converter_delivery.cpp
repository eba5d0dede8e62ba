// The image converter: pictures already in the wanted format pass through untouched, others are converted
// (pixels checked against the full-range BT.601 formula), failures reach the listener, and destruction,
// also from the converter's own callback, drops what waits.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "PxImage.h"
#include "WorkProbe.h"
#include "platform/Status.h"
#include "platform/work/ImageConverter.h"
#include "support/Bt601.h"
#include "vexhost/TestHooks.h"

using android::sp;

namespace {

// A picture record that reports its deletion.
class TrackedImage : public PxImage {
  public:
    TrackedImage(WorkProbe& probe, std::string name, uint32_t fourcc, int w, int h)
        : PxImage(fourcc), mProbe(probe), mName(std::move(name)) {
        width = w;
        height = h;
        const int32_t bytes = PxImage_requiredSize(w, h, fourcc);
        size = bytes > 0 ? bytes : 16;
        data = static_cast<uint8_t*>(calloc(size, 1));
    }
    ~TrackedImage() override {
        if (onFree) onFree();
        mProbe.record(mName + " freed");
    }
    std::function<void()> onFree;

  private:
    WorkProbe& mProbe;
    const std::string mName;
};

struct Delivery {
    const PxImage* record;
    uint32_t fourcc;
    int width, height;
    long long timestamp;
    std::vector<uint8_t> pixels;
};

class RecordingListener : public OnFrameListener {
  public:
    explicit RecordingListener(WorkProbe& probe) : mProbe(probe) {}
    void onFrameProcessed(const PxImage& image, long long timestamp) override {
        {
            std::lock_guard<std::mutex> l(mLock);
            mDeliveries.push_back({&image, image.fourcc, image.width, image.height, timestamp,
                                   std::vector<uint8_t>(image.data, image.data + image.size)});
        }
        const std::string name = "frame " + std::to_string(timestamp);
        mProbe.record(name);
        if (gateFrames) mProbe.waitGate(name);
        if (onFrame) onFrame();
    }
    int requiredFormat() const override { return kPxFourccRGBA; }
    void onProcessingError(int code, const char* message) override {
        {
            std::lock_guard<std::mutex> l(mLock);
            mErrors.push_back({code, message ? message : ""});
        }
        mProbe.record("error");
        mProbe.record("error " + std::to_string(code));
    }
    std::vector<Delivery> deliveries() {
        std::lock_guard<std::mutex> l(mLock);
        return mDeliveries;
    }
    std::vector<std::pair<int, std::string>> errors() {
        std::lock_guard<std::mutex> l(mLock);
        return mErrors;
    }
    bool gateFrames = false;
    std::function<void()> onFrame;

  private:
    WorkProbe& mProbe;
    std::mutex mLock;
    std::vector<Delivery> mDeliveries;
    std::vector<std::pair<int, std::string>> mErrors;
};

class Converter : public ::testing::Test {
  protected:
    Converter() : listener(probe), converter(ImageConverter::createAsyncConverter()) {}
    void TearDown() override {
        for (int t = 0; t < 8; ++t) probe.open("frame " + std::to_string(t));
        converter.clear();
    }
    WorkProbe probe;
    RecordingListener listener;
    sp<ImageConverter> converter;
};

TEST_F(Converter, PictureInTheWantedFormatIsPassedDirectly) {
    vexhost::LogCapture log;
    TrackedImage* image = new TrackedImage(probe, "rgba", kPxFourccRGBA, 3, 2);
    image->data[0] = 42;
    ASSERT_EQ(0, converter->convertAndPost(image, listener, 1, true));
    probe.waitFor("rgba freed");  // freed right after the listener returned
    const auto d = listener.deliveries();
    ASSERT_EQ(1u, d.size());
    EXPECT_EQ(image, d[0].record);  // the very record, no copy
    EXPECT_EQ(42, d[0].pixels[0]);
    EXPECT_EQ(1, d[0].timestamp);
    EXPECT_TRUE(log.contains("Directly passing image 3x2 RGBA to listener..."));
    EXPECT_FALSE(log.contains("Time to convert"));
}

TEST_F(Converter, CopiedPictureLeavesTheCallersOwnAlone) {
    PxImage* mine = PxImage_createNew(2, 2, kPxFourccRGBA);
    ASSERT_NE(nullptr, mine);
    mine->data[5] = 7;
    ASSERT_EQ(0, converter->convertAndPost(*mine, listener, 2));
    probe.waitFor("frame 2");
    const auto d = listener.deliveries();
    ASSERT_EQ(1u, d.size());
    EXPECT_NE(mine, d[0].record);
    EXPECT_EQ(7, d[0].pixels[5]);
    PxImage_destroy(mine);
}

TEST_F(Converter, Nv21IsConvertedToRgba) {
    vexhost::LogCapture log;
    // 2x2 NV21: luma 100, one V/U pair (150, 90).
    PxImage* nv21 = PxImage_createNew(2, 2, kPxFourccNV21);
    ASSERT_NE(nullptr, nv21);
    memset(nv21->data, 100, 4);
    nv21->data[4] = 150;  // V
    nv21->data[5] = 90;   // U
    ASSERT_EQ(0, converter->convertAndPost(nv21, listener, 3, true));
    probe.waitFor("frame 3");
    const auto d = listener.deliveries();
    ASSERT_EQ(1u, d.size());
    EXPECT_EQ(kPxFourccRGBA, d[0].fourcc);
    ASSERT_EQ(2, d[0].width);
    ASSERT_EQ(16u, d[0].pixels.size());
    const bt601::Rgb rgb = bt601::rgbOf(100, 90, 150);
    const double expected[3] = {rgb.r, rgb.g, rgb.b};
    for (int px = 0; px < 4; ++px) {
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(expected[c], d[0].pixels[4 * px + c], 1.5) << px << "/" << c;
        EXPECT_EQ(255, d[0].pixels[4 * px + 3]);
    }
    // The worker runs one job at a time: once a later job is delivered, this one's timing lines are written.
    ASSERT_EQ(0, converter->convertAndPost(new TrackedImage(probe, "after", kPxFourccRGBA, 1, 1), listener, 4, true));
    probe.waitFor("frame 4");
    EXPECT_TRUE(log.contains("[Async] Time to convert NV21 --> RGBA: "));
    EXPECT_TRUE(log.contains("[doConversion]: Exit ("));
}

TEST_F(Converter, FailedConversionsReachTheListener) {
    const struct {
        const char* name;
        uint32_t fourcc;
        int width;
        int expectedCode;
        const char* log;
    } kCases[] = {
        {"unknown format", pxFourcc("ABCD"), 2, kPxUnsupported, "doConversion: Conversion failed."},
        {"too wide to allocate", kPxFourccNV21, kPxMaxSide + 1, kPxInvalidInput, "doConversion: Allocation failed."},
    };
    long long timestamp = 10;
    for (const auto& c : kCases) {
        vexhost::LogCapture log;
        TrackedImage* image = new TrackedImage(probe, c.name, c.fourcc, c.width, 1);
        ASSERT_EQ(0, converter->convertAndPost(image, listener, timestamp++, true));
        probe.waitFor(std::string(c.name) + " freed");
        probe.waitFor("error " + std::to_string(c.expectedCode));  // reported after the log line
        EXPECT_TRUE(log.contains(c.log)) << c.name;
    }
    probe.waitFor("error");
    const auto errors = listener.errors();
    ASSERT_EQ(2u, errors.size());
    EXPECT_EQ(kPxUnsupported, errors[0].first);
    EXPECT_EQ(kPxInvalidInput, errors[1].first);
    EXPECT_EQ("Image conversion failed", errors[1].second);
    EXPECT_TRUE(listener.deliveries().empty());
}

TEST_F(Converter, NullPictureIsRefused) {
    EXPECT_EQ(kErrorBadArgument, converter->convertAndPost(nullptr, listener, 0, true));
    EXPECT_EQ(kErrorBadArgument, converter->convertAndPost(nullptr, listener, 0, false));
}

// One picture being delivered (held in the listener) and two waiting when the converter is destroyed:
// the waiting ones are dropped, and a post that another thread makes meanwhile (here: while the first
// dropped picture is freed) is refused with its picture freed.
TEST_F(Converter, PostingWhileTheConverterIsDestroyedGivesWorkQueueDone) {
    listener.gateFrames = true;
    ImageConverter* raw = converter.get();
    ASSERT_EQ(0, converter->convertAndPost(new TrackedImage(probe, "p0", kPxFourccRGBA, 1, 1), listener, 0, true));
    probe.waitFor("frame 0");
    int lateResult = 0;
    TrackedImage* p1 = new TrackedImage(probe, "p1", kPxFourccRGBA, 1, 1);
    p1->onFree = [&] {
        std::thread late([&] {
            lateResult = raw->convertAndPost(new TrackedImage(probe, "p3", kPxFourccRGBA, 1, 1), listener, 3, true);
        });
        late.join();
    };
    ASSERT_EQ(0, converter->convertAndPost(p1, listener, 1, true));
    ASSERT_EQ(0, converter->convertAndPost(new TrackedImage(probe, "p2", kPxFourccRGBA, 1, 1), listener, 2, true));

    vexhost::LogCapture log;
    std::thread destroyer([&] { converter.clear(); });
    probe.waitFor("p3 freed");
    probe.waitFor("p2 freed");
    EXPECT_EQ(kErrorWorkQueueDone, lateResult);
    EXPECT_FALSE(probe.has("p0 freed"));  // destruction waits for the picture being delivered
    probe.open("frame 0");
    destroyer.join();
    EXPECT_TRUE(probe.has("p0 freed"));
    EXPECT_EQ(1u, listener.deliveries().size());  // the dropped pictures never reached the listener
    EXPECT_TRUE(log.contains("EGL: Work queue failed [convertAndPost]: -38"));
}

TEST_F(Converter, DestroyedFromItsOwnListener) {
    listener.gateFrames = true;
    sp<ImageConverter> owned = converter;  // the listener's owner holds the last reference
    converter.clear();
    listener.onFrame = [&] { owned.clear(); };
    ASSERT_EQ(0, owned->convertAndPost(new TrackedImage(probe, "p0", kPxFourccRGBA, 1, 1), listener, 0, true));
    probe.waitFor("frame 0");
    ASSERT_EQ(0, owned->convertAndPost(new TrackedImage(probe, "p1", kPxFourccRGBA, 1, 1), listener, 1, true));
    probe.open("frame 0");
    probe.waitFor("p0 freed");  // the worker came back from the destruction and finished its job
    probe.waitFor("p1 freed");
    EXPECT_EQ(1u, listener.deliveries().size());
}

}  // namespace
