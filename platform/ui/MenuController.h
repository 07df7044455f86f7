#pragma once
// ui::MenuController: the edit menu, the bar of commands (Cut, Copy, Paste...) that a long press
// shows over a text or a table row.
// Keeps of the original: one menu for the application, shown over a rectangle of a view with the
// standard edit commands its target can perform, in the platform's order and with its titles; a
// tap on a command performs it and hides the menu; a new menu replaces the one shown. Differs: the
// commands come with what performing each does (no responder chain); the menu is a view on top of
// the key window and prints as `menu: [Copy]`; while it shows it takes every touch (a tap beside
// it closes it); it hides when a command is tapped, when it is hidden in code, when its table's rows
// are tapped or reloaded, when the interface turns (the window changes size), and when the view it
// was shown for leaves the window. Left out: custom items, the arrow's direction, the will/did show
// and hide notifications, the target's highlight while the menu shows. Main thread only.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/Object.h"
#include "platform/graphics/Geometry.h"

namespace ui {

class View;

// A standard edit command: the name of its action ("copy:") and the title the menu shows ("Copy").
struct EditAction {
    const char* action;
    const char* title;
};
// The standard edit commands in the order the menu shows them.
const std::vector<EditAction>& standardEditActions();

class MenuController : public ns::Object {
public:
    NS_CLASS_NAME(UIMenuController)
    static std::shared_ptr<MenuController> sharedMenuController();

    struct Item {
        std::string title;
        std::function<void()> perform;
    };
    // Shows the items over `rect` (in `view`'s coordinates) on the view's window, in place of a menu
    // shown. Without items, or with the view in no window, no menu shows.
    void showMenu(std::vector<Item> items, cg::Rect rect, View& view);
    void hideMenu();
    bool isMenuVisible() const;
    // The titles of the menu shown, in order (none while hidden).
    std::vector<std::string> itemTitles() const;

private:
    std::shared_ptr<View> menu_;
};

}  // namespace ui
