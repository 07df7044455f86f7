/*
 * Checks the JXK geometry and colour helpers: rounding of single values and chosen dimensions,
 * placement of a rectangle in a container, and colours from eight-bit components. Results are
 * mostly compared exactly, so the inputs are picked to give values that floats can hold or that
 * are computed in the same way on both sides.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "toolkit/utilities/JXK.h"

namespace jxk_geometry_tests {
namespace {

TEST(JXKGeometry, RoundsHalvesAwayFromZeroAndNaNToZero) {
    struct Case {
        float value, expected;
    };
    // 2.5 is held exactly in binary, so these are true halves. Rounding them to the even neighbour
    // would give 2 and -2 instead of 3 and -3.
    for (const Case& c : {Case{2.5f, 3}, {-2.5f, -3}, {1.49f, 1}, {-1.51f, -2}, {0.f, 0}, {7.f, 7}}) {
        EXPECT_EQ(JXK::geometricRoundingOfValue(c.value), c.expected) << c.value;
    }
    EXPECT_EQ(JXK::geometricRoundingOfValue(std::numeric_limits<float>::quiet_NaN()), 0.f);
}

TEST(JXKGeometry, RoundsOnlyTheNamedDimensions) {
    // Y, width and height would round to 3, 4 and 4, and X to 1, so each component changes visibly
    // when its flag is set and stays put when it is not.
    const cg::Rect r(1.4f, 2.6f, 3.5f, 4.49f);
    struct Case {
        JXKGeometricDimension flags;
        cg::Rect expected;
    };
    const Case cases[] = {
        {0, r},
        {JXKGeometricDimensionX, cg::Rect(1, 2.6f, 3.5f, 4.49f)},
        {JXKGeometricDimensionY, cg::Rect(1.4f, 3, 3.5f, 4.49f)},
        {JXKGeometricDimensionWidth, cg::Rect(1.4f, 2.6f, 4, 4.49f)},
        {JXKGeometricDimensionHeight, cg::Rect(1.4f, 2.6f, 3.5f, 4)},
        {JXKGeometricDimensionX | JXKGeometricDimensionHeight, cg::Rect(1, 2.6f, 3.5f, 4)},
        {15, cg::Rect(1, 3, 4, 4)},
    };
    for (const Case& c : cases) EXPECT_EQ(JXK::rect(r, c.flags), c.expected) << "flags " << c.flags;
    // Both coordinates are halves, so rounding the wrong one would show at once.
    EXPECT_EQ(JXK::point(cg::Point{1.5f, 1.5f}, JXKGeometricDimensionY), (cg::Point{1.5f, 2}));
    EXPECT_EQ(JXK::size(cg::Size{1.5f, 1.5f}, JXKGeometricDimensionWidth), (cg::Size{2, 1.5f}));
}

TEST(JXKGeometry, PlacesARectangleInItsContainer) {
    const cg::Rect container(10, 20, 100, 60);
    // The size is 40 by 20. Its origin is unlike any expected placement, so a result that leaked
    // it would be noticed.
    const cg::Rect own(-5, -7, 40, 20);  // its origin matters only for an unknown transform
    struct Case {
        std::uint32_t transform;
        cg::Rect expected;
    };
    // The scales are 100/40 = 2.5 and 60/20 = 3. Fit takes the smaller: 100 by 50, with y = 20 +
    // (60 - 50) / 2 = 25. Fill takes the larger: 120 by 60, with x = 10 + (100 - 120) / 2 = 0. The
    // others keep the size; right is 10 + 100 - 40 = 70 and bottom is 20 + 60 - 20 = 60.
    const Case cases[] = {
        {JXKGeometricTransformFill, container},
        {JXKGeometricTransformAspectFit, cg::Rect(10, 25, 100, 50)},
        {JXKGeometricTransformAspectFill, cg::Rect(0, 20, 120, 60)},
        {JXKGeometricTransformCenter, cg::Rect(40, 40, 40, 20)},
        {JXKGeometricTransformTop, cg::Rect(40, 20, 40, 20)},
        {JXKGeometricTransformBottom, cg::Rect(40, 60, 40, 20)},
        {JXKGeometricTransformLeft, cg::Rect(10, 40, 40, 20)},
        {JXKGeometricTransformRight, cg::Rect(70, 40, 40, 20)},
        {JXKGeometricTransformTopLeft, cg::Rect(10, 20, 40, 20)},
        {JXKGeometricTransformTopRight, cg::Rect(70, 20, 40, 20)},
        {JXKGeometricTransformBottomLeft, cg::Rect(10, 60, 40, 20)},
        {JXKGeometricTransformBottomRight, cg::Rect(70, 60, 40, 20)},
        {0, own},
        {13, own},
    };
    // 0 and 13 name no transform, and for them the rectangle comes back untouched, origin
    // included.
    for (const Case& c : cases) {
        EXPECT_EQ(JXK::rect(own, static_cast<JXKGeometricTransform>(c.transform), container), c.expected)
            << "transform " << c.transform;
    }
}

// Each shape makes a different side the limiting one. The wide rectangle fits at scale 0.5 and
// fills at 1, overhanging by 50 on the left and right; the tall one fits at 1 and fills at 2,
// overhanging by 50 at the top and bottom.
TEST(JXKGeometry, AspectPlacementKeepsTheAspectBothWays) {
    const cg::Rect square(0, 0, 100, 100);
    const cg::Rect wide(0, 0, 200, 100);
    const cg::Rect tall(0, 0, 50, 100);
    EXPECT_EQ(JXK::rect(wide, JXKGeometricTransformAspectFit, square), cg::Rect(0, 25, 100, 50));
    EXPECT_EQ(JXK::rect(wide, JXKGeometricTransformAspectFill, square), cg::Rect(-50, 0, 200, 100));
    EXPECT_EQ(JXK::rect(tall, JXKGeometricTransformAspectFit, square), cg::Rect(25, 0, 50, 100));
    EXPECT_EQ(JXK::rect(tall, JXKGeometricTransformAspectFill, square), cg::Rect(0, -50, 100, 200));
}

TEST(JXKGeometry, AspectPlacementOfAnEmptySizeGivesNoNaN) {
    const cg::Rect container(0, 0, 100, 50);
    // A zero size would put a zero in the divisor of the scale. The expected result is a zero size
    // at the container's centre, (50, 25).
    for (auto transform : {JXKGeometricTransformAspectFit, JXKGeometricTransformAspectFill}) {
        const cg::Rect placed = JXK::rect(cg::Rect(0, 0, 0, 0), transform, container);
        EXPECT_EQ(placed, cg::Rect(50, 25, 0, 0));
        // With both sizes zero the plain ratio would be 0/0, which is NaN and would spread into
        // origin and size.
        const cg::Rect intoNothing = JXK::rect(cg::Rect(0, 0, 0, 0), transform, cg::Rect(5, 5, 0, 0));
        EXPECT_FALSE(std::isnan(intoNothing.x()) || std::isnan(intoNothing.width()));
    }
}

TEST(JXKColor, EightBitComponentsAreDividedBy255) {
    const cg::Color orange = JXK::colorWith8BitRGBAComponents(255, 128, 0, 1.0);
    EXPECT_EQ(orange.red, 1.0f);
    // 128 / 255 is about 0.50196, hence the tolerance; 255 and 0 give exactly 1 and 0. Alpha is
    // passed as a fraction already and is not divided.
    EXPECT_NEAR(orange.green, 0.502f, 0.001f);
    EXPECT_EQ(orange.blue, 0.0f);
    EXPECT_EQ(orange.alpha, 1.0f);
    EXPECT_EQ(JXK::colorWith8BitRGBAComponents(17, 0, 0, 0.5).red, 17.0f / 255.0f);
    EXPECT_EQ(JXK::colorWith8BitRGBAComponents(0, 0, 0, 0.5).alpha, 0.5f);
    EXPECT_EQ(JXK::colorWith8BitRGBAComponents(300, 0, 0, 2.0), cg::Color(1, 0, 0, 1));  // clamped
}

}  // namespace
}  // namespace jxk_geometry_tests
