// The "sticker" value names the package and the folder of its sticker.json; the package is read at the
// next frame, once per changed value (a value that failed is not retried), a value of one token keeps
// the previous folder, and tokens after the second do not matter.
#include <string>

#include <gtest/gtest.h>
#include <vexhost/TestHooks.h>

#include "StickerFilterFixture.h"

namespace {

class StickerValue : public stickerfilter::FilterTest {
  protected:
    // How often the package object was asked to read package/json since the capture began.
    int loads(const std::string& package, const std::string& json) const {
        return mLog.count("packageName : " + package + ", jsonFileName : " + json);
    }
    vexhost::LogCapture mLog;
};

TEST_F(StickerValue, LoadedAtTheNextFrameOncePerChangedValue) {
    start(5014, 32, 32);
    stickerfilter::Package a, b;
    a.writeDescription("f", R"({ "name": "f" })");
    b.writeDescription("f", R"({ "name": "f" })");
    const std::string folder = "f/sticker.json";

    EXPECT_EQ(1, mFilter->setOption("sticker", (a.spec("f") + ",sticker,extra").c_str()));
    EXPECT_EQ(0, loads(a.name(), folder));  // options only store it
    frame();
    EXPECT_EQ(1, loads(a.name(), folder));
    frame();
    mFilter->setOption("sticker", (a.spec("f") + ",sticker,extra").c_str());
    frame();
    EXPECT_EQ(1, loads(a.name(), folder));  // the same value: no reload

    mFilter->setOption("sticker", b.name());  // only a package: the folder stays
    frame();
    EXPECT_EQ(1, loads(b.name(), folder));

    mFilter->setOption("sticker", (std::string(b.name()) + ",missing").c_str());
    frame();
    frame();
    EXPECT_EQ(1, loads(b.name(), "missing/sticker.json"));  // failed, and not retried

    EXPECT_EQ(0, mFilter->setOption("other", "x"));
    EXPECT_EQ(0, mFilter->setOption("sticker", static_cast<const char*>(nullptr)));
    EXPECT_EQ(0, mFilter->setOption("sticker", 1));  // "sticker" is no number option
}

}  // namespace
