// External buffer files are read from the package, beside the document: a file shorter than its
// "byteLength" fails the load, a longer one gives its first "byteLength" bytes, and names that would
// leave the package (or are missing) fail. Images are never read while loading. The alpha-sequence
// frames of a texture are files "<uri>_<frame>.png" counted per node.
#include <vector>

#include <gtest/gtest.h>
#include <vexhost/TestHooks.h>

#include "GltfBuilder.h"
#include "egl/GlTestSupport.h"

namespace {

using gltftest::DiskPackage;
using gltftest::GltfBuilder;
using gltftest::str;

const std::vector<float> kTriangle = {0, 0, 0, 1, 0, 0, 0, 1, 0};

// Adds the view's offset, the accessor's offset and 12 bytes per vertex, so it holds only for
// tightly packed float VEC3 positions: vertex 1 starts 12 bytes in. The at() calls throw when the
// load left no node, primitive or position, which fails the test instead of indexing an empty
// record.
float positionX(const glTFModel& model, int vertex) {
    const ModelAttribute& a = model.nodes().at(0).primitives.at(0).attributes.at(ModelAttribute::ATTRIBUTE_POSITION);
    const std::vector<unsigned char>& data = model.document().buffers.at(static_cast<size_t>(a.buffer)).data;
    float x;
    // Copied rather than cast, since nothing here guarantees that the byte offset is aligned for a
    // float.
    std::memcpy(&x, data.data() + a.viewByteOffset + a.byteOffset + vertex * 12, sizeof x);
    return x;
}

TEST(ExternalBuffers, TheBufferFileIsReadBesideTheDocument) {
    DiskPackage pkg;
    GltfBuilder b;
    // The scene comes first because making it puts the vertices into the builder; bytes() taken
    // earlier would lack them.
    const std::string members = gltftest::triangleScene(b);
    pkg.write(std::string(gltftest::kFolder) + "mesh.bin", b.bytes().data(), b.bytes().size());
    pkg.writeModel(b.document(members, "mesh.bin"));
    android::sp<glTFModel> model = gltftest::modelOf(pkg);
    ASSERT_EQ(0, model->loadglTF());
    EXPECT_EQ(b.bytes().size(), model->document().buffers[0].data.size());
    // The size alone would also match a buffer of zeros; an x of 1 shows that the file's contents
    // arrived.
    EXPECT_FLOAT_EQ(1.0f, positionX(*model, 1));
}

TEST(ExternalBuffers, FileLengthAgainstByteLength) {
    struct Case {
        const char* name;
        long extraBytes;  // file length minus "byteLength"
        int result;
        const char* logged;
    };
    const Case cases[] = {
        {"equal", 0, 0, ""},
        {"longer: the first byteLength bytes", 8, 0, ""},
        {"shorter fails", -4, -8, "File size mismatch"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DiskPackage pkg;
        GltfBuilder b;
        const std::string members = gltftest::triangleScene(b);
        std::vector<uint8_t> file = b.bytes();
        // Taken before the resize, so the document keeps stating the builder's length while the
        // file changes. With a length of 36, the three files would be 36, 44 and 32 bytes long,
        // the second ending in 0xEE padding that must not reach the buffer.
        const long byteLength = static_cast<long>(file.size());
        file.resize(static_cast<size_t>(byteLength + c.extraBytes), 0xEE);
        pkg.write(std::string(gltftest::kFolder) + "mesh.bin", file.data(), file.size());
        pkg.writeModel(b.document(members, "mesh.bin", byteLength));
        vexhost::LogCapture log;
        android::sp<glTFModel> model = gltftest::modelOf(pkg);
        EXPECT_EQ(c.result, model->loadglTF());
        EXPECT_TRUE(log.contains(c.logged));
        if (c.result == 0) {
            EXPECT_EQ(static_cast<size_t>(byteLength), model->document().buffers[0].data.size());
        }
    }
}

TEST(ExternalBuffers, NamesOutsideThePackageOrMissingFail) {
    // Four ways out of the folder, then a name with no file, then a data URI of unknown type. The
    // second is "../" once percent-decoded, and the fourth goes down one folder and up two, so
    // looking for a leading "../" in the raw name would miss both.
    const char* names[] = {"../mesh.bin",        "%2E%2E/mesh.bin", "/tmp/mesh.bin",
                           "sub/../../mesh.bin", "missing.bin",     "data:unknown;base64,AAAA"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        DiskPackage pkg;
        GltfBuilder b;
        const std::string members = gltftest::triangleScene(b);
        // A copy where each escaping name would lead, so that only the refusal can fail the load.
        pkg.write("mesh.bin", b.bytes().data(), b.bytes().size());
        pkg.write("stk/mesh.bin", b.bytes().data(), b.bytes().size());
        pkg.writeModel(b.document(members, name));
        vexhost::LogCapture log;
        EXPECT_EQ(-8, gltftest::modelOf(pkg)->loadglTF());
        // The names are refused for different reasons, so any one of the three messages is
        // accepted, without tying a name to its message.
        EXPECT_TRUE(log.contains("File not found : ") || log.contains("File not load : ") ||
                    log.contains("Failed to decode"));
    }
}

// Calls the reader directly, without a document. The file holds 6 bytes and the cases ask for 4,
// so a success must give exactly a, b, c, d.
TEST(ExternalBuffers, TheReaderJoinsFolderAndNameWithinThePackage) {
    DiskPackage pkg;
    pkg.write("dir/a.bin", "abcdef");
    struct Case {
        const char* baseDir;
        const char* file;
        bool ok;
        const char* message;
    };
    // The folder may come with or without its trailing slash. The last name would lead back to
    // dir/a.bin, which exists, and is refused all the same: a parent step fails even when the path
    // ends inside the package.
    const Case cases[] = {
        {"dir/", "a.bin", true, ""},
        {"dir", "a.bin", true, ""},
        {"", "dir/a.bin", true, ""},
        {"dir/", "", false, "File not found : \n"},
        {"dir/", "b.bin", false, "File not load : dir/b.bin\n"},
        {"dir/", "../dir/a.bin", false, "File not load : dir/../dir/a.bin\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.baseDir) + " + " + c.file);
        // Starts with two stray bytes, so a success has to replace the contents rather than append
        // to them, and a failure has to leave the vector empty.
        std::vector<unsigned char> out{1, 2};
        std::string err;
        EXPECT_EQ(c.ok, tinygltf::LoadExternalFile(&out, &err, c.file, c.baseDir, 4, true, pkg.name()));
        EXPECT_EQ(c.message, err);
        const std::vector<unsigned char> want =
            c.ok ? std::vector<unsigned char>{'a', 'b', 'c', 'd'} : std::vector<unsigned char>{};
        EXPECT_EQ(want, out);
    }
    std::string err;
    std::vector<unsigned char> out;
    // Seven bytes are asked of a file of six. The error names the joined path, not just the file
    // name.
    EXPECT_FALSE(tinygltf::LoadExternalFile(&out, &err, "a.bin", "dir/", 7, true, pkg.name()));
    EXPECT_NE(std::string::npos, err.find("File size mismatch : dir/a.bin"));
}

class AlphaSequence : public gltest::GlTest {};

TEST_F(AlphaSequence, FramesAdvanceByStepAndHoldTheLast) {
    DiskPackage pkg;
    GltfBuilder b;
    // The uri of image 0 has no extension because it is only the stem: frame 3 is read from
    // mask_3.png. Image 1 lives in a buffer view and so has no file name, which the end of the
    // test relies on.
    const std::string members = gltftest::triangleScene(b) +
                                ",\"images\":[{\"uri\":\"mask\"},{\"bufferView\":0,\"mimeType\":\"image/png\"}],"
                                "\"textures\":[{\"source\":0,\"sampler\":0},{\"source\":1}],"
                                "\"samplers\":[{\"wrapS\":33071}]";
    pkg.writeModel(b.document(members));
    // Frame n is a picture n + 1 pixels wide, so the width tells which frame came back.
    for (int n = 0; n < 10; ++n) {
        const gltest::Picture frame{n + 1, 1, std::vector<gltest::Rgba>(static_cast<size_t>(n + 1), gltest::kWhite)};
        const std::string path =
            (std::filesystem::path(pkg.name()) / "assets" / gltftest::kFolder / ("mask_" + str(n) + ".png")).string();
        ASSERT_TRUE(gltest::writePng(frame, path));
    }
    android::sp<glTFModel> model = gltftest::modelOf(pkg);
    ASSERT_EQ(0, model->initialize());

    // With a step of 2 the counter gives 0, 2, 4, 6, 8; the next value, 10, is past the last of
    // the ten frames and is held at 9, as is every later one. Progress is the frame over the last
    // index, so frame 4 reports 4 / 9 and the held frame reports 1.
    const int frames[] = {0, 2, 4, 6, 8, 9, 9};
    for (int want : frames) {
        float progress = -1.0f;
        android::sp<EglImage> image = model->getSequenceMaterial(0, 0, 10, progress, 2.0f);
        ASSERT_NE(nullptr, image.get()) << "frame " << want;
        EXPECT_EQ(want + 1, image->getWidth());
        EXPECT_FLOAT_EQ(want / 9.0f, progress);
    }
    // A one-frame sequence never counts as finished; another node has its own counter.
    float progress = -1.0f;
    // With one frame the last index is 0, so frame over last index would be 0 / 0; progress has to
    // come back as a plain 0, on the repeated call too.
    ASSERT_NE(nullptr, model->getSequenceMaterial(1, 0, 1, progress, 1.0f).get());
    EXPECT_FLOAT_EQ(0.0f, progress);
    model->getSequenceMaterial(1, 0, 1, progress, 1.0f);
    EXPECT_FLOAT_EQ(0.0f, progress);
    // No texture: nothing, and no counter starts; an image given by a buffer view has no file.
    progress = -1.0f;
    EXPECT_EQ(nullptr, model->getSequenceMaterial(2, -1, 10, progress, 1.0f).get());
    // The caller's value is left untouched, so code that reads progress after a null image must
    // have set it beforehand.
    EXPECT_FLOAT_EQ(-1.0f, progress);
    EXPECT_EQ(nullptr, model->getMaterial(1).get());
    EXPECT_EQ(nullptr, model->getMaterial(-1).get());
    model->release();
}

TEST_F(AlphaSequence, SamplersChooseWrapAndMipmaps) {
    DiskPackage pkg;
    GltfBuilder b;
    const std::string members =
        gltftest::triangleScene(b) +
        ",\"images\":[{\"uri\":\"a.png\"},{\"uri\":\"b.png\"},{\"uri\":\"c%20d.png\"}],"
        "\"samplers\":[{\"minFilter\":9729,\"wrapS\":33648,\"wrapT\":33071},"
        "{\"minFilter\":9987,\"wrapS\":33071}],"
        "\"textures\":[{\"source\":0,\"sampler\":0},{\"source\":1,\"sampler\":1},{\"source\":2}]";
    pkg.writeModel(b.document(members));
    const gltest::Picture texel{2, 2, std::vector<gltest::Rgba>(4, gltest::kBlue)};
    for (const char* name : {"a.png", "b.png", "c d.png"}) {
        ASSERT_TRUE(gltest::writePng(texel, pkg.modelFile(name)));
    }
    android::sp<glTFModel> model = gltftest::modelOf(pkg);
    ASSERT_EQ(0, model->initialize());
    // One wrap value serves both axes. Texture 0 asks to mirror along S and clamp along T, yet
    // repeats on both; texture 1 names only wrapS and is clamped on both.
    struct Case {
        int texture;
        GLint minFilter;
        GLint wrap;
    };
    // Mirrored repeat becomes repeat and wrapT is not read; only a mipmap filter makes mipmaps; no
    // sampler repeats without mipmaps. The file name is the uri decoded.
    const Case cases[] = {
        {0, GL_LINEAR, GL_REPEAT}, {1, GL_LINEAR_MIPMAP_LINEAR, GL_CLAMP_TO_EDGE}, {2, GL_LINEAR, GL_REPEAT}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.texture);
        android::sp<EglImage> image = model->getMaterial(c.texture);
        ASSERT_NE(nullptr, image.get());
        // The queries read whichever texture is bound to the target, so the model's texture is
        // bound first. The results start at 0, which is none of the expected values, so a query
        // that wrote nothing would fail the checks.
        glBindTexture(GL_TEXTURE_2D, image->getTextureID());
        GLint minFilter = 0;
        GLint wrapS = 0;
        GLint wrapT = 0;
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrapS);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &wrapT);
        glBindTexture(GL_TEXTURE_2D, 0);
        EXPECT_EQ(c.minFilter, minFilter);
        EXPECT_EQ(c.wrap, wrapS);
        EXPECT_EQ(c.wrap, wrapT);
        // The first image is still held here, so an equal pointer means the same object and not a
        // new one placed at a freed address.
        EXPECT_EQ(image.get(), model->getMaterial(c.texture).get()) << "one texture per file";
    }
    model->release();
    // The picture is still on disk, so a null result also shows that a released model does not
    // load it again.
    EXPECT_EQ(nullptr, model->getMaterial(0).get()) << "the texture cache is gone after release";
}

}  // namespace
