#include "platform/host/ScreenDriver.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "platform/foundation/StringUtilities.h"
#include "platform/host/Session.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Image.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarItems.h"
#include "platform/ui/CellGrid.h"
#include "platform/ui/MenuController.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PickerView.h"
#include "platform/ui/PopoverController.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"
#include "testing/TestEnvironment.h"

namespace screen_driver_tests {
namespace {

using ui::IndexPath;

// A list of `rows` rows titled "Row N" in one section, recording the taps it gets.
class ListScreen : public ui::ViewController, public ui::TableViewDataSource, public ui::TableViewDelegate {
public:
    explicit ListScreen(int rows, std::vector<std::string>* taps) : rows_(rows), taps_(taps) {}

    std::shared_ptr<ui::TableView> table;
    std::shared_ptr<ui::SearchBar> searchBar;

    void viewDidLoad() override {
        table = std::make_shared<ui::TableView>(view()->bounds());
        table->setAutoresizingMask(ui::kAutoresizingFlexibleWidth | ui::kAutoresizingFlexibleHeight);
        auto self = sharedAs<ListScreen>();
        table->setDataSource(self);
        table->setDelegate(self);
        view()->addSubview(table);
    }
    int tableViewNumberOfRowsInSection(ui::TableView&, int) override { return rows_; }
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView&, IndexPath ip) override {
        auto cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Subtitle, "");
        cell->textLabel()->setText(title() + " row " + std::to_string(ip.row));
        cell->detailTextLabel()->setText("detail");
        if (accessoryRows.contains(ip.row)) cell->setAccessoryType(ui::TableViewCellAccessoryType::DetailDisclosureButton);
        return cell;
    }
    void tableViewDidSelectRowAtIndexPath(ui::TableView&, IndexPath ip) override {
        taps_->push_back(title() + " row " + std::to_string(ip.row));
    }
    void tableViewAccessoryButtonTappedForRowWithIndexPath(ui::TableView&, IndexPath ip) override {
        taps_->push_back(title() + " accessory " + std::to_string(ip.row));
    }
    bool tableViewShouldShowMenuForRowAtIndexPath(ui::TableView&, IndexPath ip) override { return menuRows.contains(ip.row); }
    bool tableViewCanPerformAction(ui::TableView&, const std::string& action, IndexPath) override { return action == "copy:"; }
    void scrollViewWillBeginDragging(ui::ScrollView&) override { moves.push_back("drag"); }
    void scrollViewDidEndDragging(ui::ScrollView& view, bool) override {
        moves.push_back("lift at " + std::to_string(static_cast<int>(view.contentOffset().y)));
    }

    // The rows whose cells show an accessory button, and those that have an edit menu.
    std::set<int> accessoryRows, menuRows;
    // What the list heard of fingers dragging it.
    std::vector<std::string> moves;

private:
    int rows_;
    std::vector<std::string>* taps_;
};

class Typist : public ui::SearchBarDelegate {
public:
    explicit Typist(std::vector<std::string>* taps) : taps_(taps) {}
    void searchBarSearchButtonClicked(ui::SearchBar& bar) override { taps_->push_back("search " + bar.text()); }

private:
    std::vector<std::string>* taps_;
};

class ScreenDriverTests : public testing::TestEnvironment {
protected:
    void SetUp() override {
        window = std::make_shared<ui::Window>(cg::Rect(0, 0, 320, 480));
        tabs = std::make_shared<ui::TabBarController>();
        std::vector<std::shared_ptr<ui::ViewController>> controllers;
        for (const std::string name : {"News", "Search", "Results", "Radio", "Gallery", "Magazine"}) {
            auto screen = std::make_shared<ListScreen>(name == "News" ? 12 : 2, &taps);
            screen->setTitle(name);
            controllers.push_back(ui::NavigationController::initWithRootViewController(screen));
            screens.push_back(screen);
        }
        tabs->setViewControllers(controllers);
        window->setRootViewController(tabs);
        window->makeKeyAndVisible();
        settle();
    }

    void settle() { session.settle(); }
    std::string screen() { return session.screen(); }

    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::TabBarController> tabs;
    std::vector<std::shared_ptr<ListScreen>> screens;
    std::vector<std::string> taps;
    host::Session session{clock()};
    host::ScreenDriver driver{[this] { settle(); }};
};

TEST_F(ScreenDriverTests, TabsAreTappedByTitleAlsoThroughTheMoreList) {
    ASSERT_TRUE(driver.tapTab("Results"));
    settle();
    EXPECT_EQ(tabs->selectedIndex(), 2u);
    // Five tabs fit: the sixth screen is in the More list.
    ASSERT_TRUE(driver.tapTab("Magazine"));
    settle();
    EXPECT_TRUE(ns::contains(screen(), "Magazine row 0")) << screen();
    // Tabs match as taps do: part of the title, in any case.
    ASSERT_TRUE(driver.tapTab("res"));
    settle();
    EXPECT_EQ(tabs->selectedIndex(), 2u);
    auto missing = driver.tapTab("Weather");
    ASSERT_FALSE(missing);
    EXPECT_TRUE(ns::contains(missing.error().localizedDescription(), "no tab \"Weather\"; tabs: \"News\", \"Search\""))
        << missing.error().localizedDescription();
}

TEST_F(ScreenDriverTests, TapsFindTheFrontMostTargetByExactTextThenByPart) {
    auto button = std::make_shared<ui::Button>(cg::Rect(0, 0, 100, 30));
    button->setTitle("Reload", ui::kControlStateNormal);
    button->addAction([this](ui::Control&) { taps.push_back("button"); }, ui::kControlEventTouchUpInside);
    screens[0]->table->setTableHeaderView(button);
    auto segments = std::make_shared<ui::SegmentedControl>(std::vector<ui::SegmentedControl::Item>{"Today", "Week"});
    segments->addAction([this](ui::Control& c) {
        taps.push_back("segment " + std::to_string(static_cast<ui::SegmentedControl&>(c).selectedSegmentIndex()));
    }, ui::kControlEventValueChanged);
    screens[0]->navigationItem()->setTitleView(segments);
    screens[0]->navigationItem()->setRightBarButtonItem(ui::BarButtonItem::initWithTitle(
        "Edit", ui::BarButtonItemStyle::Bordered, [this](ui::BarButtonItem&) { taps.push_back("edit"); }));
    settle();

    for (const std::string text : {"Reload", "Week", "Edit", "News row 3", "row 1", "detail"}) {
        auto tapped = driver.tap(text);
        EXPECT_TRUE(tapped) << text << ": " << (tapped ? "" : tapped.error().localizedDescription());
        settle();
    }
    // "row 1" has no exact match: the first row whose text holds it; "detail" is on every row: the first.
    EXPECT_EQ(taps, (std::vector<std::string>{"button", "segment 1", "edit", "News row 3", "News row 1", "News row 0"}));
    // When several could be meant, a note says which one was tapped and what else matched.
    auto notes = driver.takeNotes();
    ASSERT_FALSE(notes.empty());
    EXPECT_TRUE(ns::contains(notes.back(), "\"detail\" matched \"News row 0 detail\" (also \"News row 1 detail\" (\"detail 2\"), "))
        << notes.back();
    // Case does not matter once no text matches exactly; what is not there is listed.
    taps.clear();
    ASSERT_TRUE(driver.tap("news ROW 3"));
    EXPECT_EQ(taps, (std::vector<std::string>{"News row 3"}));
    auto missing = driver.tap("Nothing like it");
    ASSERT_FALSE(missing);
    EXPECT_TRUE(ns::contains(missing.error().localizedDescription(), "\"Reload\", ")) << missing.error().localizedDescription();
    EXPECT_TRUE(ns::contains(missing.error().localizedDescription(), "\"News row 0\"")) << missing.error().localizedDescription();
    taps.clear();

    // An alert lies in front of everything: its buttons are found first.
    taps.clear();
    struct Answer : ui::AlertViewDelegate {
        std::vector<std::string>* taps;
        void alertViewClickedButtonAtIndex(ui::AlertView&, int index) override { taps->push_back("alert " + std::to_string(index)); }
    };
    auto answer = std::make_shared<Answer>();
    answer->taps = &taps;
    auto alert = std::make_shared<ui::AlertView>("Error", "News row 2", answer, "Cancel", std::vector<std::string>{"Reload"});
    alert->show();
    settle();
    // Nothing behind it answers until it is answered, and the error says how.
    auto behind = driver.tap("News row 3");
    ASSERT_FALSE(behind);
    EXPECT_TRUE(ns::contains(behind.error().localizedDescription(), "tap \"Cancel\" or \"Reload\""))
        << behind.error().localizedDescription();
    EXPECT_FALSE(driver.tapRow(0, 3));
    EXPECT_FALSE(driver.tapLastRow());
    EXPECT_FALSE(driver.tapTab("Results"));
    EXPECT_FALSE(driver.scroll(host::ScreenDriver::ScrollDirection::Down));
    EXPECT_TRUE(taps.empty());
    ASSERT_TRUE(driver.tap("Reload"));
    settle();
    EXPECT_EQ(taps, (std::vector<std::string>{"alert 1"}));
    ASSERT_TRUE(driver.tapRow(0, 3));
    EXPECT_EQ(taps, (std::vector<std::string>{"alert 1", "News row 3"}));
}

// A wheel of three sections; turning it records the row.
class Wheel : public ui::PickerViewDataSource, public ui::PickerViewDelegate {
public:
    std::vector<std::string>* taps = nullptr;
    int numberOfComponentsInPickerView(ui::PickerView&) override { return 1; }
    int pickerViewNumberOfRowsInComponent(ui::PickerView&, int) override { return 3; }
    std::optional<std::string> pickerViewTitleForRow(ui::PickerView&, int row, int) override {
        return std::vector<std::string>{"League", "Market", "Europe"}[static_cast<std::size_t>(row)];
    }
    void pickerViewDidSelectRow(ui::PickerView&, int row, int) override { taps->push_back("wheel " + std::to_string(row)); }
};

TEST_F(ScreenDriverTests, APickersRowIsReachedByTurningItsWheel) {
    auto wheel = std::make_shared<Wheel>();
    wheel->taps = &taps;
    auto picker = std::make_shared<ui::PickerView>(cg::Rect(0, 200, 320, 216));
    picker->setDelegate(wheel);
    picker->setDataSource(wheel);
    screens[0]->view()->addSubview(picker);
    settle();
    ASSERT_TRUE(driver.tap("Europe"));
    EXPECT_EQ(picker->selectedRowInComponent(0), 2);
    EXPECT_EQ(taps, (std::vector<std::string>{"wheel 2"}));
}

TEST_F(ScreenDriverTests, RowsAreScrolledIntoViewAndTheLastRowIsReached) {
    ASSERT_TRUE(driver.tapRow(0, 10));
    settle();
    ASSERT_TRUE(driver.tapLastRow());
    settle();
    EXPECT_EQ(taps, (std::vector<std::string>{"News row 10", "News row 11"}));
    EXPECT_FALSE(driver.tapRow(0, 12));
    EXPECT_FALSE(driver.tapRow(1, 0));
}

// A row out of view comes in as a finger drags the list there, and the list hears the drag (what
// loads the thumbnails of the rows that came in); a touch the row cannot take fails before the
// list moves, and the list hears nothing.
TEST_F(ScreenDriverTests, ARowIsDraggedIntoViewAndATouchItCannotTakeLeavesTheListWhereItWas) {
    auto& news = *screens[0];
    auto* table = news.table.get();
    news.accessoryRows = {10};
    news.menuRows = {10};
    auto menuShows = [] { return ui::MenuController::sharedMenuController()->isMenuVisible(); };
    struct Touch {
        const char* name;
        std::function<ns::Result<void>(int row)> touch;
    };
    const std::vector<Touch> touches = {
        {"row", [&](int row) { return driver.tapRow(0, row); }},
        {"accessory", [&](int row) { return driver.tapAccessory(0, row); }},
        {"hold", [&](int row) { return driver.holdRow(0, row); }},
    };
    for (const auto& [name, touch] : touches) {
        SCOPED_TRACE(name);
        table->setContentOffset({0, 0});
        table->setAllowsSelection(std::string(name) != "row");
        news.moves.clear();
        taps.clear();
        // Row 10 lies below the screen: a row that cannot take the touch leaves the list at the top.
        EXPECT_FALSE(touch(10 + (std::string(name) != "row")));
        EXPECT_EQ(table->contentOffset().y, 0);
        EXPECT_TRUE(news.moves.empty());
        EXPECT_TRUE(taps.empty());
        EXPECT_FALSE(menuShows());

        table->setAllowsSelection(true);
        ASSERT_TRUE(touch(10));
        const cg::Rect row = table->rectForRowAtIndexPath({0, 10});
        EXPECT_EQ(news.moves, (std::vector<std::string>{"drag", "lift at " + std::to_string(static_cast<int>(row.maxY() - table->bounds().height()))}));
        if (std::string(name) == "hold") {
            EXPECT_TRUE(menuShows());
            ASSERT_TRUE(driver.dismiss());
        } else {
            EXPECT_EQ(taps, (std::vector<std::string>{std::string("News ") + name + " 10"}));
        }
        settle();
        // In view already, the row is touched where it is.
        news.moves.clear();
        ASSERT_TRUE(touch(10));
        EXPECT_TRUE(news.moves.empty());
        if (menuShows()) {
            ASSERT_TRUE(driver.dismiss());
        }
        settle();
    }
}

TEST_F(ScreenDriverTests, BackPopsThePushedScreen) {
    EXPECT_FALSE(driver.tapBack());
    auto pushed = std::make_shared<ListScreen>(1, &taps);
    pushed->setTitle("Article");
    screens[0]->navigationController()->pushViewController(pushed, true);
    settle();
    EXPECT_TRUE(ns::contains(screen(), "Article row 0"));
    ASSERT_TRUE(driver.tapBack());
    settle();
    EXPECT_TRUE(ns::contains(screen(), "News row 0")) << screen();
}

TEST_F(ScreenDriverTests, SearchTypesInTheFieldOrOpensOneFirst) {
    auto typist = std::make_shared<Typist>(&taps);
    // No field, no search button: nothing to type in.
    EXPECT_FALSE(driver.search("Ferri"));

    // A search button presents a screen whose navigation bar holds the field.
    auto searchScreen = std::make_shared<ListScreen>(1, &taps);
    searchScreen->setTitle("Found");
    auto field = std::make_shared<ui::SearchBar>();
    field->setDelegate(typist);
    searchScreen->navigationItem()->setTitleView(field);
    std::weak_ptr<ListScreen> presenter = screens[0];
    screens[0]->navigationItem()->setLeftBarButtonItem(ui::BarButtonItem::initWithBarButtonSystemItem(
        ui::BarButtonSystemItem::Search, [presenter, searchScreen](ui::BarButtonItem&) {
            if (auto p = presenter.lock()) {
                p->presentViewController(ui::NavigationController::initWithRootViewController(searchScreen), true);
            }
        }));
    settle();
    ASSERT_TRUE(driver.search("Ferri"));
    settle();
    EXPECT_EQ(field->text(), "Ferri");
    // The field now shows: a second search types there without the button.
    ASSERT_TRUE(driver.search("Sanna"));
    EXPECT_EQ(taps, (std::vector<std::string>{"search Ferri", "search Sanna"}));
}

// A control that draws its own two parts and names them.
class Arrows : public ui::View {
public:
    explicit Arrows(std::vector<std::string>* taps) : ui::View(cg::Rect(0, 0, 70, 30)), taps_(taps) {
        // An inner control the named parts stand for.
        addSubview(std::make_shared<ui::SegmentedControl>(std::vector<ui::SegmentedControl::Item>{"inner"}));
    }
    std::vector<TapPart> tapParts() override {
        return {{"Up", [this] { taps_->push_back("up"); return true; }},
                {"Down", [this] { taps_->push_back("down"); return true; }}};
    }

private:
    std::vector<std::string>* taps_;
};

TEST_F(ScreenDriverTests, ACustomControlsPartsAreTappedByTheirNames) {
    screens[0]->navigationItem()->setRightBarButtonItem(ui::BarButtonItem::initWithCustomView(std::make_shared<Arrows>(&taps)));
    settle();
    ASSERT_TRUE(driver.tap("Down"));
    ASSERT_TRUE(driver.tap("Up"));
    EXPECT_EQ(taps, (std::vector<std::string>{"down", "up"}));
    // The parts stand for the control's own subviews.
    EXPECT_FALSE(driver.tap("inner"));
}

TEST_F(ScreenDriverTests, ScrollMovesTheListInFrontAScreenOrToAnEnd) {
    auto* table = screens[0]->table.get();
    auto visible = [&] { return table->indexPathsForVisibleRows(); };
    ASSERT_FALSE(visible().empty());
    EXPECT_EQ(visible().front().row, 0);
    ASSERT_TRUE(driver.scroll(host::ScreenDriver::ScrollDirection::Down));
    settle();
    const int firstAfterOneScreen = visible().front().row;
    EXPECT_GT(firstAfterOneScreen, 0);
    // One screen keeps a row of what was shown.
    EXPECT_LE(firstAfterOneScreen, 8);
    ASSERT_TRUE(driver.scroll(host::ScreenDriver::ScrollDirection::Bottom));
    settle();
    EXPECT_EQ(visible().back().row, 11);
    driver.takeNotes();
    ASSERT_TRUE(driver.scroll(host::ScreenDriver::ScrollDirection::Down));
    EXPECT_EQ(driver.takeNotes(), (std::vector<std::string>{"already at the bottom"}));
    ASSERT_TRUE(driver.scroll(host::ScreenDriver::ScrollDirection::Up));
    settle();
    EXPECT_LT(visible().back().row, 11);
    ASSERT_TRUE(driver.scroll(host::ScreenDriver::ScrollDirection::Top));
    settle();
    EXPECT_EQ(visible().front().row, 0);
    EXPECT_EQ(table->contentOffset().y, 0);
}

// Pages side by side that record which cell was tapped, as a grid would.
class Pages : public ui::ScrollView, public ui::CellGrid {
public:
    explicit Pages(std::vector<std::string>* taps) : ui::ScrollView(cg::Rect(0, 0, 320, 300)), taps_(taps) {
        setPagingEnabled(true);
        setContentSize({320 * 3, 300});
    }
    long numberOfCellsInGrid() const override { return 3; }
    long indexOfCellInView() const override { return static_cast<long>(contentOffset().x / 320); }
    bool bringCellIntoView(long index) override {
        if (index == indexOfCellInView()) return false;
        setContentOffset({320.0f * static_cast<cg::Float>(index), 0}, false);
        return true;
    }
    bool simulateTapOnCell(long index) override {
        taps_->push_back("cell " + std::to_string(index));
        return true;
    }

private:
    std::vector<std::string>* taps_;
};

TEST_F(ScreenDriverTests, SwipesTurnThePagesInFrontAndCellsAreTappedByNumber) {
    auto pages = std::make_shared<Pages>(&taps);
    screens[0]->view()->addSubview(pages);
    settle();
    ASSERT_TRUE(driver.swipe(true));
    settle();
    EXPECT_EQ(pages->contentOffset().x, 320);
    ASSERT_TRUE(driver.swipe(true));
    ASSERT_TRUE(driver.swipe(true));
    settle();
    EXPECT_EQ(pages->contentOffset().x, 640) << "no page after the last";
    ASSERT_TRUE(driver.swipe(false));
    settle();
    EXPECT_EQ(pages->contentOffset().x, 320);

    ASSERT_TRUE(driver.tapCell(2));
    EXPECT_EQ(taps, (std::vector<std::string>{"cell 2"}));
    auto missing = driver.tapCell(3);
    ASSERT_FALSE(missing);
    EXPECT_TRUE(ns::contains(missing.error().localizedDescription(), "no cell 3")) << missing.error().localizedDescription();
    for (const char* line : {"cell", "cell x", "swipe up", "swipe"}) {
        EXPECT_FALSE(host::Command::parse(line)) << line;
    }
}


// Controls that show only a picture go by its name without scale suffix and extension, or by the
// label the screen gives them; one of neither cannot be told and is not offered; "NAME N" reaches
// the Nth of controls that share a name.
TEST_F(ScreenDriverTests, PictureOnlyControlsGoByTheirPictureOrLabel) {
    auto picture = [](const std::string& name) {
        auto image = std::make_shared<cg::Image>(1, 1, std::vector<std::uint8_t>(4, 0), 1.0f);
        ui::setNameOfImage(image, name);
        return image;
    };
    auto button = [this](const std::string& recorded, cg::Float x) {
        auto b = std::make_shared<ui::Button>(cg::Rect(x, 0, 40, 30));
        b->addAction([this, recorded](ui::Control&) { taps.push_back(recorded); }, ui::kControlEventTouchUpInside);
        return b;
    };
    auto header = std::make_shared<ui::View>(cg::Rect(0, 0, 320, 30));
    auto arrow = button("arrow", 0);
    arrow->setImage(picture("JXCommonImages_forwardToolbarArrow@2x.png"), ui::kControlStateNormal);
    auto close = button("close", 40);
    close->setImage(picture("closeButton.png"), ui::kControlStateNormal);
    close->setAccessibilityLabel("Close");
    auto secondArrow = button("second arrow", 80);
    secondArrow->setImage(picture("JXCommonImages_forwardToolbarArrow.png"), ui::kControlStateNormal);
    auto unnamed = button("unnamed", 120);
    for (const auto& b : {arrow, close, secondArrow, unnamed}) header->addSubview(b);
    screens[0]->table->setTableHeaderView(header);
    auto crest = std::make_shared<ui::SegmentedControl>(std::vector<ui::SegmentedControl::Item>{picture("teamBigIcon_cagliari.png")});
    crest->setMomentary(true);
    crest->addAction([this](ui::Control&) { taps.push_back("crest"); }, ui::kControlEventValueChanged);
    screens[0]->navigationItem()->setTitleView(crest);
    settle();

    for (const std::string text : {"forwardToolbarArrow", "Close", "forwardToolbarArrow 2", "teamBigIcon_cagliari"}) {
        auto tapped = driver.tap(text);
        EXPECT_TRUE(tapped) << text << ": " << (tapped ? "" : tapped.error().localizedDescription());
    }
    // The front-most of the two arrows (the one added last) is the first.
    EXPECT_EQ(taps, (std::vector<std::string>{"second arrow", "close", "arrow", "crest"}));
    // The note of the first tap says how to reach the other arrow.
    auto notes = driver.takeNotes();
    ASSERT_FALSE(notes.empty());
    EXPECT_TRUE(ns::contains(notes.front(), "(\"forwardToolbarArrow 2\")")) << notes.front();
    // A number past them lists them; the printout shows the label, and leaves the unnamed one out.
    auto past = driver.tap("forwardToolbarArrow 3");
    ASSERT_FALSE(past);
    EXPECT_TRUE(ns::contains(past.error().localizedDescription(), "\"forwardToolbarArrow 2\" \"JXCommonImages_forwardToolbarArrow\""))
        << past.error().localizedDescription();
    EXPECT_TRUE(ns::contains(screen(), "button \"Close\"\n")) << screen();
    EXPECT_FALSE(ns::contains(screen(), "button\n")) << screen();
    auto missing = driver.tap("nothing here");
    ASSERT_FALSE(missing);
    EXPECT_FALSE(ns::contains(missing.error().localizedDescription(), "\"\"")) << missing.error().localizedDescription();
}

// Tapping the segment already selected changes nothing and is no error, as on the device.
TEST_F(ScreenDriverTests, TheSelectedSegmentTakesATapThatChangesNothing) {
    auto segments = std::make_shared<ui::SegmentedControl>(std::vector<ui::SegmentedControl::Item>{"Standings", "Calendar"});
    segments->setSelectedSegmentIndex(0);
    segments->addAction([this](ui::Control& c) {
        taps.push_back("segment " + std::to_string(static_cast<ui::SegmentedControl&>(c).selectedSegmentIndex()));
    }, ui::kControlEventValueChanged);
    screens[0]->navigationItem()->setTitleView(segments);
    settle();
    for (const std::string text : {"Calendar", "Calendar", "Standings"}) {
        auto tapped = driver.tap(text);
        EXPECT_TRUE(tapped) << text << ": " << (tapped ? "" : tapped.error().localizedDescription());
    }
    EXPECT_EQ(taps, (std::vector<std::string>{"segment 1", "segment 0"}));
    ASSERT_TRUE(driver.tapTab("News"));  // the tab shown, again
}

// What holds the front takes every touch: an action sheet, or a view laid over the whole window.
// Every command that wants what is behind fails naming it and what closes it.
TEST_F(ScreenDriverTests, WhatHoldsTheFrontTakesEveryTouchUntilClosed) {
    struct Answer : ui::ActionSheetDelegate {
        std::vector<std::string>* taps;
        void actionSheetClickedButtonAtIndex(ui::ActionSheet&, int index) override { taps->push_back("sheet " + std::to_string(index)); }
    };
    auto answer = std::make_shared<Answer>();
    answer->taps = &taps;
    auto behindFails = [this](const std::string& naming) {
        std::vector<std::pair<std::string, ns::Result<void>>> calls = {
            {"row", driver.tapRow(0, 1)},
            {"tab", driver.tapTab("Results")},
            {"tap", driver.tap("News row 2")},
            {"scroll", driver.scroll(host::ScreenDriver::ScrollDirection::Down)},
            {"more", driver.tapLastRow()},
            {"back", driver.tapBack()},
        };
        for (const auto& [name, result] : calls) {
            ASSERT_FALSE(result) << name;
            EXPECT_TRUE(ns::contains(result.error().localizedDescription(), naming)) << name << ": " << result.error().localizedDescription();
        }
    };

    auto sheet = std::make_shared<ui::ActionSheet>("Share", answer, "Cancel", std::nullopt, std::vector<std::string>{"Mail"});
    sheet->showInView(window.get());
    settle();
    behindFails("the action sheet \"Share\" is in front; close it first: tap \"Mail\" or \"Cancel\", or dismiss");
    EXPECT_TRUE(taps.empty());
    ASSERT_TRUE(driver.dismiss());
    EXPECT_EQ(taps, (std::vector<std::string>{"sheet 1"}));
    EXPECT_FALSE(driver.dismiss());  // nothing left to dismiss
    ASSERT_TRUE(driver.tapRow(0, 1));

    // A page laid over the whole window, with its own close button.
    taps.clear();
    auto page = std::make_shared<ui::View>(window->bounds());
    page->setAccessibilityLabel("ad's landing page");
    auto close = std::make_shared<ui::Button>(cg::Rect(0, 440, 40, 40));
    close->setAccessibilityLabel("Close");
    close->addAction([weak = std::weak_ptr<ui::View>(page)](ui::Control&) {
        if (auto shown = weak.lock()) shown->removeFromSuperview();
    }, ui::kControlEventTouchUpInside);
    page->addSubview(close);
    window->addSubview(page);
    settle();
    behindFails("the ad's landing page is in front; close it first: tap \"Close\"");
    ASSERT_TRUE(driver.tap("Close"));
    settle();
    ASSERT_TRUE(driver.tapRow(0, 2));
    EXPECT_EQ(taps, (std::vector<std::string>{"News row 2"}));

    // A view over part of the window leaves the rest within reach.
    auto strip = std::make_shared<ui::View>(cg::Rect(0, 0, 320, 100));
    window->addSubview(strip);
    settle();
    EXPECT_TRUE(driver.tapRow(0, 3));
}

TEST_F(ScreenDriverTests, APopoverLetsTouchesThroughOnlyToItsPassthroughViewsAndClosesAtDismiss) {
    struct Keeper : ui::PopoverControllerDelegate {
        bool allows = false;
        int dismissals = 0;
        bool popoverControllerShouldDismissPopover(ui::PopoverController&) override { return allows; }
        void popoverControllerDidDismissPopover(ui::PopoverController&) override { ++dismissals; }
    };
    auto keeper = std::make_shared<Keeper>();
    auto content = std::make_shared<ui::ViewController>();
    auto popover = ui::PopoverController::initWithContentViewController(content);
    popover->setPopoverContentSize({200, 100});
    popover->setDelegate(keeper);
    popover->setPassthroughViews({screens[0]->table});
    popover->presentPopoverFromRect(cg::Rect(0, 300, 10, 10), window.get(), ui::kPopoverArrowDirectionAny, false);
    settle();

    ASSERT_TRUE(driver.tapRow(0, 1));
    EXPECT_EQ(taps, (std::vector<std::string>{"News row 1"}));
    auto behind = driver.tapTab("Results");
    ASSERT_FALSE(behind);
    EXPECT_EQ(behind.error().localizedDescription(), "the popover from rect is in front; close it first: dismiss");

    // Its delegate may keep it open; then it closes and the delegate hears of it.
    auto kept = driver.dismiss();
    ASSERT_FALSE(kept);
    EXPECT_EQ(kept.error().localizedDescription(), "the popover from rect stays open at a tap beside it");
    EXPECT_TRUE(popover->isPopoverVisible());
    keeper->allows = true;
    ASSERT_TRUE(driver.dismiss());
    EXPECT_FALSE(popover->isPopoverVisible());
    EXPECT_EQ(keeper->dismissals, 1);
    EXPECT_TRUE(driver.tapTab("Results"));
}

}  // namespace
}  // namespace screen_driver_tests
