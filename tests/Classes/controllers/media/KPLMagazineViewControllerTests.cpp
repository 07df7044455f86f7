/*
 * Checks the magazine issue list, the PDF viewer and the details page by faking the server,
 * tapping rows and alert buttons, and reading back cells, requests and the printed screen.
 * servePages decides the answer to a feed request from its "start", showMagazine puts a fresh
 * controller on screen and waits until the main loop is idle, and cellAt and starts then read the
 * result. Answers have to be registered before showMagazine, since showing the list sends the
 * first page request. Downloaded issues are files in the KPLMagazine folder under the caches
 * directory, so a test can prepare a damaged issue by writing that file first.
 */
#include "Classes/controllers/media/KPLMagazineViewController.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "Classes/controllers/media/KPLMagazineIssueViewController.h"
#include "Classes/controllers/media/views/KPLMagazineCell.h"
#include "platform/foundation/FileManager.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "testing/SourcePaths.h"
#include "tests/Classes/controllers/media/MediaScreensTestSupport.h"

namespace kpl_magazine_view_controller_tests {
namespace {

using mediatest::FakeURLProtocol;

// The page answers and starts() both pick feed requests by this prefix. PDF and cover addresses
// share the host but not the path, so they are not counted as pages.
constexpr const char* kFeed = "http://magazine.kpl-services.example/webservice/v1/";

// The day is 1 + number % 9, which stays between 1 and 9, so the fixed "0" before it gives a
// two-digit day: issue 8 is dated the 9th and issue 9 the 1st. Without a PDF the <pdf> element is
// missing, but the size is still sent. The default size is 1.5 * 1024 * 1024 bytes, which the row
// shows as "1.5 MB".
std::string magazineNode(int number, bool withPDF = true, std::int64_t size = 1572864) {
    std::string code = "mag-" + std::to_string(number);
    return "<magazine><id>" + code + "</id><title>Issue " + std::to_string(number) + "</title>" +
           "<date>2013-10-0" + std::to_string(1 + number % 9) + "T10:15:00+02:00</date>" +
           (withPDF ? "<pdf>http://magazine.kpl-services.example/pdf/" + code + ".pdf</pdf>" : "") +
           "<pdf-size>" + std::to_string(size) + "</pdf-size><summary>Inside issue " + std::to_string(number) + "</summary></magazine>";
}

// Builds issues first to first + count - 1. The first issue of a page announces size 0, which
// gives the tests a row without a size. The default -1 matches no issue number in use, so each
// issue then has a PDF; page(20, 20, 25) gives issues 20 to 39 with 25 lacking one.
std::string page(int first, int count, int withoutPDF = -1) {
    std::string xml = "<?xml version='1.0'?><vqs><magazines>";
    for (int n = first; n < first + count; ++n) xml += magazineNode(n, n != withoutPDF, n == first ? 0 : 1572864);
    return xml + "</magazines></vqs>";
}

// Binary mode keeps the bytes as they are on disk. If the file cannot be opened the result is an
// empty string and not an exception, so a missing fixture shows up later as a failed download.
std::string fixturePDF() {
    std::ifstream in(::testing::fixturesDir() + "/media/issue_3_pages.pdf", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class KPLMagazineViewControllerTests : public mediatest::MediaScreenTest {
protected:
    void SetUp() override {
        MediaScreenTest::SetUp();
        // Cover pictures get a definite 404, so no test depends on a picture arriving.
        FakeURLProtocol::respondToPrefix("http://magazine.kpl-services.example/covers/", FakeURLProtocol::Answer::text("", 404));
    }

    // Answers each page request by its "start" (nullopt: left pending).
    static void servePages(std::function<std::optional<std::string>(int start)> pages) {
        // The handler holds its own copy of pages, because it is called after servePages has
        // returned. For addresses outside the feed it gives nullopt, which leaves the PDF
        // addresses to the answers set with respond(); the tests register the two in either order.
        FakeURLProtocol::respondWith([pages](const net::URLRequest& request) -> std::optional<FakeURLProtocol::Answer> {
            if (!request.url().absoluteString().starts_with(kFeed)) return std::nullopt;
            // std::stoi throws when "start" is missing or is no number, so a feed request must
            // carry one.
            auto body = pages(std::stoi(mediatest::queryOf(request)["start"]));
            if (!body) return std::nullopt;
            return FakeURLProtocol::Answer::text(*body, 200, "text/xml");
        });
    }

    // Each call replaces the magazine member, so a test that loops gets a list with no rows or
    // downloads in memory, while files in the caches directory remain. A request left pending does
    // not keep runUntilIdle from returning true.
    std::shared_ptr<KPLMagazineViewController> showMagazine() {
        magazine = std::make_shared<KPLMagazineViewController>("", "KP&L");
        show(magazine);
        EXPECT_TRUE(runUntilIdle());
        return magazine;
    }

    // Issues are in section 0; section 1 is for the more row. The result is null when there is no
    // table yet or the row's cell is of another class, and most callers use it without a check, so
    // the row must exist.
    std::shared_ptr<KPLMagazineCell> cellAt(int row) {
        auto table = magazine->tableView();
        return table ? std::dynamic_pointer_cast<KPLMagazineCell>(table->cellForRowAtIndexPath(ui::IndexPath::forRow(row, 0))) : nullptr;
    }

    // Gives the offsets asked for so far, repeated ones included: a reload of the first page adds
    // a second 0 and does not replace the first.
    static std::vector<int> starts() {
        std::vector<int> found;
        for (const auto& request : requestsTo(kFeed)) found.push_back(std::stoi(mediatest::queryOf(request)["start"]));
        return found;
    }

    std::shared_ptr<KPLMagazineViewController> magazine;
};

TEST_F(KPLMagazineViewControllerTests, ListsPagesOfIssuesWithTheirSizesAndTheMoreRow) {
    servePages([](int start) -> std::optional<std::string> {
        if (start == 0) return page(0, 20);
        // The second page carries 20 issues, 20 to 39, but 25 has no PDF. The list therefore keeps
        // 19 of them and ends with 20 + 19 = 39.
        if (start == 20) return page(20, 20, 25);
        return std::nullopt;
    });
    showMagazine();
    EXPECT_EQ(magazine->issuesCount(), 20);
    auto table = magazine->tableView();
    ASSERT_TRUE(table);
    // The more row depends on how many issues of the last page were kept: 20 show it, the 19 of
    // the next page take it away.
    EXPECT_EQ(table->numberOfRowsInSection(1), 1) << "a full page shows the more row";
    auto first = cellAt(0);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->fileSizeLabel()->text(), "-") << "no size announced";
    EXPECT_EQ(cellAt(1)->fileSizeLabel()->text(), "1.5 MB");
    EXPECT_EQ(cellAt(1)->titleLabel()->text(), "Issue 1");

    magazine->didSelectMore();
    EXPECT_TRUE(runUntilIdle());
    EXPECT_EQ(starts(), (std::vector<int>{0, 20}));
    EXPECT_EQ(magazine->issuesCount(), 39) << "the issue without PDF is left out";
    EXPECT_EQ(table->numberOfRowsInSection(1), 0) << "19 kept issues: no more row";
}

TEST_F(KPLMagazineViewControllerTests, AReloadReplacesThePageUnderWay) {
    // Nothing is answered by the handler, so the first request is still under way when the reload
    // comes and the test itself chooses when the second gets its answer.
    servePages([](int) -> std::optional<std::string> { return std::nullopt; });
    showMagazine();
    ASSERT_EQ(FakeURLProtocol::pendingRequests().size(), 1u);
    auto stale = FakeURLProtocol::pendingRequests().front();

    magazine->reloadBarButtonItemPressed(*magazine->reloadBarButtonItem());
    EXPECT_TRUE(runUntilIdle());
    EXPECT_TRUE(stale->isStopped()) << "the replaced request is cancelled";
    EXPECT_EQ(starts(), (std::vector<int>{0, 0}));
    // The cancellation is the list's own doing, so its error text must not reach the screen.
    EXPECT_FALSE(ns::contains(printed(), "cancelled")) << printed();

    std::shared_ptr<FakeURLProtocol::Pending> fresh;
    // The new request is found by isWaiting and not by its position, so a stopped request that is
    // still listed is passed over.
    for (const auto& pending : FakeURLProtocol::pendingRequests()) {
        if (pending->isWaiting()) fresh = pending;
    }
    ASSERT_TRUE(fresh);
    // Issues 100 to 102 have numbers no other page here uses, so finding mag-100 in the first row
    // proves that the rows come from the new request.
    fresh->answer(FakeURLProtocol::Answer::text(page(100, 3), 200, "text/xml"));
    EXPECT_TRUE(runUntilIdle());
    EXPECT_EQ(magazine->issuesCount(), 3);
    EXPECT_EQ(magazine->issueAtIndex(0)->code(), "mag-100");
}

TEST_F(KPLMagazineViewControllerTests, TheBackgroundCancelsThePageSilentlyAndTheReturnAsksAgain) {
    servePages([](int) -> std::optional<std::string> { return std::nullopt; });
    showMagazine();
    ASSERT_EQ(FakeURLProtocol::pendingRequests().size(), 1u);
    auto request = FakeURLProtocol::pendingRequests().front();
    auto app = ui::Application::sharedApplication();
    app->enterBackground();
    EXPECT_TRUE(runUntilIdle());
    EXPECT_TRUE(request->isStopped());
    // The label may not exist at all or may exist and be hidden; both mean that no error is shown.
    // The code -999 is the URL loading system's "cancelled".
    EXPECT_FALSE(magazine->errorLabel() && !magazine->errorLabel()->isHidden()) << "-999 is no error to show";

    // The new answers go in before the return to the foreground, because the return itself sends
    // the request. With the old handler still in place that request would stay pending and no
    // issue would be listed.
    servePages([](int start) -> std::optional<std::string> { return page(start, 2); });
    app->enterForeground();
    EXPECT_TRUE(runUntilIdle());
    // One request was cut off by the background and one was sent on the return; a third would mean
    // that the page was asked for twice.
    EXPECT_EQ(starts().size(), 2u);
    EXPECT_EQ(magazine->issuesCount(), 2);
}

TEST_F(KPLMagazineViewControllerTests, DownloadsOpensAndDeletesAnIssue) {
    servePages([](int start) -> std::optional<std::string> { return start == 0 ? std::optional(page(0, 2)) : std::nullopt; });
    const std::string pdf = fixturePDF();
    FakeURLProtocol::respond("http://magazine.kpl-services.example/pdf/mag-0.pdf",
                             FakeURLProtocol::Answer::data(pdf, "application/pdf"));
    // The answer has status 200, so the status alone does not show that the download failed.
    FakeURLProtocol::respond("http://magazine.kpl-services.example/pdf/mag-1.pdf",
                             FakeURLProtocol::Answer::text("<html>Service unavailable</html>", 200, "text/html"));
    showMagazine();
    auto table = magazine->tableView();

    // Touch, then "Yes": the download starts and the row shows its progress.
    table->simulateTapOnRow(ui::IndexPath::forRow(0, 0));
    ASSERT_TRUE(magazine->issueAlertView());
    EXPECT_EQ(magazine->issueAlertView()->title(), "Are you sure to download this issue?");
    // The first other button is the "Yes" of the question, here and in the later questions.
    magazine->issueAlertView()->simulateTapOnButton(magazine->issueAlertView()->firstOtherButtonIndex());
    // The download is entered in the dictionary during the tap itself, before the main loop runs
    // again, and must be gone once it has ended.
    EXPECT_EQ(magazine->issuesDownloadsDict().size(), 1u);
    EXPECT_TRUE(runUntilIdle());
    EXPECT_TRUE(magazine->issuesDownloadsDict().empty());
    EXPECT_TRUE(magazine->issueAtIndex(0)->hasBeenDownloaded());
    EXPECT_FALSE(cellAt(0)->downloadedView()->isHidden());
    EXPECT_TRUE(cellAt(0)->progressView()->isHidden());

    // A downloaded issue opens in the viewer, which reads the PDF.
    table->simulateTapOnRow(ui::IndexPath::forRow(0, 0));
    EXPECT_TRUE(runUntilIdle());
    EXPECT_TRUE(ns::contains(printed(), "PDF document, 3 pages")) << printed();
    // The viewer was presented over the list, so it is dismissed before the next row is tapped.
    magazine->dismissViewControllerAnimated(false);
    EXPECT_TRUE(runUntilIdle());

    // An answer that is no PDF: the alert; the row is not downloaded.
    table->simulateTapOnRow(ui::IndexPath::forRow(1, 0));
    magazine->issueAlertView()->simulateTapOnButton(magazine->issueAlertView()->firstOtherButtonIndex());
    EXPECT_TRUE(runUntilIdle());
    EXPECT_TRUE(ns::contains(printed(), "MAGAZINE DOWNLOAD")) << printed();
    EXPECT_FALSE(magazine->issueAtIndex(1)->hasBeenDownloaded());
    EXPECT_TRUE(cellAt(1)->downloadedView()->isHidden());

    // Delete from the row's action sheet, after the question.
    table->simulateTapOnAccessory(ui::IndexPath::forRow(0, 0));
    auto sheet = magazine->issueActionSheet();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->buttonTitleAtIndex(sheet->destructiveButtonIndex()), "Delete");
    // The sheet's button deletes nothing yet: it brings up a second alert, and the file goes when
    // that one is confirmed.
    sheet->simulateTapOnButton(sheet->destructiveButtonIndex());
    ASSERT_TRUE(magazine->issueAlertView());
    EXPECT_EQ(magazine->issueAlertView()->title(), "Are you sure to delete this issue?");
    magazine->issueAlertView()->simulateTapOnButton(magazine->issueAlertView()->firstOtherButtonIndex());
    // The main loop is not run here, so the deletion and the change of the row have to happen
    // within the tap on the alert.
    EXPECT_FALSE(magazine->issueAtIndex(0)->hasBeenDownloaded());
    EXPECT_TRUE(cellAt(0)->downloadedView()->isHidden());
}

TEST_F(KPLMagazineViewControllerTests, AnAnswerThatIsNoPDFSaysWhyUnderTheDownloadsTitle) {
    struct Case {
        const char* name;
        FakeURLProtocol::Answer answer;
    };
    // The garbage starts with "%PDF-", so a look at the first bytes is not enough to refuse it.
    // The two binary bodies need their lengths spelled out because they contain zero bytes: built
    // from the bare pointer, the garbage would end after 7 bytes and the picture after 8.
    const std::vector<Case> cases = {
        {"an error page with status 200", FakeURLProtocol::Answer::text("<html><h1>Service unavailable</h1></html>", 200, "text/html")},
        {"an empty body", FakeURLProtocol::Answer::data("", "application/pdf")},
        {"garbage", FakeURLProtocol::Answer::data(std::string("%PDF-\x01\xff\x00 no more", 17), "application/pdf")},
        {"a picture", FakeURLProtocol::Answer::data(std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), "image/png")},
    };
    // The page has one issue per case, which keeps the numbers in step: case n is row n, issue
    // mag-n and the file mag-n.pdf. The handler refers to cases, which therefore has to outlive
    // the requests.
    servePages([&cases](int start) -> std::optional<std::string> {
        return start == 0 ? std::optional(page(0, static_cast<int>(cases.size()))) : std::nullopt;
    });
    for (std::size_t n = 0; n < cases.size(); ++n) {
        FakeURLProtocol::respond("http://magazine.kpl-services.example/pdf/mag-" + std::to_string(n) + ".pdf", cases[n].answer);
    }
    showMagazine();
    for (std::size_t n = 0; n < cases.size(); ++n) {
        SCOPED_TRACE(cases[n].name);
        magazine->tableView()->simulateTapOnRow(ui::IndexPath::forRow(static_cast<int>(n), 0));
        magazine->issueAlertView()->simulateTapOnButton(magazine->issueAlertView()->firstOtherButtonIndex());
        EXPECT_TRUE(runUntilIdle());
        // This alert is not the one issueAlertView gives for the questions, so it is looked up
        // among the window's subviews. Testing isVisible passes over alerts that have already been
        // answered.
        std::shared_ptr<ui::AlertView> alert;
        for (const auto& view : window->subviews()) {
            if (auto shown = std::dynamic_pointer_cast<ui::AlertView>(view); shown && shown->isVisible()) alert = shown;
        }
        ASSERT_TRUE(alert) << printed();
        EXPECT_EQ(alert->title(), "MAGAZINE DOWNLOAD");
        EXPECT_EQ(alert->message(), "The server did not send the issue: what it sent is not a PDF file. Please try again later.");
        // A negative cancel index means that there is no cancel button, and button 0 is used
        // instead. The alert must be closed here, or the next case could find this one and pass
        // without an alert of its own.
        alert->simulateTapOnButton(alert->cancelButtonIndex() >= 0 ? alert->cancelButtonIndex() : 0);
        EXPECT_FALSE(magazine->issueAtIndex(static_cast<int>(n))->hasBeenDownloaded());
    }
}

TEST_F(KPLMagazineViewControllerTests, AnIssueWhoseFileCannotBeOpenedSaysSoAndIsDeletedToBeDownloadedAgain) {
    const std::string pdf = fixturePDF();
    FakeURLProtocol::respond("http://magazine.kpl-services.example/pdf/mag-0.pdf", FakeURLProtocol::Answer::data(pdf, "application/pdf"));
    servePages([](int start) -> std::optional<std::string> { return start == 0 ? std::optional(page(0, 2)) : std::nullopt; });
    auto files = ns::FileManager::defaultManager();
    // The list recognises a downloaded issue by this file, so the path has to match the one it
    // builds from the issue's code.
    const std::string path = files->cachesDirectory() + "/KPLMagazine/mag-0.pdf";
    // Each kind of damage gets past a simpler check: the cut file still has its beginning, the
    // zeroed one has the right size, and the folder exists under the right name. The folder also
    // has something inside, so deleting it has to work for a folder that is not empty.
    const std::pair<const char*, std::function<void()>> damages[] = {
        {"cut short", [&] { std::ofstream(path, std::ios::binary) << pdf.substr(0, pdf.size() / 2); }},
        {"zeroed", [&] { std::ofstream(path, std::ios::binary) << std::string(pdf.size(), '\0'); }},
        {"a folder in its place", [&] { std::filesystem::create_directories(path + "/inside"); }},
    };
    for (const auto& [name, damage] : damages) {
        SCOPED_TRACE(name);
        // The round before leaves a good PDF here, and neither a file nor a folder may stand in
        // the way of the next damage. The parent folder is then made by hand, because
        // std::ofstream does not create folders.
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(files->cachesDirectory() + "/KPLMagazine");
        // The damage comes before showMagazine, so the list meets the file as it would after a
        // restart.
        damage();
        showMagazine();
        auto table = magazine->tableView();
        // Damaged and good files both show the downloaded view; the text of its label tells them
        // apart.
        EXPECT_FALSE(cellAt(0)->downloadedView()->isHidden());
        EXPECT_EQ(cellAt(0)->downloadedLabel()->text(), "DAMAGED");
        EXPECT_TRUE(ns::contains(printed(), "DAMAGED")) << printed();

        // Its sheet offers to delete it, not to open it.
        table->simulateTapOnAccessory(ui::IndexPath::forRow(0, 0));
        auto sheet = magazine->issueActionSheet();
        ASSERT_TRUE(sheet);
        EXPECT_EQ(sheet->buttonTitleAtIndex(sheet->destructiveButtonIndex()), "Delete");
        EXPECT_EQ(sheet->numberOfButtons(), 3);  // Delete, Details, Cancel
        sheet->simulateTapOnButton(sheet->cancelButtonIndex());

        // A touch asks to delete it; then it downloads again and opens.
        table->simulateTapOnRow(ui::IndexPath::forRow(0, 0));
        ASSERT_TRUE(magazine->issueAlertView());
        EXPECT_EQ(magazine->issueAlertView()->title(), "This issue cannot be opened. Delete it?");
        magazine->issueAlertView()->simulateTapOnButton(magazine->issueAlertView()->firstOtherButtonIndex());
        EXPECT_FALSE(magazine->issueAtIndex(0)->hasBeenDownloaded());
        EXPECT_TRUE(cellAt(0)->downloadedView()->isHidden());
        // The same tap now asks about downloading, which shows that the damaged file is really
        // gone and is no longer found.
        table->simulateTapOnRow(ui::IndexPath::forRow(0, 0));
        ASSERT_TRUE(magazine->issueAlertView());
        EXPECT_EQ(magazine->issueAlertView()->title(), "Are you sure to download this issue?");
        magazine->issueAlertView()->simulateTapOnButton(magazine->issueAlertView()->firstOtherButtonIndex());
        EXPECT_TRUE(runUntilIdle());
        EXPECT_EQ(cellAt(0)->downloadedLabel()->text(), "DOWNLOADED");
        table->simulateTapOnRow(ui::IndexPath::forRow(0, 0));
        EXPECT_TRUE(runUntilIdle());
        EXPECT_TRUE(ns::contains(printed(), "PDF document, 3 pages")) << printed();
        // The viewer is closed before the next round, which replaces the controller and the file.
        magazine->dismissViewControllerAnimated(false);
        EXPECT_TRUE(runUntilIdle());
    }
}

TEST_F(KPLMagazineViewControllerTests, TheViewerOfAnIssueThatCannotBeOpenedShowsWhyInsteadOfLoading) {
    // The issue is put together by hand and not read from a feed. Its code alone ties it to the
    // file mag-7.pdf written below.
    auto issue = std::make_shared<KPLMagazineIssue>();
    issue->setCode("mag-7");
    issue->setTitle("Issue 7");
    auto files = ns::FileManager::defaultManager();
    std::filesystem::create_directories(files->cachesDirectory() + "/KPLMagazine");
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the viewer reads it. The fixture must be longer than 300 bytes for the file to be cut
    // short.
    std::ofstream(files->cachesDirectory() + "/KPLMagazine/mag-7.pdf", std::ios::binary) << fixturePDF().substr(0, 300);
    auto viewer = std::make_shared<KPLMagazineIssueViewController>("", "KP&L");
    viewer->setIssue(issue);
    show(viewer);
    EXPECT_TRUE(runUntilIdle());
    const std::string screen = printed();
    EXPECT_TRUE(ns::contains(screen, "This issue cannot be opened. Delete it and download it again.")) << screen;
    EXPECT_FALSE(ns::contains(screen, "Loading")) << screen;
}

TEST_F(KPLMagazineViewControllerTests, TheDetailsPageEscapesTitleAndDateAndFillsInOnePass) {
    KPLMagazineIssue issue;
    // The title contains the mark for the text. Filling the marks one after the other could put
    // the long text inside the title; in a single pass the mark stays as plain characters.
    issue.setTitle("<b>Derby</b> & _____TEXT_____");
    issue.setText("<p>The long text</p>");
    // The title mark stands here twice, so both places have to be filled. Title and date are
    // escaped, while the text is HTML already and goes in as it is.
    const std::string mask = "<h1>_____TITLE_____</h1><p>_____DATE_____</p><div>_____TEXT_____</div><i>_____TITLE_____</i>";
    const std::string html = KPLMagazineIssueDetailViewController::performSubstitutionsForIssue_(issue, mask);
    EXPECT_EQ(html,
              "<h1>&lt;b&gt;Derby&lt;/b&gt; &amp; _____TEXT_____</h1><p></p><div><p>The long text</p></div>"
              "<i>&lt;b&gt;Derby&lt;/b&gt; &amp; _____TEXT_____</i>");

    // Fields that were not set become empty strings, so no mark is left on the page.
    KPLMagazineIssue empty;
    EXPECT_EQ(KPLMagazineIssueDetailViewController::performSubstitutionsForIssue_(empty, mask), "<h1></h1><p></p><div></div><i></i>");
}

}  // namespace
}  // namespace kpl_magazine_view_controller_tests
