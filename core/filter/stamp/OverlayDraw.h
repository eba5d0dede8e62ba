// The placement and drawing that the stamp and watermark filters share: the camera picture drawn
// unchanged, then one RGBA image over it at a rectangle given in surface pixels, rotated about its
// centre and blended by its alpha.
#pragma once
#include <array>
#include <mutex>

#include <utils/StrongPointer.h>

class EglImage;
class EglProgram;
class EglProgramManager;

/// Where the overlay goes, as read from a "parameter" option string. Plain value; any thread.
struct OverlayPlacement {
    float rotation = 0.0f;  // degrees, "rotate" modulo 360 with its sign kept
    float centreX = 0.0f;   // centre of the rectangle in normalised device coordinates
    float centreY = 0.0f;
    int surfaceWidth = 0;  // surface pixels
    int surfaceHeight = 0;
    int width = 0;  // right - left, surface pixels
    int height = 0;

    /// Reads "left", "top", "right", "bottom", "rotate", "surfaceWidth" and "surfaceHeight". False, with
    /// *out unchanged, when one of the first five is missing or value is null.
    static bool parse(const char* value, OverlayPlacement* out);
    /// True when the placement can be drawn: a positive surface size and a non-empty rectangle.
    bool drawable() const;
};

/// The placement as options write it on callers' threads and the draw reads it on the render thread.
/// Thread: any.
class OverlayPlacementSlot {
  public:
    /// "parameter": 1 and the new placement when value carries all five keys, else 0 and no change.
    int setFromOption(const char* value);
    OverlayPlacement get() const;

  private:
    mutable std::mutex mLock;
    OverlayPlacement mPlacement;
};

/// The copy program and the overlay program, and the draw of one frame with them.
/// Thread: the render thread (the hand-over in releaseGL may run wherever the manager lets it).
class OverlayDraw {
  public:
    /// samplerName is the overlay image's sampler uniform; the text must outlive the object.
    explicit OverlayDraw(const char* samplerName);
    ~OverlayDraw();
    OverlayDraw(const OverlayDraw&) = delete;
    OverlayDraw& operator=(const OverlayDraw&) = delete;

    /// Turns the manager's primary program off, releases programs of an earlier load and builds both.
    /// 0; -5 a program cannot be made; -1 a shader does not compile; the link result otherwise. Also
    /// records camera 0's width / height (1 when its height is not positive).
    int load(EglProgramManager& manager);
    bool ready() const { return mCopy != nullptr && mOverlay != nullptr; }
    /// The camera picture with the copy program.
    void drawCamera(EglProgramManager& manager);
    /// image over the picture at placement; nothing when the placement is not drawable or camera 0's
    /// geometry type is unknown.
    void drawOverlay(EglProgramManager& manager, EglImage& image, const OverlayPlacement& placement);
    /// Hands both programs to the manager and drops them.
    void handTo(EglProgramManager& manager);
    /// Releases both programs directly (GL thread) and drops them.
    void releaseNow();

    /// The model-view-projection matrix and the texture coordinates (2 floats per vertex) of a draw.
    struct Geometry {
        std::array<float, 16> mvp;
        std::array<float, 8> texcoords;
    };
    /// False when camera 0's geometry type is unknown. ratio is camera width / height.
    static bool geometryFor(EglProgramManager& manager, const OverlayPlacement& placement, float ratio, Geometry* out);

  private:
    const char* mSamplerName;
    android::sp<EglProgram> mCopy;
    android::sp<EglProgram> mOverlay;
    float mCameraRatio = 1.0f;
};
