#pragma once
// ui::TableViewCell: one row of a table. Keeps of the original: the four styles with their text
// label, detail label and image view (made on first use), the content view, background and
// selected background views, accessory types and views, selection styles, the highlighted and
// selected states with the platform's look (labels and image views highlighted, the background
// colours of the content's subviews cleared while highlighted or selected and put back after),
// `prepareForReuse` and the reuse identifier. Main thread only.
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

namespace ui {

enum class TableViewCellStyle { Default = 0, Value1 = 1, Value2 = 2, Subtitle = 3 };
enum class TableViewCellAccessoryType { None = 0, DisclosureIndicator = 1, DetailDisclosureButton = 2, Checkmark = 3 };
enum class TableViewCellSelectionStyle { None = 0, Blue = 1, Gray = 2 };

class TableViewCell : public View {
public:
    NS_CLASS_NAME(UITableViewCell)
    explicit TableViewCell(TableViewCellStyle style = TableViewCellStyle::Default, std::string reuseIdentifier = "");

    TableViewCellStyle style() const { return style_; }
    const std::string& reuseIdentifier() const { return reuseIdentifier_; }
    // Nib builders set the identifier the nib gives the cell.
    void setReuseIdentifier(std::string identifier) { reuseIdentifier_ = std::move(identifier); }

    const std::shared_ptr<View>& contentView() const { return contentView_; }
    const std::shared_ptr<Label>& textLabel();
    // Null for the default style.
    const std::shared_ptr<Label>& detailTextLabel();
    const std::shared_ptr<ImageView>& imageView();
    const std::shared_ptr<View>& backgroundView() const { return backgroundView_; }
    void setBackgroundView(std::shared_ptr<View> view);
    const std::shared_ptr<View>& selectedBackgroundView() const { return selectedBackgroundView_; }
    void setSelectedBackgroundView(std::shared_ptr<View> view);

    TableViewCellAccessoryType accessoryType() const { return accessoryType_; }
    void setAccessoryType(TableViewCellAccessoryType type) { accessoryType_ = type; setNeedsLayout(); }
    const std::shared_ptr<View>& accessoryView() const { return accessoryView_; }
    void setAccessoryView(std::shared_ptr<View> view);
    TableViewCellAccessoryType editingAccessoryType() const { return editingAccessoryType_; }
    void setEditingAccessoryType(TableViewCellAccessoryType type) { editingAccessoryType_ = type; }
    TableViewCellSelectionStyle selectionStyle() const { return selectionStyle_; }
    void setSelectionStyle(TableViewCellSelectionStyle style) { selectionStyle_ = style; }
    int indentationLevel() const { return indentationLevel_; }
    void setIndentationLevel(int level) { indentationLevel_ = level; }
    bool isEditing() const { return editing_; }
    virtual void setEditing(bool editing, bool animated);

    bool isHighlighted() const { return highlighted_; }
    bool isSelected() const { return selected_; }
    virtual void setHighlighted(bool highlighted, bool animated);
    virtual void setSelected(bool selected, bool animated);
    virtual void prepareForReuse() {}

    void layoutSubviews() override;

    // What a row of this cell shows, for the screen printer: the texts of its visible labels, then
    // a mark for the accessory.
    virtual std::vector<std::string> printedTexts(const class ScreenDescription& out) const;

private:
    void updateHighlightAppearance();
    void setDescendantsHighlighted(View& view, bool highlighted);
    void collectBackgrounds(View& view);

    TableViewCellStyle style_;
    std::string reuseIdentifier_;
    std::shared_ptr<View> contentView_;
    std::shared_ptr<Label> textLabel_;
    std::shared_ptr<Label> detailTextLabel_;
    std::shared_ptr<ImageView> imageView_;
    std::shared_ptr<View> backgroundView_;
    std::shared_ptr<View> selectedBackgroundView_;
    std::shared_ptr<View> accessoryView_;
    TableViewCellAccessoryType accessoryType_ = TableViewCellAccessoryType::None;
    TableViewCellAccessoryType editingAccessoryType_ = TableViewCellAccessoryType::None;
    TableViewCellSelectionStyle selectionStyle_ = TableViewCellSelectionStyle::Blue;
    int indentationLevel_ = 0;
    bool editing_ = false;
    bool highlighted_ = false;
    bool selected_ = false;
    bool lookHighlighted_ = false;
    std::vector<std::pair<std::weak_ptr<ns::Object>, std::optional<cg::Color>>> clearedBackgrounds_;
};

}  // namespace ui
