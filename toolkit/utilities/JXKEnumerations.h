#pragma once
// The numbered options of the toolkit's utility class JXK: string, array and data transforms,
// the string walk options, the geometric dimensions to round and the placements of a rectangle.
// All are unsigned integers; a value outside a list means "no transform" (or "no placement"),
// so any number may be cast to these types.
#include <cstdint>

enum JXKStringTransform : std::uint32_t {
    JXKStringTransformReverse = 1,
    JXKStringTransformURLEscape = 2,
    JXKStringTransformURLUnescape = 3,
    JXKStringTransformCapitalizeFirstLetter = 4,
    JXKStringTransformSHA1Hex = 5,
    JXKStringTransformFoldForSearch = 6,
};

enum JXKArrayTransform : std::uint32_t {
    JXKArrayTransformReverse = 1,
};

enum JXKDataTransform : std::uint32_t {
    JXKDataTransformSHA1 = 1,
};

// A bit mask; the operations that take it accept any combination as a plain unsigned number.
using JXKStringEnumerationOptions = std::uint32_t;
inline constexpr JXKStringEnumerationOptions JXKStringEnumerationReverse = 1;

// Bit flags of the parts of a point, size or rectangle to round (15 rounds all four).
using JXKGeometricDimension = std::uint32_t;
inline constexpr JXKGeometricDimension JXKGeometricDimensionX = 1;
inline constexpr JXKGeometricDimension JXKGeometricDimensionY = 2;
inline constexpr JXKGeometricDimension JXKGeometricDimensionWidth = 4;
inline constexpr JXKGeometricDimension JXKGeometricDimensionHeight = 8;

// How a rectangle of a given size is placed in a container rectangle (screen coordinates, y down).
enum JXKGeometricTransform : std::uint32_t {
    JXKGeometricTransformFill = 1,
    JXKGeometricTransformAspectFit = 2,
    JXKGeometricTransformAspectFill = 3,
    JXKGeometricTransformCenter = 4,
    JXKGeometricTransformTop = 5,
    JXKGeometricTransformBottom = 6,
    JXKGeometricTransformLeft = 7,
    JXKGeometricTransformRight = 8,
    JXKGeometricTransformTopLeft = 9,
    JXKGeometricTransformTopRight = 10,
    JXKGeometricTransformBottomLeft = 11,
    JXKGeometricTransformBottomRight = 12,
};
