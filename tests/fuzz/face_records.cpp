// The four per-frame records a face tracker sends: faces, expressions, gestures, device rotation. The
// first byte picks the record and the preview size; the rest is the record, copied to its exact length.
#include <cstdint>
#include <vector>

#include "sticker/face/FaceInfo.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    static const android::sp<FaceInfo> faces = new FaceInfo();
    static const StickerInfo::TransformList transforms = [] {
        // Warp areas around six face points, some of them at the edges of their ranges.
        StickerInfo::TransformList list;
        for (int i = 0; i < 7; ++i) list.push_back({i * 19, 0.5f + i * 0.25f, 1 + i * 3, i - 3, 0.1f * i, -0.1f * i});
        return list;
    }();
    const std::vector<uint8_t> record(data + 1, data + size);
    const auto n = static_cast<uint32_t>(record.size());
    faces->setCameraMode(data[0] & 1 ? 11 : 10);
    faces->setPreviewSize(data[0] & 2 ? 1080 : 0, data[0] & 4 ? 1920 : 1);
    switch ((data[0] >> 3) % 4) {
        case 0: {
            int count = 0;
            std::vector<float> blocks(FaceInfo::FACE_DATA_SIZE);
            faces->setFaceInfo(count, blocks.data(), transforms, record.data(), n);
            break;
        }
        case 1:
            faces->setExpressionInfo(record.data(), n);
            break;
        case 2:
            faces->setGestureInfo(record.data(), n);
            break;
        default:
            faces->setRotationVector(record.data(), n);
            break;
    }
    faces->getSnapshot();
    return 0;
}
