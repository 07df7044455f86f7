/*
 * Converts between a cell's running index and its row and column, and lists the coordinates of a
 * rectangular block with both corners included.
 */
#include "toolkit/grid/JXKGridTypes.h"

#include <algorithm>

JXKGridCoordinate JXKGridCoordinateOfIndex(long index, long cellsPerRow) {
    index = std::max(0L, index);
    if (cellsPerRow <= 0) return {0, 0};
    // With 3 cells per row, index 7 gives row 2, column 1.
    return {static_cast<std::int32_t>(index / cellsPerRow), static_cast<std::int32_t>(index % cellsPerRow)};
}

long JXKGridIndexOfCoordinate(JXKGridCoordinate coordinate, long cellsPerRow) {
    long row = std::max<std::int32_t>(0, coordinate.row);
    long column = std::max<std::int32_t>(0, coordinate.column);
    // The column is not checked against the row length: with 3 per row, {0, 3} and {1, 0} both
    // give 3.
    return row * cellsPerRow + column;
}

long JXKGridCellCountBetweenCoordinates(JXKGridCoordinate first, JXKGridCoordinate last) {
    long columns = static_cast<long>(last.column) - first.column + 1;
    long rows = static_cast<long>(last.row) - first.row + 1;
    if (columns <= 0 || rows <= 0) return 0;
    return columns * rows;
}

std::vector<JXKGridCoordinate> JXKGridFillCoordinates(JXKGridCoordinate first, JXKGridCoordinate last, long limit) {
    std::vector<JXKGridCoordinate> out;
    if (limit <= 0) return out;
    // The smaller of the two counts is reserved, so a huge limit costs no memory for a small
    // block.
    out.reserve(static_cast<std::size_t>(std::min(limit, JXKGridCellCountBetweenCoordinates(first, last))));
    for (std::int32_t row = first.row; row <= last.row; ++row) {
        for (std::int32_t column = first.column; column <= last.column; ++column) {
            if (static_cast<long>(out.size()) >= limit) return out;
            out.push_back({row, column});
        }
    }
    return out;
}
