/*
 * Builds a table row out of a content view that holds lazily made labels and an image, with
 * optional background and accessory views beside it. Changing these parts requests layout, and
 * `layoutSubviews` then splits the row's width between accessory and content before placing the
 * labels by style. Highlighting and selection feed one combined look, applied by
 * `updateHighlightAppearance` only when it changes, and the background colours cleared on the way
 * in are kept so the way out can restore them.
 */
#include "platform/ui/TableViewCell.h"

#include <algorithm>

#include "platform/graphics/Image.h"
#include "platform/ui/ScreenPrinter.h"

namespace ui {

// The content view is made here and not lazily, because layout, the highlight code and the label
// getters use it without a null check.
TableViewCell::TableViewCell(TableViewCellStyle style, std::string reuseIdentifier)
    : View(cg::Rect(0, 0, 320, 44)), style_(style), reuseIdentifier_(std::move(reuseIdentifier)) {
    setBackgroundColor(cg::Color::white());
    contentView_ = std::make_shared<View>(bounds());
    contentView_->setAutoresizingMask(kAutoresizingFlexibleWidth | kAutoresizingFlexibleHeight);
    contentView_->setOpaque(false);
    addSubview(contentView_);
}

const std::shared_ptr<Label>& TableViewCell::textLabel() {
    // Made on first use, so a cell whose text is never asked for has no label to lay out. The font
    // is fixed at that moment from the style: 12 points for Value2, 18 otherwise.
    if (!textLabel_) {
        textLabel_ = std::make_shared<Label>();
        textLabel_->setFont(Font::boldSystemFontOfSize(style_ == TableViewCellStyle::Value2 ? 12 : 18));
        textLabel_->setBackgroundColor(std::nullopt);
        textLabel_->setHighlightedTextColor(cg::Color::white());
        contentView_->addSubview(textLabel_);
        setNeedsLayout();
    }
    return textLabel_;
}

const std::shared_ptr<Label>& TableViewCell::detailTextLabel() {
    // With the default style the pointer stays null, so callers must test the result before using
    // it.
    if (!detailTextLabel_ && style_ != TableViewCellStyle::Default) {
        detailTextLabel_ = std::make_shared<Label>();
        detailTextLabel_->setFont(Font::systemFontOfSize(style_ == TableViewCellStyle::Subtitle ? 14 : 17));
        detailTextLabel_->setBackgroundColor(std::nullopt);
        detailTextLabel_->setHighlightedTextColor(cg::Color::white());
        contentView_->addSubview(detailTextLabel_);
        setNeedsLayout();
    }
    return detailTextLabel_;
}

const std::shared_ptr<ImageView>& TableViewCell::imageView() {
    if (!imageView_) {
        imageView_ = std::make_shared<ImageView>();
        contentView_->addSubview(imageView_);
        setNeedsLayout();
    }
    return imageView_;
}

void TableViewCell::setBackgroundView(std::shared_ptr<View> view) {
    if (backgroundView_) backgroundView_->removeFromSuperview();
    backgroundView_ = std::move(view);
    if (backgroundView_) {
        backgroundView_->setFrame(bounds());
        backgroundView_->setAutoresizingMask(kAutoresizingFlexibleWidth | kAutoresizingFlexibleHeight);
        // Index 0 puts it behind the content view, which was added in the constructor.
        insertSubview(backgroundView_, 0);
    }
}

void TableViewCell::setSelectedBackgroundView(std::shared_ptr<View> view) {
    if (selectedBackgroundView_) selectedBackgroundView_->removeFromSuperview();
    selectedBackgroundView_ = std::move(view);
    updateHighlightAppearance();
}

void TableViewCell::setAccessoryView(std::shared_ptr<View> view) {
    if (accessoryView_) accessoryView_->removeFromSuperview();
    accessoryView_ = std::move(view);
    if (accessoryView_) addSubview(accessoryView_);
    setNeedsLayout();
}

void TableViewCell::setEditing(bool editing, bool) { editing_ = editing; }

void TableViewCell::setHighlighted(bool highlighted, bool) {
    highlighted_ = highlighted;
    updateHighlightAppearance();
}

void TableViewCell::setSelected(bool selected, bool) {
    selected_ = selected;
    updateHighlightAppearance();
}

// Walks the whole subtree, going into labels and image views too, so nested ones change with the
// rest. The view passed in is not itself changed.
void TableViewCell::setDescendantsHighlighted(View& view, bool highlighted) {
    for (const auto& v : view.subviews()) {
        if (auto* label = dynamic_cast<Label*>(v.get())) label->setHighlighted(highlighted);
        if (auto* image = dynamic_cast<ImageView*>(v.get())) image->setHighlighted(highlighted);
        setDescendantsHighlighted(*v, highlighted);
    }
}

void TableViewCell::collectBackgrounds(View& view) {
    for (const auto& v : view.subviews()) {
        const auto& color = v->backgroundColor();
        // Absent or fully transparent colours are skipped, so they are neither recorded nor
        // touched on restore.
        if (color && color->alpha > 0) {
            // The colour is recorded before the next line clears it, since `color` may refer to
            // the view's own value. The weak pointer keeps the record from prolonging the life of
            // a view removed meanwhile.
            clearedBackgrounds_.emplace_back(v->weak_from_this(), color);
            v->setBackgroundColor(std::nullopt);
        }
        collectBackgrounds(*v);
    }
}

void TableViewCell::updateHighlightAppearance() {
    // Either state is enough for the look. If a highlighted cell becomes selected and then loses
    // its highlight, `look` stays true throughout and the early return leaves everything as it is.
    bool look = (highlighted_ || selected_) && selectionStyle_ != TableViewCellSelectionStyle::None;
    if (look == lookHighlighted_) return;
    lookHighlighted_ = look;
    setDescendantsHighlighted(*contentView_, look);
    if (look) {
        collectBackgrounds(*contentView_);
        if (selectedBackgroundView_) {
            selectedBackgroundView_->setFrame(bounds());
            // Directly below the content view means above the ordinary background view, which it
            // therefore covers.
            insertSubviewBelow(selectedBackgroundView_, contentView_.get());
        }
    } else {
        // The list is emptied before colours are put back, so the next highlight starts from a
        // clean record.
        auto cleared = std::move(clearedBackgrounds_);
        clearedBackgrounds_.clear();
        for (auto& [weak, color] : cleared) {
            // Views that have since been destroyed fail the lock and are skipped.
            if (auto v = std::dynamic_pointer_cast<View>(weak.lock())) v->setBackgroundColor(color);
        }
        if (selectedBackgroundView_) selectedBackgroundView_->removeFromSuperview();
    }
}

void TableViewCell::layoutSubviews() {
    cg::Rect b = bounds();
    cg::Float accessoryWidth = 0;
    // A custom accessory view takes precedence over the accessory type. One 30 wide in a 320 wide
    // cell sits at x 280, leaving a margin of 10, and the content gets 280.
    if (accessoryView_) {
        accessoryWidth = accessoryView_->frame().width() + 10;
        cg::Rect f = accessoryView_->frame();
        accessoryView_->setFrame(cg::Rect(b.width() - f.width() - 10, (b.height() - f.height()) / 2, f.width(), f.height()));
    } else if (accessoryType_ == TableViewCellAccessoryType::DetailDisclosureButton) {
        accessoryWidth = 33;
    } else if (accessoryType_ != TableViewCellAccessoryType::None) {
        accessoryWidth = 20;
    }
    contentView_->setFrame(cg::Rect(0, 0, b.width() - accessoryWidth, b.height()));
    if (backgroundView_) backgroundView_->setFrame(b);
    cg::Rect c = contentView_->bounds();
    cg::Float x = 10 + static_cast<cg::Float>(indentationLevel_) * 10;
    if (imageView_ && imageView_->image()) {
        cg::Size s = imageView_->image()->size();
        imageView_->setFrame(cg::Rect(0, (c.height() - s.height) / 2, s.width, s.height));
        // An image replaces the indentation instead of adding to it: one 40 wide starts the text
        // at 50 whatever the level.
        x = s.width + 10;
    }
    // In a 320 wide cell with a disclosure indicator the content is 300 wide, so without image or
    // indentation x is 10 and w is 280. The floor at zero avoids negative widths in narrow cells.
    cg::Float w = std::max(0.f, c.width() - x - 10);
    switch (style_) {
        case TableViewCellStyle::Default:
            if (textLabel_) textLabel_->setFrame(cg::Rect(x, 0, w, c.height()));
            break;
        case TableViewCellStyle::Subtitle:
            if (textLabel_) textLabel_->setFrame(cg::Rect(x, 2, w, c.height() / 2));
            if (detailTextLabel_) detailTextLabel_->setFrame(cg::Rect(x, c.height() / 2, w, c.height() / 2 - 2));
            break;
        case TableViewCellStyle::Value1:
            if (textLabel_) textLabel_->setFrame(cg::Rect(x, 0, w / 2, c.height()));
            // With x 10 and w 280, the label spans 10 to 150 and the detail 150 to 290.
            if (detailTextLabel_) {
                detailTextLabel_->setTextAlignment(TextAlignment::Right);
                detailTextLabel_->setFrame(cg::Rect(x + w / 2, 0, w / 2, c.height()));
            }
            break;
        case TableViewCellStyle::Value2:
            if (textLabel_) {
                textLabel_->setTextAlignment(TextAlignment::Right);
                textLabel_->setFrame(cg::Rect(x, 0, 67, c.height()));
            }
            // The label column is a fixed 67 wide and the detail starts 6 after it: with x 10 and
            // w 280, at 83 with a width of 207.
            if (detailTextLabel_) detailTextLabel_->setFrame(cg::Rect(x + 73, 0, std::max(0.f, w - 73), c.height()));
            break;
    }
}

std::vector<std::string> TableViewCell::printedTexts(const ScreenDescription& out) const {
    auto texts = out.textsIn(*contentView_, true);
    if (accessoryView_) {
        auto more = out.textsIn(*accessoryView_);
        texts.insert(texts.end(), more.begin(), more.end());
    }
    switch (accessoryType_) {
        case TableViewCellAccessoryType::DisclosureIndicator: texts.emplace_back(">"); break;
        case TableViewCellAccessoryType::DetailDisclosureButton: texts.emplace_back("(>)"); break;
        case TableViewCellAccessoryType::Checkmark: texts.emplace_back("(checked)"); break;
        case TableViewCellAccessoryType::None: break;
    }
    return texts;
}

}  // namespace ui
