// The factory makes each colour adjustment by its id, and each reports that id.
#include <memory>
#include <typeinfo>

#include <gtest/gtest.h>

#include "filter/VexFilter.h"
#include "filter/colour/ColourAdjustments.h"

namespace {

// Walks a table of ids 425 to 436, asks VexFilter::create for each one, and compares the object's
// class with the paired type. The id must also come back through getFilterType and getValue(257,
// 7).
struct FactoryCase {
    int id;
    const std::type_info& type;
};

const FactoryCase kCases[] = {
    {425, typeid(CustomColor)}, {426, typeid(Breezy)},   {427, typeid(Vivid)},       {428, typeid(Nostalgic)},
    {429, typeid(Soft)},        {430, typeid(Serene)},   {431, typeid(Brightness)},  {432, typeid(Temperature)},
    {433, typeid(Contrast)},    {434, typeid(Saturate)}, {435, typeid(TintControl)}, {436, typeid(HighlightShadow)},
};

TEST(ColourFactory, EachIdMakesItsClassWhichReportsTheId) {
    for (const FactoryCase& c : kCases) {
        std::unique_ptr<VexFilter> filter(VexFilter::create(c.id, nullptr));
        ASSERT_NE(nullptr, filter) << c.id;
        // typeid gives the dynamic class only for an expression of polymorphic type, hence the
        // reference to the object itself.
        const VexFilter& made = *filter;
        EXPECT_EQ(c.type, typeid(made)) << c.id;
        EXPECT_EQ(c.id, filter->getFilterType());
        EXPECT_EQ(c.id, filter->getValue(257, 7));
    }
    // 424 and 437 sit just outside the table's range.
    EXPECT_EQ(nullptr, makeColourAdjustment(424));
    EXPECT_EQ(nullptr, makeColourAdjustment(437));
}

}  // namespace
