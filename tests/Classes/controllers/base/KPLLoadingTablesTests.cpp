/*
 * Drives a paged table screen through loading, paging, row selection, errors and thumbnails.
 * PagedList serves its rows from plain vectors and fetches nothing itself: a test calls show(),
 * which starts the first load, then arrive(), which stores the sections and reports the load as
 * finished. Thumbnails take the real path through queue, memory and file cache, against a loopback
 * server that counts hits or a fake protocol that never answers. Work on the run loop is finished
 * with runUntilIdle() before results are read, except where a test looks at the state in between.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include "Classes/controllers/base/KPLLoadingZebraPagedTableViewController.h"
#include "Classes/controllers/base/KPLNavigationController.h"
#include "Classes/services/KPLParameters.h"
#include "Classes/views/KPLNibs.h"
#include "platform/foundation/FileManager.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Application.h"
#include "platform/ui/Device.h"
#include "platform/ui/Nib.h"
#include "platform/ui/ScreenPrinter.h"
#include "platform/ui/Window.h"
#include "testing/FakeURLProtocol.h"
#include "testing/LoopbackFeedServer.h"
#include "testing/MainLoop.h"
#include "testing/TestEnvironment.h"
#include "toolkit/cache/JXKImageFetcher.h"

namespace kpl_loading_tables_tests {
namespace {

// A paged list of titled rows in sections; each row may have a thumbnail address.
class PagedList : public KPLLoadingZebraPagedTableViewController {
public:
    NS_CLASS_NAME(PagedList)
    PagedList() : KPLLoadingZebraPagedTableViewController("", "KP&L") {}

    // Has to be changed together with a call to didFinishLoadingContents(), as arrive() does, or
    // the table keeps showing the old rows.
    std::vector<std::vector<std::string>> sections;
    std::map<ui::IndexPath, std::string> thumbnails;
    bool morePages = true;
    bool thumbnailsOn = false;
    // Reasons in the order of the loads. The tests here meet 1 for the first load, 5 for the next
    // page and 4 for a reload.
    std::vector<int> loads;
    std::vector<ui::IndexPath> selected;

    // The base method does the visible work, such as hiding the table and starting the spinner.
    // Nothing is requested, so the screen stays in its loading state until the test calls arrive()
    // or reports an error.
    void loadContentsForReason(KPLLoadingContentsReason reason) override {
        KPLLoadingZebraPagedTableViewController::loadContentsForReason(reason);
        loads.push_back(reason);
    }
    int numberOfSectionsOfContent() override { return static_cast<int>(sections.size()); }
    int numberOfRowsOfContentInSection(int s) override { return static_cast<int>(sections[static_cast<std::size_t>(s)].size()); }
    // The more row has a section of its own right behind the content: with two content sections, 0
    // and 1, it is section 2.
    int indexOfMoreSection() override { return numberOfSectionsOfContent(); }
    bool shouldDisplayMoreRow() override { return morePages; }
    // Text and image are both set on each call, a null image included, because a reused cell would
    // otherwise keep the thumbnail of the row it showed before.
    std::shared_ptr<ui::TableViewCell> cellForContentAtIndexPath(ui::IndexPath ip) override {
        auto cell = tableView()->dequeueReusableCellWithIdentifier("Row");
        if (!cell) cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, "Row");
        cell->textLabel()->setText(sections[static_cast<std::size_t>(ip.section)][static_cast<std::size_t>(ip.row)]);
        cell->imageView()->setImage(thumbnailForRowAtIndexPath(ip, false));
        return cell;
    }
    void didSelectContentAtIndexPath(ui::IndexPath ip) override { selected.push_back(ip); }
    bool usesThumbnails() override { return thumbnailsOn; }
    // A row without an entry in the map has no thumbnail, which is why tests that leave the map
    // empty cause no downloads.
    std::optional<ns::URL> thumbnailURLForRowAtIndexPath(ui::IndexPath ip) override {
        auto it = thumbnails.find(ip);
        if (it == thumbnails.end()) return std::nullopt;
        return ns::URL::withString(it->second);
    }
    void updateCell(ui::TableViewCell& cell, const std::shared_ptr<cg::Image>& image) override { cell.imageView()->setImage(image); }
};

class KPLLoadingTablesTests : public testing::TestEnvironment {
protected:
    std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>(cg::Rect(0, 0, 320, 480));
    std::shared_ptr<PagedList> list = std::make_shared<PagedList>();

    void SetUp() override {
        // Advertising is off so that no screen here waits for a location before it loads.
        KPLParameters::setSharedInstance(std::make_shared<KPLParameters>(ns::Value::Dictionary{
            {"KPLAdvertisingSupported", ns::Value(false)}, {"KPLBaseHost", ns::Value("kpl-demo.example")}}));
        ui::Nib::registerBuilder("KP&L", "PagedList", [](const std::shared_ptr<ns::Object>& owner, const ns::Value&) {
            return KPLNibs::loadingTableScreen(owner, true);
        });
        ui::Application::sharedApplication()->launch();
    }
    // The title is set first because the screen uses it in two places: the navigation bar and the
    // text of the more row, "More News...".
    void show() {
        list->setTitle("News");
        window->setRootViewController(KPLNavigationController::initWithRootViewController(list));
        window->makeKeyAndVisible();
    }
    // The sections replace the old ones instead of being added to them, so a second page is
    // delivered as the whole list: 24 titles after 12, not 12 more. They must be stored before the
    // call, which makes the table read them.
    void arrive(std::vector<std::vector<std::string>> sections) {
        list->sections = std::move(sections);
        list->didFinishLoadingContents();
    }
    static std::vector<std::string> titles(int count, const std::string& prefix) {
        std::vector<std::string> out;
        for (int i = 0; i < count; ++i) out.push_back(prefix + " " + std::to_string(i));
        return out;
    }
};

TEST_F(KPLLoadingTablesTests, RowsAlternateDarkAndLightAcrossSections) {
    show();
    arrive({titles(3, "A"), titles(2, "B")});
    auto table = list->tableView();
    auto dark = list->darkBackgroundColor(), light = list->lightBackgroundColor();
    // Shading follows the position in the whole table, not in the section. Row {1, 0} comes after
    // three rows, so its position is 3, which is odd and light. The more row {2, 0} is at position
    // 5 and takes part in the same pattern.
    const std::pair<ui::IndexPath, cg::Color> expected[] = {
        {{0, 0}, dark}, {{0, 1}, light}, {{0, 2}, dark}, {{1, 0}, light}, {{1, 1}, dark}, {{2, 0}, light}};
    for (const auto& [ip, colour] : expected) {
        auto cell = table->cellForRowAtIndexPath(ip);
        ASSERT_NE(cell, nullptr) << ip.description();
        EXPECT_EQ(cell->backgroundColor(), colour) << ip.description();
    }
    EXPECT_EQ(dark, cg::Color::white(0.702f));
    // Three rows of section 0 plus one row of section 1 come before {1, 1}.
    EXPECT_EQ(list->rowsCountBeforeIndexPath({1, 1}), 4);
    // A section that does not exist gives 0 and no out-of-range access to the sections.
    EXPECT_EQ(list->rowsCountBeforeIndexPath({9, 0}), 0);
    EXPECT_EQ(table->cellForRowAtIndexPath({2, 0}), list->moreCell());
    EXPECT_EQ(list->lastIndexPath(), (ui::IndexPath{2, 0}));
    // Without a next page the last section is empty and holds no more cell.
    list->morePages = false;
    list->didFinishLoadingContents();
    // The more section remains with zero rows, so section numbers stay the same whether or not
    // there is a next page.
    EXPECT_EQ(table->numberOfSections(), 3);
    EXPECT_EQ(table->numberOfRowsInSection(2), 0);
    EXPECT_EQ(list->lastIndexPath(), std::nullopt);
}

TEST_F(KPLLoadingTablesTests, TheMoreRowAsksForTheNextPageAndKeepsTheTableVisible) {
    show();
    EXPECT_TRUE(list->tableView()->isHidden());  // the first load hides it
    arrive({titles(12, "A")});
    auto table = list->tableView();
    // Twelve rows of 44 points make 528, more than the window's 480, so the table can really be
    // scrolled. A table at the top would make the later offset check meaningless.
    table->setContentOffset({0, 200});
    table->scrollToRowAtIndexPath({1, 0}, ui::TableViewScrollPosition::Bottom, false);
    ASSERT_TRUE(table->simulateTapOnRow({1, 0}));
    // The first load came from showing the list and the second from the tap, which asks for the
    // next page and leaves the visible rows alone.
    EXPECT_EQ(list->loads, (std::vector<int>{1, 5}));
    EXPECT_FALSE(table->isHidden());
    EXPECT_GT(table->contentOffset().y, 0);
    EXPECT_TRUE(list->moreCell()->spinner()->isAnimating());
    EXPECT_FALSE(table->indexPathForSelectedRow());  // the more row is deselected
    EXPECT_TRUE(list->loadingLabel()->isHidden());  // no loading label for the next page
    arrive({titles(24, "A")});
    EXPECT_FALSE(list->moreCell()->spinner()->isAnimating());
    // A reload (reason 4) hides the table and scrolls it to the top.
    list->reloadBarButtonItemPressed(*list->reloadBarButtonItem());
    EXPECT_TRUE(table->isHidden());
    EXPECT_EQ(table->contentOffset().y, 0);
    EXPECT_FALSE(list->moreCell()->spinner()->isAnimating());
}

TEST_F(KPLLoadingTablesTests, TheTabletSelectsTheContentRowAgainAfterTheMoreRow) {
    // The idiom is set before the list is shown, so the screen is a tablet screen from the start.
    ui::Device::currentDevice()->setUserInterfaceIdiom(ui::UserInterfaceIdiom::Pad);
    show();
    arrive({titles(3, "A")});
    auto table = list->tableView();
    table->simulateTapOnRow({0, 1});
    // Tapping the more row takes the selection away from {0, 1}. The list remembers that row and
    // selects it again once the delay has passed.
    table->simulateTapOnRow({1, 0});
    EXPECT_FALSE(table->indexPathForSelectedRow());
    advance(KPLLoadingZebraPagedTableViewController::kReselectionDelay);
    EXPECT_EQ(table->indexPathForSelectedRow(), (ui::IndexPath{0, 1}));
    // Selecting the row again does not count as a tap: didSelectContentAtIndexPath() ran once, for
    // the user's own selection.
    EXPECT_EQ(list->selected, (std::vector<ui::IndexPath>{{0, 1}}));
    // When the remembered row is gone by then (a shorter first page), nothing is selected.
    table->simulateTapOnRow({0, 2});
    table->simulateTapOnRow({1, 0});
    // The shorter page arrives before the delay ends. Row {0, 2} no longer exists in a section of
    // one row, so the delayed step must check the row before selecting it.
    arrive({titles(1, "B")});
    advance(KPLLoadingZebraPagedTableViewController::kReselectionDelay);
    EXPECT_FALSE(table->indexPathForSelectedRow());
}

TEST_F(KPLLoadingTablesTests, ThePrinterShowsTheLoadingLabelTheErrorAndTheRows) {
    show();
    EXPECT_EQ(ui::ScreenPrinter::print(),
              "screen phone portrait 320x480\n"
              "navigation bar: title [image navBarLogo.png]\n"
              "spinner label \"Loading...\"\n");
    // The description of the error becomes the text on the screen and takes the place of the
    // spinner and its label.
    list->didFailLoadingContentsWithError(ns::Error::withDescription(ns::kURLErrorDomain, ns::kURLErrorNotConnectedToInternet,
                                                                    "The Internet connection appears to be offline."));
    EXPECT_EQ(ui::ScreenPrinter::print(),
              "screen phone portrait 320x480\n"
              "navigation bar: title [image navBarLogo.png]\n"
              "label \"The Internet connection appears to be offline.\"\n");
    // The logo is the title view and covers the title text. Both the setting and the view already
    // installed have to go before "News" is printed.
    list->setShowsApplicationLogo(false);
    list->navigationItem()->setTitleView(nullptr);
    arrive({{"Derby tonight", "Coach speaks"}});
    EXPECT_EQ(ui::ScreenPrinter::print(),
              "screen phone portrait 320x480\n"
              "navigation bar: title \"News\"\n"
              "table\n"
              "  row 0 0 \"Derby tonight\"\n"
              "  row 0 1 \"Coach speaks\"\n"
              "  row 1 0 \"More News...\"\n");
}

TEST_F(KPLLoadingTablesTests, ADisclaimerSetAfterTheViewLoadedWaitsForTheNextLoad) {
    // Set before show(), because the footer is built when the view loads and takes the disclaimer
    // it finds then.
    list->setDisclaimer("Photos by the outlet");
    show();
    auto footer = list->tableView()->tableFooterView();
    ASSERT_EQ(footer->subviews().size(), 1u);
    auto label = std::static_pointer_cast<ui::Label>(footer->subviews().front());
    EXPECT_EQ(label->text(), "Photos by the outlet");
    // The label leaves 7 points on each side of the 320 point width: 7 + 306 + 7.
    EXPECT_EQ(label->frame(), cg::Rect(7, 0, 306, 40));
    EXPECT_EQ(label->numberOfLines(), 2);
    list->setDisclaimer("Another");
    arrive({titles(2, "A")});
    EXPECT_EQ(std::static_pointer_cast<ui::Label>(list->tableView()->tableFooterView()->subviews().front())->text(),
              "Photos by the outlet");
    // Without a disclaimer the table still gets a footer, one point high. Calling view() is enough
    // to load it; no window is needed.
    auto plain = std::make_shared<PagedList>();
    plain->view();
    EXPECT_EQ(plain->tableView()->tableFooterView()->frame().height(), 1);
}

class KPLLoadingTablesThumbnailTests : public KPLLoadingTablesTests {
protected:
    testing::LoopbackFeedServer server;
    std::string png;

    // The base SetUp runs first because it installs the parameters and the nib. Thumbnails are
    // switched on before a test can show the list.
    void SetUp() override {
        KPLLoadingTablesTests::SetUp();
        // Two by two pixels of four bytes each take 16 bytes.
        auto image = cg::Image::withPixels(2, 2, std::vector<std::uint8_t>(16, 200));
        auto data = image->PNGRepresentation();
        png.assign(data->begin(), data->end());
        list->thumbnailsOn = true;
    }
    // 30 rows of 44 pt; the rows 3 and 4 share one image.
    void arriveWithThumbnails() {
        std::vector<std::string> rows = titles(30, "N");
        // Row 4 gets the address of row 3, so that route is set twice with the same answer and
        // /thumbs/4.png is never requested. Addresses and routes are complete before arrive()
        // makes the table ask for them.
        for (int i = 0; i < 30; ++i) {
            std::string path = "/thumbs/" + std::to_string(i == 4 ? 3 : i) + ".png";
            list->thumbnails[{0, i}] = server.url(path);
            server.route(path, {200, "image/png", png});
        }
        arrive({rows});
    }
    // Takes the number in the image path, which equals the row except for row 4; ask for 3 there.
    int hits(int image) { return server.hitCount("/thumbs/" + std::to_string(image) + ".png"); }
};

TEST_F(KPLLoadingTablesThumbnailTests, VisibleRowsGetTheirThumbnailsFromTheServerOnceEach) {
    show();
    arriveWithThumbnails();
    auto table = list->tableView();
    auto visible = table->indexPathsForVisibleRows();
    ASSERT_GE(visible.size(), 8u);
    runUntilIdle();
    for (const auto& ip : visible) {
        EXPECT_NE(table->cellForRowAtIndexPath(ip)->imageView()->image(), nullptr) << ip.description();
        // Row 4 has no path of its own. The single hit checked for row 3 covers both rows, which
        // proves that they share one download.
        if (ip.row != 4) {
            EXPECT_EQ(hits(ip.row), 1) << ip.row;
        }
    }
    EXPECT_EQ(hits(20), 0);  // not on screen
    // The same rows again come from memory: no second request.
    list->downloadThumbnailsForVisibleRows();
    table->reloadData();
    runUntilIdle();
    EXPECT_EQ(hits(0), 1);
    EXPECT_NE(table->cellForRowAtIndexPath({0, 0})->imageView()->image(), nullptr);
    // The files stay after the memory is emptied; the file cache answers without the network.
    list->removeDownloadedThumbnailsFromMemory();
    list->downloadThumbnailsForVisibleRows();
    runUntilIdle();
    EXPECT_EQ(hits(0), 1);
}

// A memory warning empties the thumbnails' memory: a row shown again (reloaded, or a whole reload)
// asks for its thumbnail again and gets it from the file cache, without the network.
TEST_F(KPLLoadingTablesThumbnailTests, RowsShownAgainAfterAMemoryWarningGetTheirThumbnailsBack) {
    show();
    arriveWithThumbnails();
    runUntilIdle();
    auto table = list->tableView();
    ASSERT_NE(table->cellForRowAtIndexPath({0, 1})->imageView()->image(), nullptr);
    // The two reload calls reach the cell in different ways, and both must lead to a new request
    // for the thumbnail.
    const std::vector<std::function<void()>> reloads = {[&] { table->reloadRowsAtIndexPaths({{0, 1}}, ui::TableViewRowAnimation::None); },
                                                        [&] { table->reloadData(); }};
    for (std::size_t i = 0; i < reloads.size(); ++i) {
        SCOPED_TRACE(i == 0 ? "one row reloaded" : "the whole table reloaded");
        ui::Application::sharedApplication()->receiveMemoryWarning();
        runUntilIdle();
        reloads[i]();
        // The file is read asynchronously, so the new cell starts without an image. Checking
        // before the run loop turns also proves that the warning really emptied the memory.
        EXPECT_EQ(table->cellForRowAtIndexPath({0, 1})->imageView()->image(), nullptr);  // until the file is read
        runUntilIdle();
        EXPECT_NE(table->cellForRowAtIndexPath({0, 1})->imageView()->image(), nullptr);
        // The count runs through both rounds: 1 is the download from before the first warning.
        EXPECT_EQ(hits(1), 1);
    }
}

TEST_F(KPLLoadingTablesThumbnailTests, AThumbnailLongerThanAThumbnailIsIsNeitherShownNorKept) {
    // The list is filled before it is shown, so the routes of rows 0 and 1 can be replaced before
    // the run loop starts any download.
    arriveWithThumbnails();
    // Pictures followed by a megabyte of padding: they decode, but no thumbnail is that long.
    testing::LoopbackFeedServer::Answer padded{200, "image/png", png + std::string(1024 * 1024, '\0')};
    server.route("/thumbs/0.png", padded);
    // Row 0 announces its length, so it can be refused from the header. Row 1 does not, so the
    // excess shows only while bytes arrive. Both ways must end without an image.
    padded.announceLength = false;
    server.route("/thumbs/1.png", padded);
    show();
    runUntilIdle();
    auto table = list->tableView();
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 0})->imageView()->image(), nullptr);
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 1})->imageView()->image(), nullptr);
    EXPECT_NE(table->cellForRowAtIndexPath({0, 2})->imageView()->image(), nullptr);
    auto files = ns::FileManager::defaultManager()->contentsOfDirectoryAtPath(list->thumbnailsFileCacheContainerURL().path());
    ASSERT_TRUE(files.ok());
    // Row 2 loaded normally, so at least one file must be there. An empty folder would let the
    // loop below pass without checking anything.
    EXPECT_FALSE(files->empty());
    for (const auto& name : *files) {
        auto bytes = ns::FileManager::defaultManager()->contentsAtPath(list->thumbnailsFileCacheContainerURL().path() + "/" + name);
        ASSERT_TRUE(bytes) << name;
        // Each file must be the bare picture, byte for byte. One padded answer in the folder would
        // be a megabyte longer and fail here.
        EXPECT_EQ(std::string(bytes->begin(), bytes->end()), png) << name;
    }
}

TEST_F(KPLLoadingTablesThumbnailTests, AThumbnailDrippingFromASlowHostFailsSoonAndTheNextOnesLoad) {
    arriveWithThumbnails();
    // A few bytes a second, for minutes: the host would hold the one-at-a-time queue that long.
    testing::LoopbackFeedServer::Answer dripping{200, "image/png", png + std::string(1000, '\0')};
    dripping.dripInterval = 0.2;
    server.route("/thumbs/0.png", dripping);
    show();
    const auto start = std::chrono::steady_clock::now();
    auto table = list->tableView();
    // The 60 seconds only keep a failing test from hanging. The real bound is the 20 seconds
    // checked next, measured on the steady clock from just after show().
    ASSERT_TRUE(testing::runMainLoopUntil([&] { return table->cellForRowAtIndexPath({0, 1})->imageView()->image() != nullptr; }, 60));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 0})->imageView()->image(), nullptr);
}

TEST_F(KPLLoadingTablesThumbnailTests, ScrollingPastRowsDoesNotDownloadTheirThumbnails) {
    show();
    arriveWithThumbnails();
    auto table = list->tableView();
    // A fast drag through the middle, ending near the bottom.
    table->simulateDrag({0, 300}, cg::Point{0, 900});
    // Downloads are judged once the table has come to rest, so the deceleration has to run out
    // first.
    advance(ui::kDecelerationDuration);
    runUntilIdle();
    auto visible = table->indexPathsForVisibleRows();
    for (const auto& ip : visible) EXPECT_EQ(hits(ip.row == 4 ? 3 : ip.row), 1) << ip.row;
    // These rows passed by during the drag and were never at rest on screen. Rows 0 to 7 are left
    // out because they were visible at the start; the second half deals with them.
    for (int row = 8; row < visible.front().row; ++row) EXPECT_EQ(hits(row), 0) << row;
    // Downloads queued for rows that scrolled away before they started are skipped.
    table->setContentOffset({0, 0});
    list->downloadThumbnailsForVisibleRows();
    // Moves to row 20 (880 / 44) before the run loop has turned, so the downloads just queued for
    // the top rows have lost their rows.
    table->setContentOffset({0, 880});
    runUntilIdle();
    int started = 0;
    for (int row = 0; row < 8; ++row) started += hits(row);
    // One download may already have been under way when the rows left the screen; it is allowed to
    // finish.
    EXPECT_LE(started, 1);
}

// Only the thumbnails go, by the name the cache gives them: a file someone keeps in the folder stays.
TEST_F(KPLLoadingTablesThumbnailTests, OldThumbnailFilesGoWhenTheApplicationGoesToTheBackground) {
    show();
    auto files = ns::FileManager::defaultManager();
    const ns::URL container = list->thumbnailsFileCacheContainerURL();
    // No thumbnail has been downloaded in this test, so the folder is created by hand.
    ASSERT_TRUE(files->createDirectoryAtPath(container.path(), true).ok());
    // Asks the cache for the file name it would use, so the test's files are recognised as
    // thumbnails without the test knowing the naming scheme.
    auto thumbnail = [&](const char* address) {
        return JXKObjectCache::standardFileCacheURLForStringKey(address, container).lastPathComponent();
    };
    struct Case {
        std::string name;
        double age;
        bool kept;
    };
    // The limit is one day and includes it: 23 hours stays, 24 hours goes. The other two files are
    // twice as old and stay because of their names.
    const Case cases[] = {{thumbnail("http://img.kpl-demo.example/t/recent.png"), 23 * 3600, true},
                          {thumbnail("http://img.kpl-demo.example/t/old.png"), 24 * 3600, false},
                          {"notes.txt", 48 * 3600, true},
                          {".hidden", 48 * 3600, true}};
    for (const auto& c : cases) {
        std::string path = container.path() + "/" + c.name;
        ASSERT_TRUE(files->writeAtomically(path, ns::Data{1, 2, 3}).ok());
        // The date is set after the write, since writing the file would make it new again.
        ASSERT_TRUE(files->setModificationDate(ns::Date::now().addingTimeInterval(-c.age), path).ok());
    }
    ui::Application::sharedApplication()->enterBackground();
    for (const auto& c : cases) EXPECT_EQ(files->fileExistsAtPath(container.path() + "/" + c.name), c.kept) << c.name;
}

TEST_F(KPLLoadingTablesTests, AListThatGoesAwayStopsItsThumbnailLoadsAndFreesThem) {
    using testing::FakeURLProtocol;
    FakeURLProtocol::install();
    // An empty answer leaves the request pending, which holds the first load open and the others
    // queued behind it.
    FakeURLProtocol::respondWith([](const net::URLRequest&) { return std::optional<FakeURLProtocol::Answer>(); });
    list->thumbnailsOn = true;
    for (int row = 0; row < 3; ++row) list->thumbnails[{0, row}] = "http://img.kpl-demo.example/t/" + std::to_string(row) + ".png";
    show();
    arrive({titles(3, "A")});
    runUntilIdle();
    // One loads (the server keeps it waiting), the others wait in the queue.
    ASSERT_EQ(FakeURLProtocol::pendingRequests().size(), 1u);
    auto waiting = FakeURLProtocol::pendingRequests().front();
    // Weak pointers, so that the test does not itself keep alive the connections whose release it
    // checks.
    std::vector<std::weak_ptr<JXKURLConnection>> loads;
    for (const auto& connection : list->thumbnailsFetcher()->connectionQueue()->connections()) loads.push_back(connection);
    ASSERT_EQ(loads.size(), 3u);

    // The window and the fixture both hold the list, so both references must be dropped before it
    // can go away.
    window->setRootViewController(nullptr);
    list.reset();
    runUntilIdle();
    EXPECT_TRUE(waiting->isStopped());
    // Still the one request from before: the two queued loads were dropped and did not start when
    // the first one was stopped.
    EXPECT_EQ(FakeURLProtocol::totalRequestCount(), 1);
    for (const auto& load : loads) EXPECT_TRUE(load.expired());
}

}  // namespace
}  // namespace kpl_loading_tables_tests
