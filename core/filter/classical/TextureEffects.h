// The single-shader effects that sample one 2D texture of their own beside the camera: Vintage (a
// colour table it builds), PastelSketch and SandStone (images read from fixed device files).
// Thread: construction, releaseGL and destruction on callers' threads; initResource and onDrawFrame on
// the render thread.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <vector>

#include <utils/StrongPointer.h>

#include "egl/EglImage.h"
#include "filter/classical/ClassicalEffects.h"
#include "filter/classical/ClassicalIds.h"
#include "filter/classical/EffectUniforms.h"

class EglProgram;

/// What the texture effects share: the texture, its unit and sampler, their uniforms, and the hand-over.
class TextureEffect : public ClassicalEffects {
  public:
    /// The effect's texture unit: the second camera's, free in the one-camera mode these effects need.
    static constexpr int kTextureUnit = 1;

    /// Releases a texture still held directly (the owner deletes on a thread with the context current,
    /// or after releaseGL took the texture).
    ~TextureEffect() override;
    /// Binds the texture on unit 1 (unit 0 is the active unit again afterwards), points the sampler at
    /// unit 1 and sets the effect's own per-frame uniforms. 0.
    int onDrawFrame(EglProgramManager& manager) override;
    /// Hands the texture to the manager's deferred release and forgets it. 0.
    int releaseGL(EglProgramManager& manager) override;

  protected:
    /// The sampler is registered first, then the effect's own uniforms.
    explicit TextureEffect(const char* samplerName, std::initializer_list<classical::UniformSpec> own = {});

    /// Replaces the texture by a new RGBA one of width x height pixels, clamped to edge and linearly
    /// filtered, ready for an upload. 0; -1 when the image cannot be made; -5 when it fails to initialise
    /// (no texture is held then).
    int makeTexture(int width, int height);
    /// Registers the sampler and the effect's own uniforms in the primary program (nothing without one). 0.
    int registerUniforms(EglProgramManager& manager) const;
    /// Per-frame uniforms besides the sampler.
    virtual void setDrawUniforms(EglProgram& program) {}

    android::sp<EglImage> mTexture;
    const char* const mSamplerName;

  private:
    std::vector<classical::UniformSpec> mUniforms;
};

/// 406: each channel through its own curve of a 256 x 1 table "colorTable", darkened towards the corners.
class Vintage final : public TextureEffect {
  public:
    static constexpr int kTableLevels = 256;

    Vintage() : TextureEffect("colorTable") {}
    int getFilterType() const override { return kFilterVintage; }
    const char* getFragmentShader() const override;
    /// Builds the table texture and registers "colorTable". 0, or -1 / -5 when the texture cannot be made
    /// (nothing registered then).
    int initResource(EglProgramManager& manager) override;

    /// The table: kTableLevels RGBA entries, entry i the output for input level i, alpha 255.
    static const uint8_t* colorTable();
};

/// A texture read from a fixed device file (through DevicePath), with a stand-in texel for a missing or
/// unreadable file.
struct TextureFile {
    const char* devicePath;
    const char* samplerName;
    const char* loadedMessage;
    const char* missingMessage;
    /// The 1x1 stand-in, chosen so that the effect's formula ignores it.
    uint8_t standIn[4];
};

/// The shared loading of PastelSketch and SandStone.
class FileTextureEffect : public TextureEffect {
  public:
    /// Loads the file into the texture, or makes the 1x1 stand-in when the file is missing or the texture
    /// cannot be made from it; then registers the sampler and the effect's uniforms. 0, or -1 / -5 when not
    /// even the stand-in can be made (nothing registered then).
    int initResource(EglProgramManager& manager) override;
    /// True while the texture is the stand-in.
    bool usesStandIn() const { return mStandIn; }

  protected:
    explicit FileTextureEffect(const TextureFile& file, std::initializer_list<classical::UniformSpec> own = {})
        : TextureEffect(file.samplerName, own), mFile(file) {}

  private:
    int loadFromFile();

    const TextureFile& mFile;
    bool mStandIn = false;
};

/// 411: posterised luma blended with pastel tiles of the atlas "pastelTexture", weighted by "wt_color";
/// black on edges. Without the atlas file every weight is 1.0, so the blend keeps the posterised camera
/// colour whatever the stand-in holds.
class PastelSketch final : public FileTextureEffect {
  public:
    static constexpr int kLevels = 5;
    /// The camera part of the blend per luma level, with the atlas file.
    static constexpr float kWeights[kLevels] = {0.6f, 0.6f, 0.5f, 0.4f, 1.0f};
    /// The same without it.
    static constexpr float kStandInWeights[kLevels] = {1.0f, 1.0f, 1.0f, 1.0f, 1.0f};

    PastelSketch();
    int getFilterType() const override { return kFilterPastelSketch; }
    const char* getFragmentShader() const override;

  private:
    void setDrawUniforms(EglProgram& program) override;
};

/// 414: strengthened chroma with the stone grain of "sandstoneTexture" added in dark areas. Without the
/// texture file the grain is 0, so the added term vanishes.
class SandStone final : public FileTextureEffect {
  public:
    SandStone();
    int getFilterType() const override { return kFilterSandStone; }
    const char* getFragmentShader() const override;
};
