/*
 * Builds small screens and compares their text printout, line by line, with what a person would
 * see. The first test goes through ScreenPrinter::print, which takes no arguments and so depends
 * on the window that was made key and visible. The others call describe on single views with a
 * ScreenDescription that collects the lines, so they need no window. Expected strings are exact,
 * including quotes, brackets and indentation, so a change to the print format has to be matched
 * here.
 */
#include <gtest/gtest.h>

#include "platform/graphics/Image.h"

#include "platform/ui/ActionSheet.h"
#include "platform/ui/Application.h"
#include "platform/ui/Label.h"
#include "platform/ui/BarItems.h"
#include "platform/ui/Button.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/PickerView.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScreenPrinter.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"
#include "testing/TestEnvironment.h"

namespace screen_printer_tests {

using namespace ui;

namespace {

// A list screen that is its own data source: two titled sections of 2 and 20 rows, more than the
// phone can show, so a printout has to stop at the visible ones. Its status label starts hidden,
// and a test swaps it with the table.
class ListScreen : public ViewController, public TableViewDataSource {
public:
    std::shared_ptr<TableView> table;
    std::shared_ptr<Label> status;
    void viewDidLoad() override {
        table = std::make_shared<TableView>(view()->bounds());
        table->setAutoresizingMask(kAutoresizingFlexibleWidth | kAutoresizingFlexibleHeight);
        // The table is given a shared pointer that shares ownership with this controller. The cast
        // goes across from the controller to its data source side, which works because the class
        // derives from both.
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
        // Each request makes a new cell; nothing is dequeued for reuse here.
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
    // The navigation controller comes first and its tab is the selected one, which the printout
    // shows by brackets around "News". The title comes from the list screen, not from a title set
    // on the controller itself.
    tabs->setViewControllers({nav, other});
    other->tabBarItem()->setBadgeValue("3");
    window->setRootViewController(tabs);
    window->makeKeyAndVisible();
    // The table is created in viewDidLoad and is a null pointer until then, so this has to come
    // after the screen is put in the window.
    list->table->reloadData();
    // With 22 pt headers and 44 pt rows, row 1 5 starts at 22 + 2 * 44 + 22 + 5 * 44 = 352, near
    // the lower edge of the table. Of the 20 rows in the second section, six are therefore
    // printed.
    std::string expected =
        "screen phone portrait 320x480\n"
        "navigation bar: title \"News\" right [Refresh]\n"
        "table\n"
        "  header \"Today\"\n"
        "  row 0 0 \"News 0.0\" \"12:30\" >\n"
        "  row 0 1 \"News 0.1\" \"12:30\" >\n"
        "  header \"Yesterday\"\n"
        "  row 1 0 \"News 1.0\" \"12:30\" >\n"
        "  row 1 1 \"News 1.1\" \"12:30\" >\n"
        "  row 1 2 \"News 1.2\" \"12:30\" >\n"
        "  row 1 3 \"News 1.3\" \"12:30\" >\n"
        "  row 1 4 \"News 1.4\" \"12:30\" >\n"
        // The last row shows only its top: its second line is cut off.
        "  row 1 5 \"News 1.5\" \"12:30\" >\n"
        "tab bar: [\"News\"] | \"Search\" (3)\n";
    EXPECT_EQ(ScreenPrinter::print(), expected);

    // Hidden views leave no line at all, so swapping the two flags replaces the whole table block
    // with one label line.
    list->table->setHidden(true);
    list->status->setHidden(false);
    // Without a destructive button the numbering starts with Mail at 0, which makes Cancel 1, the
    // button tapped further down to take the sheet away.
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
    // Presented without animation, so the printout can be compared at once. The bars and the label
    // of the covered screen are gone from it, and the modal content is indented by two spaces.
    list->presentViewController(modalNavigation, false);
    EXPECT_EQ(ScreenPrinter::print(),
              "screen phone portrait 320x480\n"
              "modal\n"
              "  navigation bar: title \"Compose\"\n");
}

// A wheel of three rows, the second selected.
class Wheel : public PickerViewDataSource, public PickerViewDelegate {
public:
    int numberOfComponentsInPickerView(PickerView&) override { return 1; }
    int pickerViewNumberOfRowsInComponent(PickerView&, int) override { return 3; }
    std::optional<std::string> pickerViewTitleForRow(PickerView&, int row, int) override {
        // The row is used as an index without a check and must be 0 to 2, in step with the count
        // of 3 given above. The title is copied out before the temporary list goes.
        return std::vector<std::string>{"League", "Europe", "Market"}[static_cast<std::size_t>(row)];
    }
};

// A control that draws its own parts.
class Stepper : public View {
public:
    Stepper() : View(cg::Rect(0, 0, 70, 30)) {}
    // A view that overrides describe decides its own text. The navigation bar test below shows
    // that text placed within the bar's line.
    void describe(ScreenDescription& out) const override { out.line("stepper: [Less] [More]"); }
};

TEST_F(ScreenPrinterTests, PrintsRowPicturesEveryPickerRowAndWhatBarsHold) {
    // A row's pictures print by name among its texts, in reading order.
    ScreenDescription out(cg::Rect(0, 0, 320, 480));
    auto cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, "");
    // The pixel data is four bytes per pixel, so a 2 x 2 image needs 16 bytes and the 1 x 1 images
    // below need 4.
    auto thumbnail = std::make_shared<cg::Image>(2, 2, std::vector<std::uint8_t>(16, 255), 1.0f);
    setNameOfImage(thumbnail, "t1.png");
    auto thumbnailView = std::make_shared<ImageView>(cg::Rect(0, 0, 40, 40));
    thumbnailView->setImage(thumbnail);
    cell->contentView()->addSubview(thumbnailView);
    // This view stands at the right edge. Both pictures go in before the headline is set, yet the
    // headline prints between them, so the order comes from where things are placed.
    auto unnamedView = std::make_shared<ImageView>(cg::Rect(280, 0, 20, 20));
    unnamedView->setImage(std::make_shared<cg::Image>(1, 1, std::vector<std::uint8_t>(4, 0), 1.0f));
    cell->contentView()->addSubview(unnamedView);
    cell->contentView()->addSubview(std::make_shared<ImageView>(cg::Rect(0, 0, 10, 10)));  // no image: nothing shows
    cell->textLabel()->setText("Headline");
    // Lays out the cell before printing, since the order of the texts depends on the positions of
    // the views.
    cell->layoutIfNeeded();
    // A picture without a name still prints as "[image]", while a view without a picture prints
    // nothing.
    EXPECT_EQ(cell->printedTexts(out), (std::vector<std::string>{"[image t1.png]", "\"Headline\"", "[image]"}));

    // Every row of a picker, the selected one marked.
    auto wheel = std::make_shared<Wheel>();
    auto picker = std::make_shared<PickerView>(cg::Rect(0, 0, 320, 216));
    picker->setDataSource(wheel);
    picker->setDelegate(wheel);
    picker->selectRow(1, 0);
    picker->describe(out);
    // The same description collects the picker and then the bar, so each check looks at the last
    // line. Asterisks mark row 1, the selected one.
    EXPECT_EQ(out.lines().back(), "picker: [\"League\"] [*\"Europe\"*] [\"Market\"]");

    // A bar's custom view and a title view print what they show.
    auto bar = std::make_shared<NavigationBar>(cg::Rect(0, 0, 320, 44));
    auto item = std::make_shared<NavigationItem>("Article");
    item->setRightBarButtonItem(BarButtonItem::initWithCustomView(std::make_shared<Stepper>()));
    auto field = std::make_shared<SearchBar>(cg::Rect(0, 0, 200, 44));
    field->setText("Ferri");
    // The title view takes the place of the title: "Article" does not appear in the line, the
    // search bar and its text do.
    item->setTitleView(field);
    bar->pushNavigationItem(item, false);
    bar->describe(out);
    EXPECT_EQ(out.lines().back(), "navigation bar: title search bar \"Ferri\" right [stepper: [Less] [More]]");

    // A button reads as its title, else the label the screen gives it, else its picture; one of
    // none of them shows nothing a person could tell it by and is left out.
    auto arrow = std::make_shared<cg::Image>(2, 2, std::vector<std::uint8_t>(16, 255), 1.0f);
    setNameOfImage(arrow, "arrow.png");
    struct Case {
        std::string title;
        std::string label;
        std::shared_ptr<cg::Image> image;
        std::string line;  // "" for none
    };
    // The cases follow the order of preference: the title wins over the picture, the picture
    // serves when there is no text, and the label wins over the picture. The fourth has a picture
    // without a name, the last has nothing to show.
    const std::vector<Case> cases = {
        {"Close", "", arrow, "button \"Close\""},
        {"", "", arrow, "button [image arrow.png]"},
        {"", "Close", arrow, "button \"Close\""},
        {"", "", std::make_shared<cg::Image>(1, 1, std::vector<std::uint8_t>(4, 0), 1.0f), "button [image]"},
        {"", "", nullptr, ""},
    };
    for (const auto& c : cases) {
        auto button = std::make_shared<Button>(cg::Rect(0, 0, 40, 40));
        // Empty strings in a case mean not set, so the setters are skipped and the button really
        // lacks that value.
        if (!c.title.empty()) button->setTitle(c.title, kControlStateNormal);
        if (!c.label.empty()) button->setAccessibilityLabel(c.label);
        if (c.image) button->setImage(c.image, kControlStateNormal);
        // A fresh description for each button lets the whole text be compared, which for a button
        // left out must be empty, without even a line break.
        ScreenDescription lines(cg::Rect(0, 0, 320, 480));
        button->describe(lines);
        EXPECT_EQ(lines.text(), c.line.empty() ? "" : c.line + "\n") << c.title << "/" << c.label;
    }
}

// A text shown (a title or label from a feed, what was typed into a field) prints on one line of
// valid UTF-8: line breaks and tabs as spaces, other control characters and bytes that are no
// UTF-8 escaped, so no escape sequence reaches a terminal; letters of any script stay.
TEST_F(ScreenPrinterTests, TextsPrintOnOneLineWithWhatIsNoTextEscaped) {
    // In the first case the return and the tab become one space each, hence two in a row. In the
    // second the escape byte is rewritten and the "[2J" after it stays as plain letters. In the
    // third c3 a9 is a valid letter and stays, ff and fe are no UTF-8, and c2 9b is valid UTF-8
    // but a control character, so it is escaped by its code point.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"Two\nlines\r\tand a tab", "\"Two lines  and a tab\""},
        {"\x1b[2Jred\x07", "\"\\x1b[2Jred\\x07\""},
        {"caf\xc3\xa9 \xff\xfe \xc2\x9b \x7f", "\"caf\xc3\xa9 \\xff\\xfe \\u009b \\x7f\""},
    };
    for (const auto& [text, printed] : cases) {
        // The rule is checked on the quoting function and again through a search bar, which has to
        // print its text by the same rule.
        EXPECT_EQ(ScreenDescription::quote(text), printed);
        auto field = std::make_shared<SearchBar>(cg::Rect(0, 0, 200, 44));
        field->setText(text);
        ScreenDescription out(cg::Rect(0, 0, 320, 480));
        field->describe(out);
        EXPECT_EQ(out.text(), "search bar " + printed + "\n");
    }
}

}  // namespace
}  // namespace screen_printer_tests
