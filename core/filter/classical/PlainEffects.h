// The single-shader effects that are nothing but a snippet: no uniforms, no textures, no options.
// Thread: as ClassicalEffects.
#pragma once
#include "filter/classical/ClassicalEffects.h"

/// An effect given entirely by its id and its snippet.
class PlainEffect : public ClassicalEffects {
  public:
    int getFilterType() const override { return mId; }
    const char* getFragmentShader() const override { return mSnippet; }

  protected:
    PlainEffect(int id, const char* snippet) : mId(id), mSnippet(snippet) {}

  private:
    const int mId;
    const char* const mSnippet;
};

/// 401: sepia tone; alpha kept.
class Sepia final : public PlainEffect {
  public:
    Sepia();
};

/// 402: luma on every channel; alpha kept.
class Grayscale final : public PlainEffect {
  public:
    Grayscale();
};

/// 403: 1 - rgb; alpha kept.
class Negative final : public PlainEffect {
  public:
    Negative();
};

/// 404: the camera upside down.
class VerticalFlip final : public PlainEffect {
  public:
    VerticalFlip();
};

/// 405: the camera mirrored left to right.
class HorizontalFlip final : public PlainEffect {
  public:
    HorizontalFlip();
};

/// 408: faded colours, opaque.
class FadedColor final : public PlainEffect {
  public:
    FadedColor();
};

/// 410: cartoon: posterised luma, softened chroma, black on edges; alpha kept.
class Comic final : public PlainEffect {
  public:
    Comic();
};

/// 412: dark posterised grey with a vignette, black on edges; alpha kept.
class GothicNoir final : public PlainEffect {
  public:
    GothicNoir();
};

/// 415: three coloured glows from the corners; alpha kept.
class Rainbow final : public PlainEffect {
  public:
    Rainbow();
};

/// 416: 70 % camera, 30 % a fixed blue, alpha included.
class InstagramNashville final : public PlainEffect {
  public:
    InstagramNashville();
};

/// 422: darkens from 0.3 to 0.7 texture units off the centre; alpha kept.
class Vignette final : public PlainEffect {
  public:
    Vignette();
};

/// 440: white where the channel mean lies in [0.3, 0.8], black elsewhere; opaque.
class BW final : public PlainEffect {
  public:
    BW();
};

/// 442: four levels per channel, floor(4 c) / 3; opaque.
class Posterize final : public PlainEffect {
  public:
    Posterize();
};

/// 443: the channel mean through a blue, yellow, red palette; opaque.
class ThermalVision final : public PlainEffect {
  public:
    ThermalVision();
};
