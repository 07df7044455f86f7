/*
 * Shows a title and an image that depend on the control's state, using a label and an image view
 * as subviews. The setters store a value per state in a table, copy the values for the current
 * state into the two subviews and ask for layout. Layout copies them again, then centers image and
 * title side by side as one group. The same current values give the button its fitting size and
 * its line in the screen description.
 */
#include "platform/ui/Button.h"

#include <algorithm>
#include <cmath>

#include "platform/graphics/Image.h"
#include "platform/ui/Image.h"
#include "platform/ui/ScreenPrinter.h"

namespace ui {

Button::Button(cg::Rect frame) : Control(frame) {
    titleLabel_ = std::make_shared<Label>();
    titleLabel_->setBackgroundColor(std::nullopt);
    titleLabel_->setFont(Font::boldSystemFontOfSize(15));
    titleLabel_->setTextAlignment(TextAlignment::Center);
    titleLabel_->setShadowOffset({0, 0});
    imageView_ = std::make_shared<ImageView>();
    // The image view goes in first, so the title lies above it where insets make the two overlap.
    addSubview(imageView_);
    addSubview(titleLabel_);
    setOpaque(false);
}

std::shared_ptr<Button> Button::buttonWithType(ButtonType type) {
    auto b = std::make_shared<Button>();
    b->type_ = type;
    // Without a color of its own the title would fall back to white in updateSubviews.
    if (type == ButtonType::RoundedRect) b->setTitleColor(cg::Color(0.196f, 0.31f, 0.522f, 1), kControlStateNormal);
    if (type == ButtonType::DetailDisclosure || type == ButtonType::InfoLight || type == ButtonType::InfoDark ||
        type == ButtonType::ContactAdd) {
        b->setFrame(cg::Rect(0, 0, 29, 31));
    }
    return b;
}

// nullopt removes the entry for this state, while an empty string is stored as a title. The other
// per-state setters follow the same pattern, with a null image in the place of nullopt.
void Button::setTitle(std::optional<std::string> title, ControlState state) {
    if (title) titles_[state] = *title; else titles_.erase(state);
    stateValuesChanged();
}
std::optional<std::string> Button::titleForState(ControlState state) const { return lookup(titles_, state); }

void Button::setTitleColor(std::optional<cg::Color> color, ControlState state) {
    if (color) titleColors_[state] = *color; else titleColors_.erase(state);
    stateValuesChanged();
}
std::optional<cg::Color> Button::titleColorForState(ControlState state) const { return lookup(titleColors_, state); }

void Button::setTitleShadowColor(std::optional<cg::Color> color, ControlState state) {
    if (color) titleShadowColors_[state] = *color; else titleShadowColors_.erase(state);
    stateValuesChanged();
}
std::optional<cg::Color> Button::titleShadowColorForState(ControlState state) const {
    return lookup(titleShadowColors_, state);
}

void Button::setImage(std::shared_ptr<cg::Image> image, ControlState state) {
    if (image) images_[state] = std::move(image); else images_.erase(state);
    stateValuesChanged();
}
// The table lookup gives an optional pointer; value_or turns a missing entry into a plain null.
std::shared_ptr<cg::Image> Button::imageForState(ControlState state) const { return lookup(images_, state).value_or(nullptr); }

void Button::setBackgroundImage(std::shared_ptr<cg::Image> image, ControlState state) {
    if (image) backgroundImages_[state] = std::move(image); else backgroundImages_.erase(state);
    stateValuesChanged();
}
std::shared_ptr<cg::Image> Button::backgroundImageForState(ControlState state) const {
    return lookup(backgroundImages_, state).value_or(nullptr);
}

void Button::updateSubviews() {
    titleLabel_->setText(currentTitle());
    titleLabel_->setTextColor(currentTitleColor().value_or(cg::Color::white()));
    titleLabel_->setShadowColor(currentTitleShadowColor());
    imageView_->setImage(currentImage());
}

// The subviews get their new values at once, but their frames wait for the next layout, since a
// new title or image can change the width of the group.
void Button::stateValuesChanged() {
    updateSubviews();
    setNeedsLayout();
}

void Button::layoutSubviews() {
    // The setters refresh the subviews when a table changes; this also picks up a control state
    // that has changed since then.
    updateSubviews();
    cg::Rect content = cg::insetRect(bounds(), contentEdgeInsets_);
    cg::Size imageSize = imageView_->image() ? imageView_->image()->size() : cg::Size{0, 0};
    cg::Size titleSize = titleLabel_->sizeThatFits(content.size);
    // The image keeps its full size and the title gets what is left: a 20-point image in 60 points
    // of content leaves the title at most 40. The max stops the width going negative when the
    // image alone is wider than the content.
    titleSize.width = std::min(titleSize.width, std::max(0.f, content.width() - imageSize.width));
    cg::Float total = imageSize.width + titleSize.width;
    // With 100 points of content, an image of 20 and a title of 50, the group is 70 wide and
    // starts 15 in: image at 15, title at 35.
    cg::Float x = content.x() + std::round((content.width() - total) / 2);
    // The image and title insets move their view without resizing it: left 10 and right 4 shift it
    // 6 points to the right.
    imageView_->setFrame(cg::Rect(x + imageEdgeInsets_.left - imageEdgeInsets_.right,
                                  content.y() + std::round((content.height() - imageSize.height) / 2) + imageEdgeInsets_.top -
                                      imageEdgeInsets_.bottom,
                                  imageSize.width, imageSize.height));
    titleLabel_->setFrame(cg::Rect(x + imageSize.width + titleEdgeInsets_.left - titleEdgeInsets_.right,
                                   content.y() + std::round((content.height() - titleSize.height) / 2) + titleEdgeInsets_.top -
                                       titleEdgeInsets_.bottom,
                                   titleSize.width, titleSize.height));
}

// Ignores the size offered. A 50 by 18 title, a 20 by 20 image and content insets of 5 on each
// side need 80 by 30; a 100 by 25 background image raises that to 100 by 30. The separate title
// and image insets do not count.
cg::Size Button::sizeThatFits(cg::Size) const {
    cg::Size title = TextMetrics::sizeOfText(currentTitle(), titleLabel_->font());
    cg::Size image = currentImage() ? currentImage()->size() : cg::Size{0, 0};
    cg::Size background = currentBackgroundImage() ? currentBackgroundImage()->size() : cg::Size{0, 0};
    cg::Size s{title.width + image.width + contentEdgeInsets_.left + contentEdgeInsets_.right,
               std::max(title.height, image.height) + contentEdgeInsets_.top + contentEdgeInsets_.bottom};
    s.width = std::max(s.width, background.width);
    s.height = std::max(s.height, background.height);
    return s;
}

// The title comes first, then the accessibility label, then the image's display name.
std::string Button::nameShown() const {
    if (auto title = currentTitle(); !title.empty()) return title;
    if (!accessibilityLabel().empty()) return accessibilityLabel();
    return displayNameOfImage(currentImage().get());
}

void Button::describe(ScreenDescription& out) const {
    std::string title = currentTitle();
    std::string line = "button";
    if (!title.empty()) {
        line += " " + ScreenDescription::quote(title);
    } else if (!accessibilityLabel().empty()) {
        line += " " + ScreenDescription::quote(accessibilityLabel());
    } else if (auto image = currentImage()) {
        // A button that shows only a picture (an arrow, say) reads as that picture.
        const std::string name = nameOfImage(image.get());
        line += name.empty() ? " [image]" : " [image " + name + "]";
    } else if (std::ranges::all_of(subviews(), [this](const auto& v) { return v == titleLabel_ || v == imageView_; })) {
        // One further subview, such as a badge, is enough to get past this and print a bare
        // "button" line with that subview beneath it.
        return;  // nothing a person could tell it by: an area that takes taps, left out
    }
    // Both marks can appear, disabled before selected.
    if (!isEnabled()) line += " (disabled)";
    if (isSelected()) line += " (selected)";
    out.line(line);
    // Subviews other than the title label and image view (badges and the like) show as well.
    for (const auto& v : subviews()) {
        // The line above already stands for these two, so describing them here would show the
        // title or picture twice.
        if (v == titleLabel_ || v == imageView_) continue;
        ScreenDescription::Indent indent(out);
        out.describeView(*v);
    }
}

}  // namespace ui
