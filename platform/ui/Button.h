#pragma once
// ui::Button: a control with a title and images per state. Keeps of the original: button types,
// titles, title colours, title shadow colours, images and background images per state with the
// fallback to the normal state, the current values for the present state, the title label and
// image view (laid out at each layout pass), edge insets, `sizeThatFits`. Main thread only.
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/Control.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace ui {

enum class ButtonType { Custom = 0, RoundedRect = 1, DetailDisclosure = 2, InfoLight = 3, InfoDark = 4, ContactAdd = 5 };

class Button : public Control {
public:
    NS_CLASS_NAME(UIButton)
    Button() : Button(cg::Rect()) {}
    explicit Button(cg::Rect frame);
    static std::shared_ptr<Button> buttonWithType(ButtonType type);

    ButtonType buttonType() const { return type_; }

    void setTitle(std::optional<std::string> title, ControlState state);
    std::optional<std::string> titleForState(ControlState state) const;
    void setTitleColor(std::optional<cg::Color> color, ControlState state);
    std::optional<cg::Color> titleColorForState(ControlState state) const;
    void setTitleShadowColor(std::optional<cg::Color> color, ControlState state);
    std::optional<cg::Color> titleShadowColorForState(ControlState state) const;
    void setImage(std::shared_ptr<cg::Image> image, ControlState state);
    std::shared_ptr<cg::Image> imageForState(ControlState state) const;
    void setBackgroundImage(std::shared_ptr<cg::Image> image, ControlState state);
    std::shared_ptr<cg::Image> backgroundImageForState(ControlState state) const;

    std::string currentTitle() const { return titleForState(state()).value_or(""); }
    std::optional<cg::Color> currentTitleColor() const { return titleColorForState(state()); }
    std::optional<cg::Color> currentTitleShadowColor() const { return titleShadowColorForState(state()); }
    std::shared_ptr<cg::Image> currentImage() const { return imageForState(state()); }
    // The name a person knows the button by: its title, else its accessibility label, else the name
    // of its picture (without scale suffix and extension); "" when it has none of them.
    std::string nameShown() const;
    std::shared_ptr<cg::Image> currentBackgroundImage() const { return backgroundImageForState(state()); }

    const std::shared_ptr<Label>& titleLabel() const { return titleLabel_; }
    const std::shared_ptr<ImageView>& imageView() const { return imageView_; }

    cg::EdgeInsets contentEdgeInsets() const { return contentEdgeInsets_; }
    void setContentEdgeInsets(cg::EdgeInsets insets) { contentEdgeInsets_ = insets; setNeedsLayout(); }
    cg::EdgeInsets titleEdgeInsets() const { return titleEdgeInsets_; }
    void setTitleEdgeInsets(cg::EdgeInsets insets) { titleEdgeInsets_ = insets; setNeedsLayout(); }
    cg::EdgeInsets imageEdgeInsets() const { return imageEdgeInsets_; }
    void setImageEdgeInsets(cg::EdgeInsets insets) { imageEdgeInsets_ = insets; setNeedsLayout(); }
    bool showsTouchWhenHighlighted() const { return showsTouchWhenHighlighted_; }
    void setShowsTouchWhenHighlighted(bool shows) { showsTouchWhenHighlighted_ = shows; }
    bool adjustsImageWhenHighlighted() const { return adjustsImageWhenHighlighted_; }
    void setAdjustsImageWhenHighlighted(bool adjusts) { adjustsImageWhenHighlighted_ = adjusts; }
    bool reversesTitleShadowWhenHighlighted() const { return reversesTitleShadowWhenHighlighted_; }
    void setReversesTitleShadowWhenHighlighted(bool reverses) { reversesTitleShadowWhenHighlighted_ = reverses; }

    void layoutSubviews() override;
    cg::Size sizeThatFits(cg::Size size) const override;
    void describe(ScreenDescription& out) const override;

private:
    template <class T>
    static std::optional<T> lookup(const std::map<ControlState, T>& m, ControlState state) {
        auto it = m.find(state);
        if (it == m.end() && (state & kControlStateSelected) && (state & kControlStateHighlighted)) {
            it = m.find(kControlStateSelected);
        }
        if (it == m.end()) it = m.find(kControlStateNormal);
        if (it == m.end()) return std::nullopt;
        return it->second;
    }
    void updateSubviews();
    void stateValuesChanged();

    ButtonType type_ = ButtonType::Custom;
    std::map<ControlState, std::string> titles_;
    std::map<ControlState, cg::Color> titleColors_;
    std::map<ControlState, cg::Color> titleShadowColors_;
    std::map<ControlState, std::shared_ptr<cg::Image>> images_;
    std::map<ControlState, std::shared_ptr<cg::Image>> backgroundImages_;
    std::shared_ptr<Label> titleLabel_;
    std::shared_ptr<ImageView> imageView_;
    cg::EdgeInsets contentEdgeInsets_;
    cg::EdgeInsets titleEdgeInsets_;
    cg::EdgeInsets imageEdgeInsets_;
    bool showsTouchWhenHighlighted_ = false;
    bool adjustsImageWhenHighlighted_ = true;
    bool reversesTitleShadowWhenHighlighted_ = false;
};

}  // namespace ui
