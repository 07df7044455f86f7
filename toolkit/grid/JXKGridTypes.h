#pragma once
// The grid's value types: its direction, scroll positions and scroll kinds, and the (row, column)
// coordinate of a cell with the helpers that turn coordinates into indexes and back. The row
// counts along the scrolling direction, the column across it.
#include <cstdint>
#include <vector>

enum JXKGridDirection : std::int32_t {
    JXKGridDirectionHorizontal = 0,
    JXKGridDirectionVertical = 1,
};

enum JXKGridScrollPosition : std::int32_t {
    JXKGridScrollPositionNone = 0,
    JXKGridScrollPositionHead = 1,
    JXKGridScrollPositionMiddle = 2,
    JXKGridScrollPositionTail = 3,
};

enum JXKGridScrollKind : std::int32_t {
    JXKGridScrollKindAnimation = 0,
    JXKGridScrollKindDragging = 1,
    JXKGridScrollKindDeceleration = 2,
    JXKGridScrollKindScrollToTop = 3,
};

struct JXKGridCoordinate {
    std::int32_t row = 0;
    std::int32_t column = 0;
    constexpr bool operator==(const JXKGridCoordinate&) const = default;
};

inline constexpr JXKGridCoordinate JXKGridCoordinateMake(std::int32_t row, std::int32_t column) { return {row, column}; }

// (index div n, index mod n); a negative index counts as 0, and so does n ≤ 0 (no row to count in).
JXKGridCoordinate JXKGridCoordinateOfIndex(long index, long cellsPerRow);
// row × n + column; a negative row or column counts as 0.
long JXKGridIndexOfCoordinate(JXKGridCoordinate coordinate, long cellsPerRow);
// (last.column − first.column + 1) × (last.row − first.row + 1); 0 for an empty block.
long JXKGridCellCountBetweenCoordinates(JXKGridCoordinate first, JXKGridCoordinate last);
// Every coordinate of the block, rows outermost, stopping after `limit` entries (none for ≤ 0).
std::vector<JXKGridCoordinate> JXKGridFillCoordinates(JXKGridCoordinate first, JXKGridCoordinate last, long limit);
