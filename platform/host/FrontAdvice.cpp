#include "platform/host/FrontAdvice.h"

#include <algorithm>
#include <optional>

#include "platform/foundation/StringUtilities.h"
#include "platform/host/DriverErrors.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/BarItems.h"
#include "platform/ui/CellGrid.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PickerView.h"
#include "platform/ui/ScreenPrinter.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace host::driver {
namespace {

// Whether a control's name says it closes what shows it.
bool namesClosing(const std::string& name) {
    const std::string folded = ns::foldForSearch(name);
    return folded == "done" || folded == "close" || folded == "cancel";
}

// The texts of the controls in front, quoted, once each: the enabled or the disabled ones, all or
// only those that close what shows them.
std::vector<std::string> controlsOffered(const Scan& scan, bool enabled, bool closingOnly) {
    std::vector<std::string> offered;
    for (const auto& group : scan.targets()) {
        for (const auto& target : group) {
            if (!target.control || target.enabled != enabled || target.texts.empty() || target.texts.front().empty()) continue;
            if (closingOnly && !namesClosing(target.texts.front())) continue;
            if (std::ranges::find(offered, inQuotes(target.texts.front())) == offered.end()) offered.push_back(inQuotes(target.texts.front()));
        }
    }
    return offered;
}

// The title of a presented screen: its own, else that of the first screen of its stack (what its
// bar showed when it opened), else that of the screen on top; empty when none has one.
std::string titleOfScreen(ui::ViewController& controller) {
    if (!controller.title().empty()) return controller.title();
    auto* navigation = dynamic_cast<ui::NavigationController*>(&controller);
    if (!navigation || navigation->viewControllers().empty()) return "";
    for (ui::ViewController* screen : {navigation->viewControllers().front().get(), navigation->topViewController()}) {
        if (!screen->navigationItem()->title().empty()) return screen->navigationItem()->title();
        if (!screen->title().empty()) return screen->title();
    }
    return "";
}

// What the view in front is, as a person would name it.
std::string nameOfFront(ui::View& front, ui::Window& window) {
    if (auto* alert = dynamic_cast<ui::AlertView*>(&front)) {
        return "the alert " + inQuotes(alert->title().empty() ? alert->message() : alert->title());
    }
    if (auto* sheet = dynamic_cast<ui::ActionSheet*>(&front)) {
        return sheet->title().empty() ? "an action sheet" : "the action sheet " + inQuotes(sheet->title());
    }
    if (!front.accessibilityLabel().empty()) return "the " + front.accessibilityLabel();
    auto* controller = dynamic_cast<ui::ViewController*>(front.viewDelegate());
    if (controller && controller->presentingViewController()) {
        const std::string title = titleOfScreen(*controller);
        return title.empty() ? "a modal screen" : "the screen " + inQuotes(title);
    }
    // Else the first line it prints.
    ui::ScreenDescription printed(window.bounds());
    printed.describeView(front);
    for (const auto& line : printed.lines()) {
        auto start = line.find_first_not_of(' ');
        if (start != std::string::npos) return inQuotes(line.substr(start));
    }
    return "a view over the whole screen";
}

// The enabled control of a bar item that closes what shows it, if any.
std::optional<std::string> closingItem(const ui::NavigationItem& item) {
    for (const auto* items : {&item.leftBarButtonItems(), &item.rightBarButtonItems()}) {
        for (const auto& button : *items) {
            if (!button->isEnabled()) continue;
            std::string name = !button->title().empty() ? button->title()
                               : button->systemItem()   ? std::string(ui::nameOf(*button->systemItem()))
                                                        : std::string();
            if (namesClosing(name)) return name;
        }
    }
    return std::nullopt;
}

// How to close the view in front (not an alert or a sheet) with what works now: its enabled
// control that closes it; else the way back to an earlier screen of its stack that has one; else
// what enables its disabled one; else, with its bars hidden, the tap that brings them back; else
// whatever it offers to tap.
std::string howToClose(const Scan& scan) {
    if (auto closers = controlsOffered(scan, true, true); !closers.empty()) return "tap " + ns::join(closers, " or ");
    for (auto* bar : scan.allFrontFirst<ui::NavigationBar>()) {
        const auto& items = bar->items();
        if (!bar->showsBackButton() || items.size() < 2) continue;
        for (std::size_t below = items.size() - 1; below-- > 0;) {
            auto closer = closingItem(*items[below]);
            if (!closer) continue;
            const std::size_t backs = items.size() - 1 - below;
            return (backs == 1 ? std::string("back") : "back " + std::to_string(backs) + " times") + ", then tap " + inQuotes(*closer);
        }
    }
    if (auto disabled = controlsOffered(scan, false, true); !disabled.empty()) {
        std::string choice = scan.frontMost<ui::TableView>() ? "choose a row (row SECTION ROW)"
                             : scan.frontMost<ui::PickerView>() ? "choose in its picker (tap a picker row)"
                                                                : "answer what it asks";
        return choice + ", which enables " + ns::join(disabled, " or ") + ", then tap it";
    }
    const bool barsHidden = std::ranges::any_of(scan.views(), [](ui::View* view) {
        auto* navigation = dynamic_cast<ui::NavigationController*>(view->viewDelegate());
        return navigation && navigation->isNavigationBarHidden();
    });
    if (auto* grid = scan.frontMost<ui::CellGrid>(); grid && barsHidden && grid->indexOfCellInView() >= 0) {
        return "tap what it shows to bring its hidden bars back (cell " + std::to_string(grid->indexOfCellInView()) + ")";
    }
    if (auto offered = controlsOffered(scan, true, false); !offered.empty()) return "tap " + ns::join(offered, " or ");
    return "it offers nothing to tap";
}

}  // namespace

FrontAdvice adviceOnFront(const Scan& scan, ui::Window& window) {
    ui::View& front = *scan.front();
    FrontAdvice advice{nameOfFront(front, window), ""};
    if (dynamic_cast<ui::AlertView*>(&front)) {
        auto offered = controlsOffered(scan, true, false);
        advice.first = "answer it first: " + (offered.empty() ? std::string("it has no buttons") : "tap " + ns::join(offered, " or "));
        return advice;
    }
    if (dynamic_cast<ui::ActionSheet*>(&front)) {
        auto offered = controlsOffered(scan, true, false);
        advice.first = "close it first: " +
                       (offered.empty() ? std::string("dismiss closes it") : "tap " + ns::join(offered, " or ") + ", or dismiss");
        return advice;
    }
    // A popover's own controls act inside it, and the bar it lets touches through to stays as it
    // is: only a tap beside it closes it.
    if (front.closesAtTapOutside() && !front.holdsTouches()) {
        advice.first = "close it first: dismiss";
        return advice;
    }
    advice.first = "close it first: " + howToClose(scan);
    if (front.closesAtTapOutside()) advice.first += ", or dismiss";
    return advice;
}

ns::Error blockedBy(const Scan& scan, ui::Window& window) {
    auto advice = adviceOnFront(scan, window);
    return notFound(advice.name + " is in front; " + advice.first);
}

ns::Error nothingToTouch(const Scan& scan, ui::Window& window, const std::string& what, bool outOfReach) {
    return scan.front() && outOfReach ? blockedBy(scan, window) : notFound(what);
}

}  // namespace host::driver
