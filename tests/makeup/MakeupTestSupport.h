// What the makeup tests share: a package folder on disk holding the layer pictures of one makeup
// component, one colour per layer, and the probe points of the canonical face's features.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

#include <glm/vec2.hpp>

#include "StickerGlSupport.h"
#include "sticker/face/FaceInfo.h"

namespace makeup {

using gltest::Picture;
using gltest::Rgba;

/// One opaque colour per layer picture.
constexpr Rgba kFaceColour{200, 120, 80, 255};
constexpr Rgba kFaceHairColour{90, 60, 30, 255};
constexpr Rgba kShadingColour{60, 40, 40, 255};
constexpr Rgba kEyeshadowColour{0, 0, 255, 255};
constexpr Rgba kEyelashColour{255, 255, 0, 255};
constexpr Rgba kEyebrowColour{0, 255, 0, 255};
constexpr Rgba kLipUpColour{255, 0, 0, 255};
constexpr Rgba kLipDownColour{255, 0, 255, 255};

/// The layer files below "<name>/face_arbeauty_<index>/", with the level in %d.
struct LayerFile {
    const char* file;
    Rgba colour;
};
constexpr LayerFile kLayerFiles[] = {
    {"face/face_%d.png", kFaceColour},
    {"facehair/facehair_%d.png", kFaceHairColour},
    {"faceshading/faceshading_%d.png", kShadingColour},
    {"eyeshadow/eyeshadow_%d.png", kEyeshadowColour},
    {"eyelashes/eyelash_%d.png", kEyelashColour},
    {"eyebrow/eyebrow_%d.png", kEyebrowColour},
    {"lip/lip_up_%d.png", kLipUpColour},
    {"lip/lip_down_%d.png", kLipDownColour},
};

/// A package registered without an asset manager, with text files and layer pictures.
class MakeupPackage : public stickergl::FramePackage {
  public:
    std::string path(const std::string& relative) const {
        return (std::filesystem::path(name()) / "assets" / relative).string();
    }
    void writeText(const std::string& relative, const std::string& text) const {
        std::filesystem::create_directories(std::filesystem::path(path(relative)).parent_path());
        std::ofstream(path(relative), std::ios::binary) << text;
    }
    void writePicture(const std::string& relative, const Picture& picture) const {
        std::filesystem::create_directories(std::filesystem::path(path(relative)).parent_path());
        ASSERT_TRUE(gltest::writePng(picture, path(relative)));
    }
    /// Every layer's picture of style level below "<folder>/face_arbeauty_<index>/", solid colours.
    void writeLayers(const std::string& folder, int index, int level) const {
        for (const LayerFile& f : kLayerFiles) writeLayer(folder, index, f.file, level, f.colour);
    }
    void writeLayer(const std::string& folder, int index, const char* file, int level, Rgba colour) const {
        char name[128];
        std::snprintf(name, sizeof(name), file, level);
        writePicture(folder + "/face_arbeauty_" + std::to_string(index) + "/" + name, stickergl::solid(8, 8, colour));
    }
    void removeLayer(const std::string& folder, int index, const char* file, int level) const {
        char name[128];
        std::snprintf(name, sizeof(name), file, level);
        std::filesystem::remove(path(folder + "/face_arbeauty_" + std::to_string(index) + "/" + name));
    }
};

inline glm::vec2 facePoint(const FaceInfo::Face& face, int i) {
    return {face.points[i][0], face.points[i][1]};
}
inline glm::vec2 meshPoint(const FaceInfo::Face& face, int i) {
    return {face.meshPoints[i][0], face.meshPoints[i][1]};
}

/// Points inside each feature of a decoded face, in preview pixels.
struct Probes {
    glm::vec2 upperLip, lowerLip, leftBrow, rightBrow, leftLid, rightLid, leftCheek, noseTip, betweenBrows;
};
inline Probes probesOf(const FaceInfo::Face& face) {
    Probes p;
    p.upperLip = (facePoint(face, 78) + facePoint(face, 89)) * 0.5f;
    p.lowerLip = (facePoint(face, 84) + facePoint(face, 93)) * 0.5f;
    p.leftBrow = (facePoint(face, 21) + facePoint(face, 27)) * 0.5f;
    p.rightBrow = (facePoint(face, 32) + facePoint(face, 36)) * 0.5f;
    p.leftLid = (facePoint(face, 42) + meshPoint(face, 24)) * 0.5f;  // between the lid and the point above it
    p.rightLid = (facePoint(face, 54) + meshPoint(face, 4)) * 0.5f;
    p.leftCheek = (facePoint(face, 3) + facePoint(face, 66)) * 0.5f;
    p.noseTip = facePoint(face, 98);
    p.betweenBrows = facePoint(face, 97);
    return p;
}

}  // namespace makeup
