// A path that names a FIFO is refused at once: a load never waits for a writer that may never come.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "builders.h"

using namespace pxtest;

TEST(LoadFromFile, FifoIsRefusedWithoutWaitingForAWriter) {
    ScratchDir dir;
    const std::string fifo = dir.file("camera.jpg");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);

    // Should the load wait in the FIFO's open or read, a writer that opens and closes it lets it go, so that
    // the fault shows as a failed expectation rather than a test that never ends.
    std::mutex lock;
    std::condition_variable changed;
    bool done = false;
    bool neededWriter = false;
    std::thread rescuer([&] {
        std::unique_lock<std::mutex> held(lock);
        if (changed.wait_for(held, std::chrono::seconds(30), [&] { return done; })) return;
        neededWriter = true;
        held.unlock();
        const int fd = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) close(fd);
    });

    PxImage image(kPxFourccRGBA);
    const int r = PxImage_loadFromFile(&image, fifo.c_str());
    {
        std::lock_guard<std::mutex> held(lock);
        done = true;
    }
    changed.notify_all();
    rescuer.join();
    EXPECT_FALSE(neededWriter);
    EXPECT_EQ(r, kPxFileError);
    EXPECT_EQ(image.data, nullptr);

    // A regular file beside it still loads.
    writeFile(dir.file("picture.jpg"), jpegOf(8, 8, TJSAMP_420, false, [](int, int) { return Rgb{40, 80, 120}; }));
    EXPECT_EQ(PxImage_loadFromFile(&image, dir.file("picture.jpg").c_str()), kPxOk);
}
