#include <gtest/gtest.h>

#include "platform/ui/ActionSheet.h"
#include "platform/ui/Application.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScreenPrinter.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"
#include "testing/TestEnvironment.h"

using namespace ui;

namespace {

class ListScreen : public ViewController, public TableViewDataSource {
public:
    std::shared_ptr<TableView> table;
    std::shared_ptr<Label> status;
    void viewDidLoad() override {
        table = std::make_shared<TableView>(view()->bounds());
        table->setAutoresizingMask(kAutoresizingFlexibleWidth | kAutoresizingFlexibleHeight);
        table->setDataSource(std::dynamic_pointer_cast<TableViewDataSource>(sharedController()));
        view()->addSubview(table);
        status = std::make_shared<Label>(cg::Rect(0, 100, 320, 20));
        status->setText("Loading...");
        status->setHidden(true);
        view()->addSubview(status);
    }
    int numberOfSectionsInTableView(TableView&) override { return 2; }
    int tableViewNumberOfRowsInSection(TableView&, int s) override { return s == 0 ? 2 : 20; }
    std::optional<std::string> tableViewTitleForHeaderInSection(TableView&, int s) override {
        return s == 0 ? "Today" : "Yesterday";
    }
    std::shared_ptr<TableViewCell> tableViewCellForRowAtIndexPath(TableView&, IndexPath ip) override {
        auto cell = std::make_shared<TableViewCell>(TableViewCellStyle::Subtitle, "");
        cell->textLabel()->setText("News " + ip.description());
        cell->detailTextLabel()->setText("12:30");
        cell->setAccessoryType(TableViewCellAccessoryType::DisclosureIndicator);
        return cell;
    }
};

class ScreenPrinterTests : public testing::TestEnvironment {};

TEST_F(ScreenPrinterTests, PrintsBarsVisibleRowsLabelsAndSheets) {
    auto window = std::make_shared<Window>(cg::Rect(0, 0, 320, 480));
    auto list = std::make_shared<ListScreen>();
    list->setTitle("News");
    auto nav = NavigationController::initWithRootViewController(list);
    list->navigationItem()->setRightBarButtonItem(BarButtonItem::initWithBarButtonSystemItem(BarButtonSystemItem::Refresh));
    auto other = std::make_shared<ViewController>();
    other->setTitle("Search");
    auto tabs = std::make_shared<TabBarController>();
    tabs->setViewControllers({nav, other});
    other->tabBarItem()->setBadgeValue("3");
    window->setRootViewController(tabs);
    window->makeKeyAndVisible();
    list->table->reloadData();
    std::string expected =
        "screen phone portrait 320x480\n"
        "navigation bar: title \"News\" right [Refresh]\n"
        "table\n"
        "  header \"Today\"\n"
        "  row 0.0 \"News 0.0\" \"12:30\" >\n"
        "  row 0.1 \"News 0.1\" \"12:30\" >\n"
        "  header \"Yesterday\"\n"
        "  row 1.0 \"News 1.0\" \"12:30\" >\n"
        "  row 1.1 \"News 1.1\" \"12:30\" >\n"
        "  row 1.2 \"News 1.2\" \"12:30\" >\n"
        "  row 1.3 \"News 1.3\" \"12:30\" >\n"
        "  row 1.4 \"News 1.4\" \"12:30\" >\n"
        // The last row shows only its top: its second line is cut off.
        "  row 1.5 \"News 1.5\" >\n"
        "tab bar: [\"News\"] | \"Search\" (3)\n";
    EXPECT_EQ(ScreenPrinter::print(), expected);

    list->table->setHidden(true);
    list->status->setHidden(false);
    auto sheet = std::make_shared<ActionSheet>("Share", nullptr, "Cancel", std::nullopt, std::vector<std::string>{"Mail"});
    sheet->showInView(window.get());
    EXPECT_EQ(ScreenPrinter::print(),
              "screen phone portrait 320x480\n"
              "navigation bar: title \"News\" right [Refresh]\n"
              "label \"Loading...\"\n"
              "tab bar: [\"News\"] | \"Search\" (3)\n"
              "action sheet \"Share\": [Mail] [Cancel]\n");

    // A presented screen covers the others and is marked as such.
    sheet->simulateTapOnButton(1);
    auto modal = std::make_shared<ViewController>();
    modal->setTitle("Compose");
    auto modalNavigation = NavigationController::initWithRootViewController(modal);
    list->presentViewController(modalNavigation, false);
    EXPECT_EQ(ScreenPrinter::print(),
              "screen phone portrait 320x480\n"
              "modal\n"
              "  navigation bar: title \"Compose\"\n");
}

}  // namespace
