// Saving writes a JPEG beside the target and renames it: a failed save leaves the old file and no leftovers.
#include <filesystem>

#include "builders.h"

using namespace pxtest;

namespace {

// Saves real and unusable images into a scratch directory, then reads the target back and counts
// the directory's entries. The count takes direct children only, so a stray temporary file beside
// the target raises it while contents of subfolders do not.
size_t entriesIn(const std::filesystem::path& dir) {
    size_t n = 0;
    for (auto it = std::filesystem::directory_iterator(dir); it != std::filesystem::directory_iterator(); ++it) ++n;
    return n;
}

}  // namespace

TEST(SaveToFile, SuccessReplacesTheFileWithADecodableJpeg) {
    ScratchDir dir;
    const std::string path = dir.file("out.jpg");
    writeFile(path, {'o', 'l', 'd'});
    // The odd size makes chroma round up to 11 x 7. The colours meet at x = 10, and the samples at
    // x = 2 and 18 stay clear of the blur that JPEG and shared chroma cause there.
    Image picture = rgbaPicture(21, 13, [](int x, int) { return x < 10 ? Rgb{200, 0, 0} : Rgb{0, 0, 200}; });
    Image nv21 = newImage(21, 13, kPxFourccNV21);
    ASSERT_EQ(PxImage_convert(picture.get(), nv21.get()), kPxOk);

    ASSERT_EQ(PxImage_saveToFile(nv21.get(), path.c_str(), 98), kPxOk);
    PxImage loaded(kPxFourccRGBA);
    ASSERT_EQ(PxImage_loadFromFile(&loaded, path.c_str()), kPxOk);
    EXPECT_EQ(loaded.width, 21);
    EXPECT_EQ(loaded.height, 13);
    EXPECT_NEAR(rgbaAt(loaded, 2, 6).r, 200, 10);
    EXPECT_NEAR(rgbaAt(loaded, 18, 6).b, 200, 10);
    EXPECT_EQ(entriesIn(dir.path), 1u);

    // A "JPEG" record is written as it is.
    Image jpeg = own(PxImage_encodeToJpeg(picture.get(), 50));
    ASSERT_NE(jpeg, nullptr);
    ASSERT_EQ(PxImage_saveToFile(jpeg.get(), path.c_str(), 98), kPxOk);
    // The bytes encoded at quality 50 must come back unchanged, so the 98 passed to the save has
    // no effect here.
    EXPECT_EQ(readFile(path), std::vector<uint8_t>(jpeg->data, jpeg->data + jpeg->size));
}

TEST(SaveToFile, FailureLeavesTheOldFileAsItWas) {
    ScratchDir dir;
    const std::string path = dir.file("keep.jpg");
    const std::vector<uint8_t> old = {'o', 'l', 'd', ' ', 'b', 'y', 't', 'e', 's'};
    writeFile(path, old);

    // Each image fails for its own reason: no pixels were supplied, 10 bytes stand where 8 * 8 * 4
    // = 256 are needed, the format is unknown, or zero bytes are labelled as JPEG.
    Image noPixels = own(PxImage_createEmpty(8, 8, kPxFourccRGBA));
    std::vector<uint8_t> few(10);
    Image tooSmall = own(PxImage_createWrap(few.data(), 8, 8, kPxFourccRGBA, 10, 0));
    Image unknown = own(PxImage_createWrap(few.data(), 2, 2, pxFourcc("ABCD"), 10, 0));
    Image notJpeg = own(PxImage_createWrap(few.data(), 2, 2, kPxFourccJPEG, 10, 0));
    const PxImage* failing[] = {noPixels.get(), tooSmall.get(), unknown.get(), notJpeg.get()};
    for (const PxImage* image : failing) {
        EXPECT_LT(PxImage_saveToFile(image, path.c_str(), 98), 0) << fourccName(image->fourcc);
        // Reading back after each attempt ties any damage to the image that caused it.
        EXPECT_EQ(readFile(path), old);
    }
    EXPECT_EQ(PxImage_saveToFile(nullptr, path.c_str(), 98), kPxBadArgument);
    EXPECT_EQ(entriesIn(dir.path), 1u);
}

TEST(SaveToFile, UnwritableTargetFailsWithoutLeftovers) {
    ScratchDir dir;
    std::filesystem::create_directory(dir.path / "folder");
    std::filesystem::create_directory(dir.path / "folder" / "inside");  // a non-empty directory cannot be replaced
    Image picture = newImage(8, 8, kPxFourccRGBA);
    EXPECT_EQ(PxImage_saveToFile(picture.get(), dir.file("folder").c_str(), 98), kPxFileError);
    // Here the parent folder does not exist, so the failure comes from a different cause than the
    // directory above.
    EXPECT_EQ(PxImage_saveToFile(picture.get(), dir.file("missing/out.jpg").c_str(), 98), kPxFileError);
    // The one entry is "folder" itself.
    EXPECT_EQ(entriesIn(dir.path), 1u);
    EXPECT_TRUE(std::filesystem::is_directory(dir.path / "folder" / "inside"));
}
