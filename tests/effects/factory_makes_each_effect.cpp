// The factory makes each single-shader effect by its id, and each reports that id.
#include <memory>
#include <typeinfo>

#include <gtest/gtest.h>

#include "filter/VexFilter.h"
#include "filter/classical/NoEffect.h"
#include "filter/classical/PlainEffects.h"
#include "filter/classical/TextureEffects.h"
#include "filter/classical/UniformEffects.h"

namespace {

struct FactoryCase {
    int id;
    const std::type_info& type;
};

const FactoryCase kCases[] = {
    {400, typeid(NoEffect)},
    {401, typeid(Sepia)},
    {402, typeid(Grayscale)},
    {403, typeid(Negative)},
    {404, typeid(VerticalFlip)},
    {405, typeid(HorizontalFlip)},
    {406, typeid(Vintage)},
    {408, typeid(FadedColor)},
    {410, typeid(Comic)},
    {411, typeid(PastelSketch)},
    {412, typeid(GothicNoir)},
    {414, typeid(SandStone)},
    {415, typeid(Rainbow)},
    {416, typeid(InstagramNashville)},
    {417, typeid(FisheyeSingle)},
    {422, typeid(Vignette)},
    {440, typeid(BW)},
    {441, typeid(Embossed)},
    {442, typeid(Posterize)},
    {443, typeid(ThermalVision)},
    {444, typeid(Ripple)},
    {445, typeid(Mosaic)},
};

TEST(SingleShaderFactory, EachIdMakesItsClassWhichReportsTheId) {
    for (const FactoryCase& c : kCases) {
        std::unique_ptr<VexFilter> filter(VexFilter::create(c.id, nullptr));
        ASSERT_NE(nullptr, filter) << c.id;
        const VexFilter& made = *filter;
        EXPECT_EQ(c.type, typeid(made)) << c.id;
        EXPECT_EQ(c.id, filter->getFilterType());
        EXPECT_EQ(c.id, filter->getValue(257, 7));
        EXPECT_EQ(0, filter->setOption("parameter", "level=3")) << "these effects take no options";
    }
}

TEST(SingleShaderFactory, GapsBetweenTheEffectIdsMakeNothing) {
    for (int id : {407, 409, 413, 418, 419, 420, 421, 423, 424, 437, 438, 439}) {
        std::unique_ptr<VexFilter> filter(VexFilter::create(id, nullptr));
        EXPECT_EQ(nullptr, filter) << id;
    }
}

}  // namespace
