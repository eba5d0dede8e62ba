// Packages served from disk folders and from asset managers: pictures, JSON and data files, names that
// try to leave their package, and the registry itself.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "PngBuilder.h"
#include "PxImage.h"
#include "TempFolder.h"
#include "platform/asset/AssetHelper.h"
#include "vexhost/Assets.h"
#include "vexhost/TestHooks.h"

using android::sp;

namespace {

// One package laid out as "<root>/pkg/assets/...", registered twice: as a disk folder (by its absolute
// path) and through an asset manager over its assets folder.
class Packages : public ::testing::Test {
  protected:
    // Everything is written before the asset manager is created over the finished assets folder,
    // so both registrations serve the same files. The fixture keeps ownership of the manager.
    void SetUp() override {
        diskPackage = folder.path() + "/pkg";
        // One row of two RGB pixels, red then blue, with no palette and no transparency, so the
        // loader has to supply the alpha itself.
        PngLayout s{2, 1, PNG_COLOR_TYPE_RGB, 8, false, {}, {}, -1, {{255, 0, 0, 0, 0, 255}}};
        writeFile(folder.file("pkg/assets/sticker/a.png"), buildPng(s));
        writeFile(folder.file("pkg/assets/sticker/A.PNG"), buildPng(s));
        PxImage* grey = PxImage_createNew(8, 8, kPxFourccGREY);
        memset(grey->data, 128, grey->size);
        PxImage* jpeg = PxImage_encodeToJpeg(grey, 98);
        // The vector copies the encoded bytes, so both images can be destroyed right after the
        // write.
        writeFile(folder.file("pkg/assets/sticker/photo"), std::vector<uint8_t>(jpeg->data, jpeg->data + jpeg->size));
        PxImage_destroy(jpeg);
        PxImage_destroy(grey);
        text(folder.file("pkg/assets/config.json"), "{\"name\": \"cat\", \"frames\": [1, 2, 3]}");
        text(folder.file("pkg/assets/broken.json"), "{\"name\": \"cat\",, }");
        // Well-formed JSON, but 1e999 lies beyond the range of a double (about 1.8e308), so this
        // fails on the number and broken.json on its syntax.
        text(folder.file("pkg/assets/huge.json"), "{\"scale\": 1e999}");
        // writeFile still creates the file when there are no bytes, so loading it tests a zero
        // length and not a missing file.
        text(folder.file("pkg/assets/empty.json"), "");
        text(folder.file("pkg/assets/ten.bin"), "0123456789");
        // Two levels above pkg/assets and really there, so a refused "../../secret.txt" cannot be
        // put down to a missing file.
        text(folder.file("secret.txt"), "outside the package");
        manager = vexhost::createAssetManager((diskPackage + "/assets").c_str());
        helper = new AssetHelper();
        // A null manager registers a disk package, whose key is the absolute path of its folder.
        helper->putAssetManager(diskPackage.c_str(), nullptr);
        helper->putAssetManager("com.vexlo.pkg", manager);
    }
    void TearDown() override {
        // The registry is emptied first, so it holds no pointer to the manager when that is
        // destroyed.
        helper->release();
        vexhost::destroyAssetManager(manager);
    }
    // strlen leaves the terminator out of the file: ten.bin holds exactly ten bytes.
    static void text(const std::string& path, const char* s) {
        writeFile(path, std::vector<uint8_t>(s, s + strlen(s)));
    }
    // Both registrations of the package, for cases that must hold for either.
    std::vector<std::string> bothPackages() const { return {diskPackage, "com.vexlo.pkg"}; }

    TempFolder folder;
    std::string diskPackage;
    AAssetManager* manager = nullptr;
    sp<AssetHelper> helper;
};

TEST_F(Packages, PicturesByExtensionFromDiskAndManager) {
    for (const std::string& pkg : bothPackages()) {
        for (const char* name : {"sticker/a.png", "sticker/A.PNG"}) {
            PxImage image(kPxFourccRGBA);
            ASSERT_TRUE(helper->loadImageFile(pkg.c_str(), name, image)) << pkg << " " << name;
            ASSERT_EQ(2, image.width);
            // Two pixels of four bytes each, with the missing alpha filled in as 255.
            const uint8_t expected[8] = {255, 0, 0, 255, 0, 0, 255, 255};
            EXPECT_EQ(0, memcmp(expected, image.data, 8)) << pkg;
        }
        PxImage photo(kPxFourccRGBA);  // no extension: the image core decodes it
        ASSERT_TRUE(helper->loadImageFile(pkg.c_str(), "sticker/photo", photo)) << pkg;
        EXPECT_EQ(8, photo.width);
        // JPEG is lossy, so a grey of 128 may come back as anything from 126 to 130.
        EXPECT_NEAR(128, photo.data[0], 2);
    }
    // This overload takes a full path and no package name.
    PxImage byPath(kPxFourccRGBA);
    EXPECT_TRUE(helper->loadImageFile((diskPackage + "/assets/sticker/a.png").c_str(), byPath));
}

TEST_F(Packages, JsonDocumentsAndTheirFailures) {
    for (const std::string& pkg : bothPackages()) {
        picojson::value v;
        ASSERT_TRUE(helper->loadJSONFile(pkg.c_str(), "config.json", v)) << pkg;
        EXPECT_EQ("cat", v.get("name").get<std::string>());
        EXPECT_EQ(3u, v.get("frames").get<picojson::array>().size());

        for (const char* bad : {"broken.json", "huge.json"}) {
            vexhost::LogCapture log;
            // A marker value: a failed parse must leave the caller's document as it was.
            picojson::value untouched(42.0);
            EXPECT_FALSE(helper->loadJSONFile(pkg.c_str(), bad, untouched)) << pkg << " " << bad;
            EXPECT_TRUE(log.contains("AssetHelper: Failed to parse configuration\n")) << pkg << " " << bad;
            EXPECT_EQ(42.0, untouched.get<double>());
        }
    }
    // One capture serves both loads below; an empty file and a missing one are told apart by their
    // messages.
    vexhost::LogCapture log;
    picojson::value v;
    EXPECT_FALSE(helper->loadJSONFile((diskPackage + "/assets/empty.json").c_str(), v));
    EXPECT_TRUE(log.contains("AssetHelper loadJSONFile file_size is negative\n"));
    EXPECT_FALSE(helper->loadJSONFile((diskPackage + "/assets/none.json").c_str(), v));
    EXPECT_TRUE(log.contains("AssetHelper loadJSONFile file is null\n"));
}

// The buffer belongs to the caller, who releases it with free. The reported length leaves out the
// terminator.
TEST_F(Packages, DataFilesAreTerminatedAndReportTheirLength) {
    for (const std::string& pkg : bothPackages()) {
        char* data = nullptr;
        size_t length = 0;
        ASSERT_TRUE(helper->loadDataFile(pkg.c_str(), "ten.bin", &data, &length)) << pkg;
        EXPECT_EQ(10u, length);
        EXPECT_EQ(0, memcmp("0123456789", data, 11));  // the eleventh byte is the terminator
        free(data);
        data = nullptr;
        // Without a length argument the terminator is the only way to find the end of the data.
        ASSERT_TRUE(helper->loadDataFile(pkg.c_str(), "ten.bin", &data));
        EXPECT_STREQ("0123456789", data);
        free(data);
    }
}

TEST_F(Packages, MissingFilesUnknownPackagesAndEscapingNamesFail) {
    // From pkg/assets, the second name climbs two folders to secret.txt; the third goes down one
    // and up three to reach the same file. The last names the package folder itself.
    const char* kRefused[] = {"missing.png", "../../secret.txt", "sticker/../../../secret.txt", ".."};
    for (const std::string& pkg : bothPackages()) {
        for (const char* name : kRefused) {
            PxImage image(kPxFourccRGBA);
            picojson::value v(1.0);
            char* data = nullptr;
            EXPECT_FALSE(helper->loadImageFile(pkg.c_str(), name, image)) << pkg << " " << name;
            EXPECT_FALSE(helper->loadJSONFile(pkg.c_str(), name, v)) << pkg << " " << name;
            EXPECT_FALSE(helper->loadDataFile(pkg.c_str(), name, &data)) << pkg << " " << name;
            // A refused load must leave the pointer null, so the caller has nothing to free.
            EXPECT_EQ(nullptr, data);
            EXPECT_EQ(nullptr, image.data);
            EXPECT_FALSE(helper->playSoundFile(pkg.c_str(), name)) << pkg << " " << name;
        }
    }
    char* data = nullptr;
    // ten.bin exists in both registered packages, so only the unknown package name can make this
    // fail.
    EXPECT_FALSE(helper->loadDataFile("not.registered", "ten.bin", &data));
    // A name that merely contains dots stays legal.
    text(folder.file("pkg/assets/a..b.bin"), "x");
    EXPECT_TRUE(helper->loadDataFile(diskPackage.c_str(), "a..b.bin", &data));
    free(data);
}

TEST_F(Packages, RegistryKeepsTheLatestManager) {
    AAssetManager* other = vexhost::createAssetManager(folder.path().c_str());
    // Starts as the old manager, so the comparison below fails if the lookup returns the old entry
    // or writes nothing.
    AAssetManager* found = manager;
    EXPECT_TRUE(helper->putAssetManager("com.vexlo.pkg", other));
    ASSERT_TRUE(helper->getAssetManager("com.vexlo.pkg", &found));
    EXPECT_EQ(other, found);
    // The lookup succeeds with a null manager, so only the return value tells a disk package from
    // an unknown one.
    ASSERT_TRUE(helper->getAssetManager(diskPackage.c_str(), &found));
    EXPECT_EQ(nullptr, found);  // a disk package
    EXPECT_FALSE(helper->getAssetManager("not.registered", &found));
    EXPECT_EQ(nullptr, found);

    vexhost::LogCapture log;
    // The first manager goes back in because "sticker" lies directly under its root, while the
    // other manager is rooted at the temporary folder. The names listed are read from the log.
    helper->putAssetManager("com.vexlo.pkg", manager);
    helper->getFilesNameByPath("com.vexlo.pkg", "sticker");
    EXPECT_TRUE(log.contains("filename : a.png"));
    EXPECT_TRUE(log.contains("filename : photo"));

    // TearDown releases the helper again, so a second release has to be harmless. Here it empties
    // the registry before the other manager is destroyed.
    helper->release();
    EXPECT_FALSE(helper->getAssetManager("com.vexlo.pkg", &found));
    vexhost::destroyAssetManager(other);
}

TEST(AssetHelperSingleton, MadeOnFirstUseAndEmptyAfterRelease) {
    // Clears any instance left by an earlier test in the same process; it must also work when
    // there is none.
    AssetHelper::releaseInstance();
    EXPECT_FALSE(AssetHelper::hasInstance());
    // This reference keeps the object alive past releaseInstance, so its registry can still be
    // queried and its address cannot be reused by the second instance.
    sp<AssetHelper> first = AssetHelper::getInstance();
    EXPECT_EQ(first, AssetHelper::getInstance());
    first->putAssetManager("p", nullptr);
    AssetHelper::releaseInstance();
    EXPECT_FALSE(AssetHelper::hasInstance());
    AAssetManager* m = nullptr;
    EXPECT_FALSE(first->getAssetManager("p", &m));  // released: the registry was cleared
    sp<AssetHelper> second = AssetHelper::getInstance();
    EXPECT_NE(first, second);
    // Leaves no instance behind for later tests.
    AssetHelper::releaseInstance();
}

}  // namespace
