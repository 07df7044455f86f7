/*
 * Builds the items that bars show, plays taps on them and gives the text they are described by.
 * The factories fill in a fresh shared item, and what they leave out keeps its default: plain
 * style, enabled, no action. A tap goes through press(), which passes the item itself to its
 * action. A navigation item keeps a list for each side, and its single-item calls work on that
 * same list.
 */
#include "platform/ui/BarItems.h"

#include "platform/ui/View.h"

namespace ui {

std::shared_ptr<BarButtonItem> BarButtonItem::initWithBarButtonSystemItem(BarButtonSystemItem item, Action action) {
    auto b = std::make_shared<BarButtonItem>();
    b->systemItem_ = item;
    b->action_ = std::move(action);
    // The two spaces keep the default Plain style; Done gets the Done style and the remaining
    // system items get Bordered.
    if (item != BarButtonSystemItem::FlexibleSpace && item != BarButtonSystemItem::FixedSpace) {
        b->style_ = item == BarButtonSystemItem::Done ? BarButtonItemStyle::Done : BarButtonItemStyle::Bordered;
    }
    return b;
}

std::shared_ptr<BarButtonItem> BarButtonItem::flexibleSpace() {
    return initWithBarButtonSystemItem(BarButtonSystemItem::FlexibleSpace);
}

std::shared_ptr<BarButtonItem> BarButtonItem::initWithTitle(std::string title, BarButtonItemStyle style, Action action) {
    auto b = std::make_shared<BarButtonItem>();
    b->setTitle(std::move(title));
    b->style_ = style;
    b->action_ = std::move(action);
    return b;
}

std::shared_ptr<BarButtonItem> BarButtonItem::initWithImage(std::shared_ptr<cg::Image> image, BarButtonItemStyle style,
                                                            Action action) {
    auto b = std::make_shared<BarButtonItem>();
    b->setImage(std::move(image));
    b->style_ = style;
    b->action_ = std::move(action);
    return b;
}

// No action is set here, so press() returns false until setAction gives the item one.
std::shared_ptr<BarButtonItem> BarButtonItem::initWithCustomView(std::shared_ptr<View> view) {
    auto b = std::make_shared<BarButtonItem>();
    b->customView_ = std::move(view);
    return b;
}

bool BarButtonItem::press() {
    if (!isEnabled() || !action_) return false;
    auto keep = sharedAs<BarButtonItem>();  // the action may drop the last reference to the item
    // Runs a copy, because the action may call setAction on its sender and so replace the stored
    // function while it is still running.
    auto action = action_;
    action(*this);
    return true;
}

// The first source that applies wins, so a system item given a title of its own shows that title.
// A space stops at its empty system name and does not go on to the image or the view. An untitled
// item whose image name is "arrow" reads "image arrow".
std::string BarButtonItem::displayText() const {
    if (!title().empty()) return title();
    if (systemItem_) return nameOf(*systemItem_);
    if (!imageName().empty()) return "image " + imageName();
    if (image()) return "image";
    if (customView_) return "view";
    return "";
}

// The switch has no default, so compilers can warn when a new enumerator lacks a name; the return
// after it covers values outside the enum.
const char* nameOf(BarButtonSystemItem item) {
    switch (item) {
        case BarButtonSystemItem::Done: return "Done";
        case BarButtonSystemItem::Cancel: return "Cancel";
        case BarButtonSystemItem::Edit: return "Edit";
        case BarButtonSystemItem::Save: return "Save";
        case BarButtonSystemItem::Add: return "Add";
        case BarButtonSystemItem::FlexibleSpace: return "";
        case BarButtonSystemItem::FixedSpace: return "";
        case BarButtonSystemItem::Compose: return "Compose";
        case BarButtonSystemItem::Reply: return "Reply";
        case BarButtonSystemItem::Action: return "Action";
        case BarButtonSystemItem::Organize: return "Organize";
        case BarButtonSystemItem::Bookmarks: return "Bookmarks";
        case BarButtonSystemItem::Search: return "Search";
        case BarButtonSystemItem::Refresh: return "Refresh";
        case BarButtonSystemItem::Stop: return "Stop";
        case BarButtonSystemItem::Camera: return "Camera";
        case BarButtonSystemItem::Trash: return "Trash";
        case BarButtonSystemItem::Play: return "Play";
        case BarButtonSystemItem::Pause: return "Pause";
        case BarButtonSystemItem::Rewind: return "Rewind";
        case BarButtonSystemItem::FastForward: return "Fast Forward";
        case BarButtonSystemItem::Undo: return "Undo";
        case BarButtonSystemItem::Redo: return "Redo";
        case BarButtonSystemItem::PageCurl: return "Page Curl";
    }
    return "";
}

std::shared_ptr<TabBarItem> TabBarItem::initWithTitle(std::string title, std::shared_ptr<cg::Image> image, int tag) {
    auto t = std::make_shared<TabBarItem>();
    t->setTitle(std::move(title));
    t->setImage(std::move(image));
    t->setTag(tag);
    return t;
}

std::shared_ptr<TabBarItem> TabBarItem::initWithTabBarSystemItem(TabBarSystemItem item, int tag) {
    // Indexed by the enumerator's value, so the order must match TabBarSystemItem: TopRated is 3
    // and picks "Top Rated". A new enumerator needs its title at the same position.
    static const char* const kTitles[] = {"More", "Favorites", "Featured", "Top Rated", "Recents", "Contacts",
                                          "History", "Bookmarks", "Search", "Downloads", "Most Recent", "Most Viewed"};
    auto t = std::make_shared<TabBarItem>();
    t->systemItem_ = item;
    t->BarItem::setTitle(kTitles[static_cast<int>(item)]);
    t->setTag(tag);
    return t;
}

// Replaces the whole left list, not just its first entry: with two items set before, one remains
// afterwards, and a null item leaves the side empty. The animated flag has no effect.
void NavigationItem::setLeftBarButtonItem(std::shared_ptr<BarButtonItem> item, bool) {
    left_.clear();
    if (item) left_.push_back(std::move(item));
}

void NavigationItem::setRightBarButtonItem(std::shared_ptr<BarButtonItem> item, bool) {
    right_.clear();
    if (item) right_.push_back(std::move(item));
}

// Replaces the list as a whole; leftBarButtonItem() then answers its first entry, so after Edit
// and Add it gives Edit.
void NavigationItem::setLeftBarButtonItems(std::vector<std::shared_ptr<BarButtonItem>> items, bool) {
    left_ = std::move(items);
}

void NavigationItem::setRightBarButtonItems(std::vector<std::shared_ptr<BarButtonItem>> items, bool) {
    right_ = std::move(items);
}

void NavigationItem::setHidesBackButton(bool hides, bool) { hidesBackButton_ = hides; }

}  // namespace ui
