/*
 * Pairs an id with a snippet in each constructor and hands both to PlainEffect, whose getters
 * return them unchanged. PlainEffect keeps the bare pointer, so a snippet must outlive the effects
 * made from it. Loading and per-frame work are inherited from ClassicalEffects.
 */
#include "filter/classical/PlainEffects.h"

#include "filter/classical/ClassicalIds.h"
#include "filter/classical/bw.glsl.h"
#include "filter/classical/comic.glsl.h"
#include "filter/classical/faded_color.glsl.h"
#include "filter/classical/gothic_noir.glsl.h"
#include "filter/classical/grayscale.glsl.h"
#include "filter/classical/horizontal_flip.glsl.h"
#include "filter/classical/instagram_nashville.glsl.h"
#include "filter/classical/negative.glsl.h"
#include "filter/classical/posterize.glsl.h"
#include "filter/classical/rainbow.glsl.h"
#include "filter/classical/sepia.glsl.h"
#include "filter/classical/thermal_vision.glsl.h"
#include "filter/classical/vertical_flip.glsl.h"
#include "filter/classical/vignette.glsl.h"

// Nothing checks that id and snippet belong together: a mixed-up pair still compiles and draws
// another effect's picture under this id. A further effect of this kind needs an id, a snippet
// header, a class and a line here.
Sepia::Sepia() : PlainEffect(kFilterSepia, kSepiaGlsl) {}
Grayscale::Grayscale() : PlainEffect(kFilterGrayscale, kGrayscaleGlsl) {}
Negative::Negative() : PlainEffect(kFilterNegative, kNegativeGlsl) {}
VerticalFlip::VerticalFlip() : PlainEffect(kFilterVerticalFlip, kVerticalFlipGlsl) {}
HorizontalFlip::HorizontalFlip() : PlainEffect(kFilterHorizontalFlip, kHorizontalFlipGlsl) {}
FadedColor::FadedColor() : PlainEffect(kFilterFadedColor, kFadedColorGlsl) {}
Comic::Comic() : PlainEffect(kFilterComic, kComicGlsl) {}
GothicNoir::GothicNoir() : PlainEffect(kFilterGothicNoir, kGothicNoirGlsl) {}
Rainbow::Rainbow() : PlainEffect(kFilterRainbow, kRainbowGlsl) {}
InstagramNashville::InstagramNashville() : PlainEffect(kFilterInstagramNashville, kInstagramNashvilleGlsl) {}
Vignette::Vignette() : PlainEffect(kFilterVignette, kVignetteGlsl) {}
BW::BW() : PlainEffect(kFilterBW, kBwGlsl) {}
Posterize::Posterize() : PlainEffect(kFilterPosterize, kPosterizeGlsl) {}
ThermalVision::ThermalVision() : PlainEffect(kFilterThermalVision, kThermalVisionGlsl) {}
