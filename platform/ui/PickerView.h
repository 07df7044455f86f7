#pragma once
// ui::PickerView: spinning wheels of rows, one per component. Keeps of the original: the data
// source (components and rows) and delegate (titles, widths, row heights, did-select), both held
// weakly; the selected row per component; reloading; the 216 pt height. `simulateSelectRow`
// plays a finger turning a wheel to a row (the delegate hears it; selectRow in code does not).
// Main thread only.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/View.h"

namespace ui {

class PickerView;

class PickerViewDataSource {
public:
    virtual ~PickerViewDataSource() = default;
    virtual int numberOfComponentsInPickerView(PickerView&) = 0;
    virtual int pickerViewNumberOfRowsInComponent(PickerView&, int component) = 0;
};

class PickerViewDelegate {
public:
    virtual ~PickerViewDelegate() = default;
    virtual std::optional<std::string> pickerViewTitleForRow(PickerView&, int /*row*/, int /*component*/) {
        return std::nullopt;
    }
    virtual std::optional<cg::Float> pickerViewWidthForComponent(PickerView&, int) { return std::nullopt; }
    virtual std::optional<cg::Float> pickerViewRowHeightForComponent(PickerView&, int) { return std::nullopt; }
    virtual void pickerViewDidSelectRow(PickerView&, int /*row*/, int /*component*/) {}
};

class PickerView : public View {
public:
    NS_CLASS_NAME(UIPickerView)
    PickerView() : PickerView(cg::Rect(0, 0, 320, 216)) {}
    explicit PickerView(cg::Rect frame) : View(frame) {}

    void setDataSource(const std::shared_ptr<PickerViewDataSource>& dataSource) { dataSource_ = dataSource; reloadAllComponents(); }
    std::shared_ptr<PickerViewDataSource> dataSource() const { return dataSource_.lock(); }
    void setDelegate(const std::shared_ptr<PickerViewDelegate>& delegate) { delegate_ = delegate; }
    std::shared_ptr<PickerViewDelegate> delegate() const { return delegate_.lock(); }
    bool showsSelectionIndicator() const { return showsSelectionIndicator_; }
    void setShowsSelectionIndicator(bool shows) { showsSelectionIndicator_ = shows; }

    int numberOfComponents() const { return static_cast<int>(rows_.size()); }
    int numberOfRowsInComponent(int component) const;
    void reloadAllComponents();
    void reloadComponent(int component);
    // -1 when the component has no rows.
    int selectedRowInComponent(int component) const;
    void selectRow(int row, int component, bool animated = false);
    bool simulateSelectRow(int row, int component);

    cg::Size sizeThatFits(cg::Size size) const override { return {size.width, 216}; }
    void describe(ScreenDescription& out) const override;

private:
    std::weak_ptr<PickerViewDataSource> dataSource_;
    std::weak_ptr<PickerViewDelegate> delegate_;
    bool showsSelectionIndicator_ = false;
    std::vector<int> rows_;
    std::vector<int> selected_;
};

}  // namespace ui
