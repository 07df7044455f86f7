/*
 * Caches the row count and selected row of each component, asking the data source only on reload.
 * rows_ and selected_ have the same length, which is the number of components, and every access by
 * component is checked against it.
 */
#include "platform/ui/PickerView.h"

#include <algorithm>

#include "platform/ui/ScreenPrinter.h"

namespace ui {

int PickerView::numberOfRowsInComponent(int component) const {
    if (component < 0 || component >= numberOfComponents()) return 0;
    return rows_[static_cast<std::size_t>(component)];
}

void PickerView::reloadAllComponents() {
    auto ds = dataSource();
    int n = ds ? std::max(0, ds->numberOfComponentsInPickerView(*this)) : 0;
    // Both lists are sized first, because reloadComponent() rejects an index beyond them. resize()
    // keeps the selections of components that remain.
    rows_.assign(static_cast<std::size_t>(n), 0);
    selected_.resize(static_cast<std::size_t>(n), 0);
    for (int c = 0; c < n; ++c) reloadComponent(c);
}

void PickerView::reloadComponent(int component) {
    if (component < 0 || component >= numberOfComponents()) return;
    auto ds = dataSource();
    auto i = static_cast<std::size_t>(component);
    rows_[i] = ds ? std::max(0, ds->pickerViewNumberOfRowsInComponent(*this, component)) : 0;
    // A selection past the new end moves to the last row: row 5 becomes 2 when 3 rows are left. An
    // empty component stores 0, which selectedRowInComponent() reports as -1.
    selected_[i] = rows_[i] == 0 ? 0 : std::clamp(selected_[i], 0, rows_[i] - 1);
}

int PickerView::selectedRowInComponent(int component) const {
    if (component < 0 || component >= numberOfComponents()) return -1;
    auto i = static_cast<std::size_t>(component);
    return rows_[i] == 0 ? -1 : selected_[i];
}

void PickerView::selectRow(int row, int component, bool) {
    if (component < 0 || component >= numberOfComponents()) return;
    auto i = static_cast<std::size_t>(component);
    if (rows_[i] == 0) return;
    // A row out of range is clamped here, whereas simulateSelectRow() refuses it.
    selected_[i] = std::clamp(row, 0, rows_[i] - 1);
}

bool PickerView::simulateSelectRow(int row, int component) {
    if (component < 0 || component >= numberOfComponents() || row < 0 || row >= numberOfRowsInComponent(component)) {
        return false;
    }
    // The delegate may drop the last reference to the picker during its call.
    auto keep = weak_from_this().lock();
    selectRow(row, component);
    if (auto d = delegate()) d->pickerViewDidSelectRow(*this, row, component);
    return true;
}

void PickerView::describe(ScreenDescription& out) const {
    // Every row of each wheel, the selected one between stars.
    auto d = delegate_.lock();
    // The delegate's title call takes a non-const picker, while describing is const.
    auto& self = const_cast<PickerView&>(*this);
    for (int c = 0; c < numberOfComponents(); ++c) {
        std::string line = "picker:";
        int selected = selectedRowInComponent(c);
        for (int row = 0; row < numberOfRowsInComponent(c); ++row) {
            std::optional<std::string> title;
            if (d) title = d->pickerViewTitleForRow(self, row, c);
            // Rows without a title print their number: three of them with the second selected give
            // "picker: [row 0] [*row 1*] [row 2]".
            std::string text = title ? ScreenDescription::quote(*title) : "row " + std::to_string(row);
            if (row == selected) text = "*" + text + "*";
            line += " [" + text + "]";
        }
        out.line(line);
    }
}

}  // namespace ui
