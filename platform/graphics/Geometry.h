/*
 * Small value types for layout arithmetic, usable in constant expressions. A rectangle keeps its
 * origin and size as given, even when a side is negative. The edge accessors sort the two ends,
 * and containment, overlap and intersection are built on them, while the centre, inset and offset
 * work on the stored fields directly.
 */
#pragma once
// cg:: geometry: points, sizes, rectangles and edge insets in screen coordinates (y grows
// downwards), with 32-bit float components as on the device.
#include <algorithm>
#include <cmath>

namespace cg {

using Float = float;

struct Point {
    Float x = 0, y = 0;
    constexpr bool operator==(const Point&) const = default;
};

struct Size {
    Float width = 0, height = 0;
    constexpr bool operator==(const Size&) const = default;
};

struct Rect {
    Point origin;
    Size size;

    constexpr Rect() = default;
    constexpr Rect(Point o, Size s) : origin(o), size(s) {}
    constexpr Rect(Float x, Float y, Float w, Float h) : origin{x, y}, size{w, h} {}

    constexpr Float x() const { return origin.x; }
    constexpr Float y() const { return origin.y; }
    constexpr Float width() const { return size.width; }
    constexpr Float height() const { return size.height; }
    constexpr Float minX() const { return std::min(origin.x, origin.x + size.width); }
    constexpr Float maxX() const { return std::max(origin.x, origin.x + size.width); }
    constexpr Float minY() const { return std::min(origin.y, origin.y + size.height); }
    constexpr Float maxY() const { return std::max(origin.y, origin.y + size.height); }
    constexpr Float midX() const { return origin.x + size.width * 0.5f; }
    constexpr Float midY() const { return origin.y + size.height * 0.5f; }
    // Only a side of exactly zero counts; a negative side does not make a rectangle empty.
    constexpr bool isEmpty() const { return size.width == 0 || size.height == 0; }
    // The far edges are excluded, so of two rectangles side by side only one holds a point on
    // their common edge. A 10 x 10 rectangle at the origin contains (0, 0) but not (10, 10).
    constexpr bool contains(Point p) const { return p.x >= minX() && p.x < maxX() && p.y >= minY() && p.y < maxY(); }
    constexpr bool intersects(const Rect& r) const {
        // Strict comparisons mean that rectangles which merely touch do not intersect.
        return !isEmpty() && !r.isEmpty() && minX() < r.maxX() && r.minX() < maxX() && minY() < r.maxY() && r.minY() < maxY();
    }
    // The part the two share; empty (at the nearer corner) when they do not meet.
    constexpr Rect intersection(const Rect& r) const {
        const Float x0 = std::max(minX(), r.minX()), y0 = std::max(minY(), r.minY());
        const Float x1 = std::min(maxX(), r.maxX()), y1 = std::min(maxY(), r.maxY());
        if (x1 <= x0 || y1 <= y0) return Rect(x0, y0, 0, 0);
        return Rect(x0, y0, x1 - x0, y1 - y0);
    }
    constexpr Rect insetBy(Float dx, Float dy) const {
        // Moves all four edges, hence twice the amount off each side: width 10 with dx 2 gives 6.
        // Nothing is clamped, so dx 6 gives -2, and a negative dx widens.
        return Rect(origin.x + dx, origin.y + dy, size.width - 2 * dx, size.height - 2 * dy);
    }
    constexpr Rect offsetBy(Float dx, Float dy) const { return Rect(origin.x + dx, origin.y + dy, size.width, size.height); }
    constexpr bool operator==(const Rect&) const = default;
};

struct EdgeInsets {
    Float top = 0, left = 0, bottom = 0, right = 0;
    constexpr bool operator==(const EdgeInsets&) const = default;
};

constexpr Rect insetRect(const Rect& r, const EdgeInsets& i) {
    // Right and bottom change the size alone. A 100 x 50 rectangle at the origin with 10 at top
    // and bottom and 5 at left and right becomes 90 x 30 at (5, 10).
    return Rect(r.origin.x + i.left, r.origin.y + i.top, r.size.width - i.left - i.right, r.size.height - i.top - i.bottom);
}

inline constexpr Rect kRectZero{};
inline constexpr Size kSizeZero{};
inline constexpr Point kPointZero{};

}  // namespace cg
