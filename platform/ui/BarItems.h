#pragma once
// The items of bars: ui::BarButtonItem (navigation bars and toolbars), ui::TabBarItem (tab bars)
// and ui::NavigationItem (what a screen puts in the navigation bar).
// Keeps of the original: system items, titles, images, custom views, styles, widths, enabled
// state, tags, tints, badge values, left/right/back items and the title view. Differs: the action
// is a block that receives the item (the target is whatever the block captures, weakly where the
// owner must not be kept). `press()` plays a tap. Main thread only.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Object.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Geometry.h"

namespace cg { class Image; }

namespace ui {

class View;

class BarItem : public ns::Object {
public:
    NS_CLASS_NAME(UIBarItem)
    const std::string& title() const { return title_; }
    virtual void setTitle(std::string title) { title_ = std::move(title); }
    const std::shared_ptr<cg::Image>& image() const { return image_; }
    void setImage(std::shared_ptr<cg::Image> image) { image_ = std::move(image); }
    // The name the image was loaded by ("" when it was made otherwise); the printer shows it.
    const std::string& imageName() const { return imageName_; }
    void setImageName(std::string name) { imageName_ = std::move(name); }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }
    int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }

private:
    std::string title_;
    std::shared_ptr<cg::Image> image_;
    std::string imageName_;
    bool enabled_ = true;
    int tag_ = 0;
};

enum class BarButtonSystemItem {
    Done, Cancel, Edit, Save, Add, FlexibleSpace, FixedSpace, Compose, Reply, Action, Organize,
    Bookmarks, Search, Refresh, Stop, Camera, Trash, Play, Pause, Rewind, FastForward, Undo, Redo, PageCurl,
};
enum class BarButtonItemStyle { Plain = 0, Bordered = 1, Done = 2 };

class BarButtonItem : public BarItem {
public:
    NS_CLASS_NAME(UIBarButtonItem)
    using Action = std::function<void(BarButtonItem& sender)>;

    BarButtonItem() = default;
    static std::shared_ptr<BarButtonItem> initWithBarButtonSystemItem(BarButtonSystemItem item, Action action = {});
    // The space that shares out a toolbar's free width among the flexible spaces in it.
    static std::shared_ptr<BarButtonItem> flexibleSpace();
    static std::shared_ptr<BarButtonItem> initWithTitle(std::string title, BarButtonItemStyle style, Action action = {});
    static std::shared_ptr<BarButtonItem> initWithImage(std::shared_ptr<cg::Image> image, BarButtonItemStyle style,
                                                        Action action = {});
    static std::shared_ptr<BarButtonItem> initWithCustomView(std::shared_ptr<View> view);

    std::optional<BarButtonSystemItem> systemItem() const { return systemItem_; }
    BarButtonItemStyle style() const { return style_; }
    void setStyle(BarButtonItemStyle style) { style_ = style; }
    cg::Float width() const { return width_; }
    void setWidth(cg::Float width) { width_ = width; }
    const std::shared_ptr<View>& customView() const { return customView_; }
    void setCustomView(std::shared_ptr<View> view) { customView_ = std::move(view); }
    const std::optional<cg::Color>& tintColor() const { return tintColor_; }
    void setTintColor(std::optional<cg::Color> color) { tintColor_ = std::move(color); }
    const Action& action() const { return action_; }
    void setAction(Action action) { action_ = std::move(action); }

    // A tap: runs the action when the item is enabled and has one; returns whether it ran.
    bool press();
    // What the item shows: its title, the system item's name, its image's name, or "view".
    std::string displayText() const;

private:
    std::optional<BarButtonSystemItem> systemItem_;
    BarButtonItemStyle style_ = BarButtonItemStyle::Plain;
    cg::Float width_ = 0;
    std::shared_ptr<View> customView_;
    std::optional<cg::Color> tintColor_;
    Action action_;
};

const char* nameOf(BarButtonSystemItem item);

enum class TabBarSystemItem { More, Favorites, Featured, TopRated, Recents, Contacts, History, Bookmarks, Search,
                              Downloads, MostRecent, MostViewed };

class TabBarItem : public BarItem {
public:
    NS_CLASS_NAME(UITabBarItem)
    TabBarItem() = default;
    static std::shared_ptr<TabBarItem> initWithTitle(std::string title, std::shared_ptr<cg::Image> image, int tag);
    static std::shared_ptr<TabBarItem> initWithTabBarSystemItem(TabBarSystemItem item, int tag);

    std::optional<TabBarSystemItem> systemItem() const { return systemItem_; }
    // nil: no badge.
    const std::optional<std::string>& badgeValue() const { return badgeValue_; }
    void setBadgeValue(std::optional<std::string> value) { badgeValue_ = std::move(value); }

private:
    std::optional<TabBarSystemItem> systemItem_;
    std::optional<std::string> badgeValue_;
};

class NavigationItem : public ns::Object {
public:
    NS_CLASS_NAME(UINavigationItem)
    NavigationItem() = default;
    explicit NavigationItem(std::string title) : title_(std::move(title)) {}

    const std::string& title() const { return title_; }
    void setTitle(std::string title) { title_ = std::move(title); }
    const std::shared_ptr<View>& titleView() const { return titleView_; }
    void setTitleView(std::shared_ptr<View> view) { titleView_ = std::move(view); }
    const std::string& prompt() const { return prompt_; }
    void setPrompt(std::string prompt) { prompt_ = std::move(prompt); }

    std::shared_ptr<BarButtonItem> leftBarButtonItem() const { return left_.empty() ? nullptr : left_.front(); }
    std::shared_ptr<BarButtonItem> rightBarButtonItem() const { return right_.empty() ? nullptr : right_.front(); }
    void setLeftBarButtonItem(std::shared_ptr<BarButtonItem> item, bool animated = false);
    void setRightBarButtonItem(std::shared_ptr<BarButtonItem> item, bool animated = false);
    const std::vector<std::shared_ptr<BarButtonItem>>& leftBarButtonItems() const { return left_; }
    const std::vector<std::shared_ptr<BarButtonItem>>& rightBarButtonItems() const { return right_; }
    void setLeftBarButtonItems(std::vector<std::shared_ptr<BarButtonItem>> items, bool animated = false);
    void setRightBarButtonItems(std::vector<std::shared_ptr<BarButtonItem>> items, bool animated = false);
    const std::shared_ptr<BarButtonItem>& backBarButtonItem() const { return back_; }
    void setBackBarButtonItem(std::shared_ptr<BarButtonItem> item) { back_ = std::move(item); }
    bool hidesBackButton() const { return hidesBackButton_; }
    void setHidesBackButton(bool hides, bool animated = false);
    bool leftItemsSupplementBackButton() const { return leftItemsSupplementBackButton_; }
    void setLeftItemsSupplementBackButton(bool supplement) { leftItemsSupplementBackButton_ = supplement; }

private:
    std::string title_;
    std::shared_ptr<View> titleView_;
    std::string prompt_;
    std::vector<std::shared_ptr<BarButtonItem>> left_;
    std::vector<std::shared_ptr<BarButtonItem>> right_;
    std::shared_ptr<BarButtonItem> back_;
    bool hidesBackButton_ = false;
    bool leftItemsSupplementBackButton_ = false;
};

}  // namespace ui
