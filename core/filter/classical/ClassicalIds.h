// Filter type ids of the single-shader effects beside NoEffect (400, in filter/FilterIds.h).
#pragma once

// Gives each effect the integer that its getFilterType returns. The numbering has gaps (407, 409
// and 413 are not listed), so an id cannot serve as an array index or be worked out from its
// neighbour.
enum ClassicalEffectId : int {
    kFilterSepia = 401,
    kFilterGrayscale = 402,
    kFilterNegative = 403,
    kFilterVerticalFlip = 404,
    kFilterHorizontalFlip = 405,
    kFilterVintage = 406,
    kFilterFadedColor = 408,
    kFilterComic = 410,
    kFilterPastelSketch = 411,
    kFilterGothicNoir = 412,
    kFilterSandStone = 414,
    kFilterRainbow = 415,
    kFilterInstagramNashville = 416,
    kFilterFisheyeSingle = 417,
    kFilterVignette = 422,
    kFilterBW = 440,
    kFilterEmbossed = 441,
    kFilterPosterize = 442,
    kFilterThermalVision = 443,
    kFilterRipple = 444,
    kFilterMosaic = 445,
};
