#pragma once
// ui::IndexPath: a row of a table (section, row); a value type ordered by section, then row.
#include <compare>
#include <cstddef>
#include <functional>
#include <string>

namespace ui {

struct IndexPath {
    int section = 0;
    int row = 0;

    static constexpr IndexPath forRow(int row, int section) { return IndexPath{section, row}; }
    constexpr auto operator<=>(const IndexPath&) const = default;
    std::string description() const { return std::to_string(section) + "." + std::to_string(row); }
};

}  // namespace ui

template <>
struct std::hash<ui::IndexPath> {
    std::size_t operator()(const ui::IndexPath& p) const noexcept {
        return std::hash<long long>()((static_cast<long long>(p.section) << 32) ^ static_cast<unsigned>(p.row));
    }
};
