// A caller thread feeds records while a render thread reads the faces and the settings: every list the
// reader sees is one complete record (all faces of one placement), never a mix. Run under TSan too.
#include <atomic>
#include <thread>

#include "FaceFixture.h"

using canonicalface::FaceEntry;
using canonicalface::FaceRecordBuilder;

namespace {

class FaceDataThreads : public FaceFixture {};

TEST_F(FaceDataThreads, ReaderSeesWholeRecordsOnly) {
    prepare(1280, 720);
    // Record k holds k % 3 + 1 faces, all at x = 300 + k % 5 * 100.
    std::vector<std::vector<uint8_t>> records;
    for (int k = 0; k < 15; ++k) {
        FaceRecordBuilder b;
        b.version(k % 2 ? 4 : 3);
        for (int i = 0; i <= k % 3; ++i) {
            FaceEntry f;
            f.id = i;
            f.placement = placement(1280, 720, 300.0f + (k % 5) * 100.0f, 360, 200, 0);
            b.addFace(f);
        }
        records.push_back(b.build());
    }
    std::atomic<int> fed{0};
    std::atomic<bool> done{false};
    std::thread caller([&] {
        StickerInfo::TransformList transforms(2);
        float data[FaceInfo::FACE_DATA_SIZE];
        int count = 0;
        for (int round = 0; round < 400; ++round) {
            const auto& r = records[round % records.size()];
            faces->setFaceInfo(count, data, transforms, r.data(), static_cast<uint32_t>(r.size()));
            const auto g = canonicalface::gestureRecord(round % 6, 1, 2, 3, 4);
            faces->setGestureInfo(g.data(), static_cast<uint32_t>(g.size()));
            fed.fetch_add(1);
        }
        done = true;
    });
    // The render thread also applies package settings while records arrive.
    StickerInfo::SequenceList sequences(1);
    sequences[0].scene.resize(1);
    sequences[0].scene[0].type = StickerInfo::SCENE_WINK;
    StickerInfo::OverlayFrameList frames(1);
    frames[0].scene = sequences[0].scene;
    int checked = 0;
    while (!done || checked == 0) {
        faces->setSequenceInfo(sequences);
        faces->setOverlayFrameInfo(frames);
        faces->setStickerType(checked % 2 ? StickerInfo::STICKER_3D : StickerInfo::STICKER_PLAIN);
        const auto snapshot = faces->getSnapshot();
        FaceInfo::FaceList copy;
        faces->getFaceList(copy);
        StickerInfo::SceneType scene;
        FaceInfo::FaceRect hand;
        faces->getGesture(0, scene, hand);
        (void)faces->getPreviewSize();
        (void)faces->getRotationVector();
        float projection[16];
        faces->getProjectionMatrix(projection);
        const FaceInfo::FaceList* lists[] = {&snapshot->faces, &copy};
        for (const FaceInfo::FaceList* list : lists) {
            if (list->empty()) continue;
            const float x = list->front().anchors[1][0];
            for (const auto& face : *list) ASSERT_FLOAT_EQ(face.anchors[1][0], x);
            ++checked;
        }
        if (done && checked > 0) break;  // a writer that finished first still leaves its last record
    }
    caller.join();
    EXPECT_EQ(fed.load(), 400);
    EXPECT_GT(checked, 0);
}

}  // namespace
