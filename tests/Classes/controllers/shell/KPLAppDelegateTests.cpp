/*
 * Checks the application delegate from launch to background and return: the shared services it
 * starts, the leftover files it sweeps, the defaults it fills in, the links it routes and the
 * notifications it fetches. Most tests put their parameters in place, then either launch a whole
 * application or call one method of a fresh delegate, and read the result from shared instances,
 * the file system or the list of recorded requests. Parameters have to be set before the delegate
 * acts on them. Requests go to a fake protocol, and time moves only when a test advances it.
 */
#include "Classes/controllers/shell/KPLAppDelegate.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "Classes/services/KPLNotificationBox.h"
#include "Classes/services/KPLParameters.h"
#include "Classes/services/KPLSHKConfigurator.h"
#include "Classes/services/KPLTeam.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/StringUtilities.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/NetworkActivityIndicatorManager.h"
#include "platform/net/Reachability.h"
#include "platform/services/AnalyticsClient.h"
#include "platform/services/AudioSession.h"
#include "platform/services/CrashReporter.h"
#include "platform/services/RatingPrompt.h"
#include "platform/services/Sharing.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "testing/FakeURLProtocol.h"
#include "testing/TestEnvironment.h"

namespace kpl_app_delegate_tests {
namespace {

using testing::FakeURLProtocol;

// The helpers read and write process-wide shared instances, so a test that loops over cases has to
// undo or reset what the previous round left there.
class KPLAppDelegateTests : public testing::TestEnvironment {
protected:
    // The fake protocol is installed before a delegate exists, so that whatever the launch
    // requests is recorded.
    void SetUp() override { FakeURLProtocol::install(); }

    // Replaces the shared parameters as a whole: a key left out of the dictionary is absent, not
    // kept from an earlier call.
    static void useParameters(ns::Value::Dictionary parameters) {
        KPLParameters::setSharedInstance(std::make_shared<KPLParameters>(std::move(parameters)));
    }
    // The delegate is attached before the launch, because the launch is what calls it. The loop
    // then runs until idle, so that work queued during the launch is done before a test looks at
    // the results.
    std::shared_ptr<KPLAppDelegate> launch() {
        auto delegate = std::make_shared<KPLAppDelegate>();
        auto application = ui::Application::sharedApplication();
        application->setDelegate(delegate);
        EXPECT_TRUE(application->launch());
        runUntilIdle();
        return delegate;
    }
    // Picks the session starts out of all recorded analytics calls and keeps their order, so
    // `back()` is the latest.
    static std::vector<svc::AnalyticsClient::Call> sessionStarts() {
        std::vector<svc::AnalyticsClient::Call> starts;
        for (const auto& call : svc::AnalyticsClient::sharedClient()->calls()) {
            if (call.kind == svc::AnalyticsClient::Call::Kind::StartSession) starts.push_back(call);
        }
        return starts;
    }
    // Counts by prefix, so a request whose address goes on after `path`, with a query for
    // instance, is counted too. The host is fixed and fits tests whose base host is
    // "kpl-demo.example".
    static int requestsTo(const std::string& path) {
        int count = 0;
        for (const auto& request : FakeURLProtocol::requests()) {
            if (ns::hasPrefix(request.url().absoluteString(), "http://feeds.kpl-demo.example" + path)) ++count;
        }
        return count;
    }
};

TEST_F(KPLAppDelegateTests, TheLaunchStartsTheSharedServices) {
    useParameters({{"KPLBaseHost", "kpl-demo.example"},
                   {"KPLCrashReporterAPIKey", "crash-key"},
                   {"KPLFacebookAPIKey", "100000000000001"}});
    // The bounds are set before the launch because the window takes its frame from the screen when
    // it is made.
    ui::Screen::mainScreen().setBounds(cg::Rect(0, 0, 320, 480));
    auto delegate = launch();

    EXPECT_TRUE(net::NetworkActivityIndicatorManager::sharedManager()->isEnabled());
    EXPECT_EQ(svc::CrashReporter::sharedReporter()->apiKey(), "crash-key");
    ASSERT_TRUE(delegate->window());
    EXPECT_EQ(delegate->window()->frame(), cg::Rect(0, 0, 320, 480));
    EXPECT_TRUE(delegate->window()->isKeyWindow());
    // The root view controller is the subclasses' business.
    EXPECT_FALSE(delegate->window()->rootViewController());
    EXPECT_EQ(svc::AudioSession::sharedInstance()->category(), svc::kAudioSessionCategoryPlayback);
    ASSERT_TRUE(delegate->reachability());
    EXPECT_EQ(delegate->reachability()->hostName(), "kpl-demo.example");
    EXPECT_TRUE(delegate->reachability()->isNotifierRunning());
    EXPECT_TRUE(std::dynamic_pointer_cast<KPLSHKConfigurator>(svc::Sharing::shared()->configurator()));
    // The sharing framework asks the same watcher whether the network is up.
    net::Reachability::setSimulatedStatus(net::NetworkStatus::NotReachable);
    EXPECT_FALSE(svc::Sharing::shared()->isNetworkReachable());
    net::Reachability::setSimulatedStatus(net::NetworkStatus::ReachableViaWiFi);
    EXPECT_TRUE(svc::Sharing::shared()->isNetworkReachable());
    // The analytics session follows the application: it began when the application became active.
    EXPECT_EQ(sessionStarts().size(), 1u);
}

TEST_F(KPLAppDelegateTests, TheLaunchRemovesWhatKilledIssueDownloadsAndWritesLeft) {
    auto files = ns::FileManager::defaultManager();
    const std::string downloads = files->temporaryDirectory() + "/KPLMagazine";
    // The temporary files of atomic writes killed before their rename, beside the notification
    // cache, an archive of the caches, a thumbnail, a team's icon and a file of the documents, and
    // that of an issue's download killed before it ended; the files themselves stay.
    const std::string cache = KPLNotificationBox::pathOfNotificationsOfKind(KPLNotificationKindMagazine);
    // The first leftover is named after the cache file itself, so both the folder and the file
    // name are derived from the real path.
    const std::string cacheFolder = ns::FileManager::folderOfPath(cache);
    ASSERT_TRUE(files->createDirectoryAtPath(cacheFolder, true).ok());
    ASSERT_TRUE(files->writeAtomically(cache, ns::Data{'1'}).ok());
    // A leftover's name is a dot, the target's name, a dot, six characters and this mark. For
    // "mag-1.pdf" that gives ".mag-1.pdf.Qw12Er" followed by the mark.
    const std::string mark = ns::TemporaryFile::kMark;
    const std::vector<std::string> leftovers = {
        cacheFolder + "/." + std::filesystem::path(cache).filename().string() + ".Xy3kQ0" + mark,
        files->cachesDirectory() + "/.KPLLiveMatches.archive.a1B2c3" + mark,
        files->cachesDirectory() + "/KPLNewsViewController-ThumbsCache/.a9993e364706816aba3e25717850c26c9cd0d89d.Zz9Zz9" + mark,
        KPLTeam::iconCacheContainerURL().path() + "/.lazio.Ab12Cd" + mark,
        files->documentsDirectory() + "/.notes.txt.000000" + mark,
        downloads + "/.mag-1.pdf.Qw12Er" + mark,
    };
    // Named alike, but not the program's own, or not in a folder it writes: a person's.
    const std::vector<std::string> kept = {
        downloads + "/my-notes.pdf",
        downloads + "/mag-1.pdf",
        files->cachesDirectory() + "/.notes.backup",
        files->documentsDirectory() + "/.notes.txt.000000",
        files->cachesDirectory() + "/KPLTeam/.lazio.Ab12Cd" + mark,
        files->cachesDirectory() + "/projects/.notes.txt.000000" + mark,
        homeDirectory() + "/.zshrc.Ab12Cd" + mark,
    };
    for (const auto& file : leftovers) {
        // The files lie in folders that may not exist yet, so each folder is made first, with the
        // ones above it.
        ASSERT_TRUE(files->createDirectoryAtPath(ns::FileManager::folderOfPath(file), true).ok());
        ASSERT_TRUE(files->writeAtomically(file, ns::Data{'x'}).ok());
    }
    for (const auto& file : kept) {
        ASSERT_TRUE(files->createDirectoryAtPath(ns::FileManager::folderOfPath(file), true).ok());
        ASSERT_TRUE(files->writeAtomically(file, ns::Data{'x'}).ok());
    }
    launch();
    // Each leftover has both the full name pattern and a folder the sweep covers.
    for (const auto& file : leftovers) EXPECT_FALSE(files->fileExistsAtPath(file)) << file;
    // The kept files miss one condition or the other. ".notes.txt.000000" in the documents lacks
    // the mark, while the same name with the mark under "projects" lies in a folder that is not
    // swept.
    for (const auto& file : kept) EXPECT_TRUE(files->fileExistsAtPath(file)) << file;
    EXPECT_TRUE(files->fileExistsAtPath(cache));
}

// The sweep looks into the folders that are there: it makes none, and sets nothing aside in the
// place of one (a Documents that leads to a drive not mounted, a file of a person's named "tmp").
TEST_F(KPLAppDelegateTests, TheLaunchMakesNoFolderItOnlyLooksInto) {
    namespace fs = std::filesystem;
    // Both obstacles are placed before the launch: a link that leads nowhere in place of
    // Documents, and a plain file in place of tmp.
    const std::string home = homeDirectory();
    fs::create_symlink("/nonexistent/unmounted/Documents", home + "/Documents");
    // The stream is a temporary, so the file is written and closed by the end of this statement,
    // before the launch.
    std::ofstream(home + "/tmp") << "mine";
    launch();
    // With an error code `read_symlink` does not throw. If the link were gone it would return an
    // empty path, and the comparison would fail in the ordinary way.
    std::error_code notALink;
    EXPECT_EQ(fs::read_symlink(home + "/Documents", notALink), "/nonexistent/unmounted/Documents");
    EXPECT_TRUE(fs::is_regular_file(home + "/tmp"));
    for (const char* aside : {"/Documents.file", "/Documents.folder", "/tmp.file"}) {
        // `symlink_status` does not follow links, so a set-aside copy that is itself a dangling
        // link would still be found.
        EXPECT_FALSE(fs::exists(fs::symlink_status(home + aside))) << aside;
    }
}

TEST_F(KPLAppDelegateTests, TheLaunchGoesOnWithoutParameters) {
    // An empty dictionary stands for a build with nothing configured. The services then get empty
    // strings, and the launch still has to run to its end.
    useParameters({});
    auto delegate = launch();
    EXPECT_EQ(svc::CrashReporter::sharedReporter()->apiKey(), "");
    ASSERT_TRUE(delegate->reachability());
    EXPECT_EQ(delegate->reachability()->hostName(), "");
    // With no parameter for it, the search setting reads as false.
    EXPECT_FALSE(ns::UserDefaults::standardUserDefaults()->boolForKey(KPLAppDelegate::kSearchFieldTextSavedKey));
}

TEST_F(KPLAppDelegateTests, TheLaunchTintsEveryNavigationBarWithoutATintOfItsOwn) {
    useParameters({{"KPLNavigationBarTintColor", ns::Value::Dictionary{{"R", 0.5}, {"G", 0.25}, {"B", 0.0}}}});
    // One bar without a tint is made before the launch and another after it, further down. Both
    // have to show the configured colour, so it cannot depend on when a bar was created.
    auto before = std::make_shared<ui::NavigationBar>();
    auto ownTint = std::make_shared<ui::NavigationBar>();
    // A tint set on the bar itself takes precedence over the configured one and has to survive the
    // launch.
    ownTint->setTintColor(cg::Color::rgba(0, 0, 1, 1));
    launch();

    // The dictionary has no alpha, and the result is opaque. The components 0.5 and 0.25 are exact
    // in binary, so the colours can be compared for equality without a tolerance.
    const auto tint = cg::Color::rgba(0.5f, 0.25f, 0, 1);
    EXPECT_EQ(before->tintColor(), tint);
    EXPECT_EQ(std::make_shared<ui::NavigationBar>()->tintColor(), tint);
    EXPECT_EQ(ownTint->tintColor(), cg::Color::rgba(0, 0, 1, 1));
}

// The parameter supplies a value only while nothing is stored. With the parameter true and false
// stored, the result stays false; with nothing stored, it becomes true.
TEST_F(KPLAppDelegateTests, TheSearchRestoringDefaultNeverOverwritesAStoredChoice) {
    struct Case {
        ns::Value parameter;  // "KPLSearchRestorePrevious"
        ns::Value stored;     // "KPLPreferenceSearchFieldTextSaved" before the launch
        bool expected;
    };
    const std::vector<Case> cases = {
        {true, {}, true},
        {false, {}, false},
        {{}, {}, false},
        {"YES", {}, false},  // not a number: the default NO
        {true, false, false},
        {false, true, true},
    };
    for (const auto& c : cases) {
        auto defaults = ns::UserDefaults::standardUserDefaults();
        // The defaults outlive a round of the loop, so the key is removed first. Otherwise every
        // case after the first would start with a stored choice.
        defaults->removeObjectForKey(KPLAppDelegate::kSearchFieldTextSavedKey);
        // A null `stored` means that the user has not chosen yet, so nothing is written.
        if (!c.stored.isNull()) (void)defaults->setObject(c.stored, KPLAppDelegate::kSearchFieldTextSavedKey);
        ns::Value::Dictionary parameters;
        if (!c.parameter.isNull()) parameters["KPLSearchRestorePrevious"] = c.parameter;
        useParameters(parameters);
        // The method is called on its own, without a launch, so nothing else can have written the
        // key.
        std::make_shared<KPLAppDelegate>()->setupDefaultSettings();
        // The key is present afterwards even when neither a parameter nor a choice existed: the
        // default false is written out, not merely assumed on reading.
        EXPECT_FALSE(defaults->objectForKey(KPLAppDelegate::kSearchFieldTextSavedKey).isNull());
        EXPECT_EQ(defaults->boolForKey(KPLAppDelegate::kSearchFieldTextSavedKey), c.expected)
            << c.parameter.debugDescription() << " / " << c.stored.debugDescription();
    }
}

TEST_F(KPLAppDelegateTests, OnlyTheConfiguredSocialCallbackGoesToTheSharingFramework) {
    struct Case {
        // A missing id and an empty one are different inputs with the same outcome. With an empty
        // id the expected scheme would shrink to a bare "fb", which the last case has to turn
        // away.
        std::optional<std::string> appId;
        std::string url;
        bool callback;  // handed to the sharing framework (which then holds the token)
    };
    // The second case shows that the letter case of the scheme does not matter.
    const std::vector<Case> cases = {
        {"123", "fb123://authorize#access_token=T", true},
        {"123", "FB123://authorize#access_token=T", true},
        {"123", "fb123extra://authorize#access_token=T", true},
        {"123", "fb999://authorize#access_token=T", false},
        {"123", "http://www.kpl-demo.example/?access_token=T", false},
        // No id configured: no "fb" scheme is a login callback.
        {std::nullopt, "fb://authorize#access_token=T", false},
        {"", "fb://authorize#access_token=T", false},
    };
    for (const auto& c : cases) {
        // The sharing framework is a shared instance and would keep the token of an earlier
        // accepted link, which would make a later refused one look accepted. The reset comes
        // before the parameters, which are set afresh for each case.
        ns::resetSharedInstances();
        ns::Value::Dictionary parameters;
        if (c.appId) parameters["KPLFacebookAPIKey"] = *c.appId;
        useParameters(parameters);
        // No launch takes place here, so the configurator that a launch would install is set by
        // hand.
        svc::Sharing::shared()->setConfigurator(std::make_shared<KPLSHKConfigurator>());
        auto delegate = std::make_shared<KPLAppDelegate>();
        auto url = ns::URL::withString(c.url);
        ASSERT_TRUE(url) << c.url;
        // The return value is true for every link, whether or not it is a login callback, so it
        // tells nothing about the route. The token on the next line does.
        EXPECT_TRUE(delegate->handleOpenURL_(*url)) << c.url;
        EXPECT_EQ(svc::Sharing::shared()->socialAccessToken().has_value(), c.callback) << c.url;
    }
}

TEST_F(KPLAppDelegateTests, OnlyTheNewerOpenURLEntryTellsTheAnalytics) {
    useParameters({});
    auto delegate = launch();
    auto application = ui::Application::sharedApplication();
    // The launch has already begun a session, so the checks compare with this count and not with
    // zero.
    const auto before = sessionStarts().size();
    auto url = *ns::URL::withString("kpl://news/1");
    // The older entry accepts the link but leaves the number of sessions as it was.
    EXPECT_EQ(delegate->applicationHandleOpenURL(*application, url), true);
    EXPECT_EQ(sessionStarts().size(), before);
    // The newer entry accepts the same link and adds exactly one session, which carries the
    // address.
    EXPECT_EQ(delegate->applicationOpenURL(*application, url, "com.example.other", {}), true);
    auto starts = sessionStarts();
    ASSERT_EQ(starts.size(), before + 1);
    EXPECT_EQ(starts.back().url, "kpl://news/1");
}

TEST_F(KPLAppDelegateTests, TheRatingPromptIsConfiguredWithTheBundleTexts) {
    // The configuration is a call on the class, so the prompt can be checked without a delegate or
    // a launch.
    KPLAppDelegate::configureRatingPrompt();
    auto prompt = svc::RatingPrompt::sharedInstance();
    EXPECT_FALSE(prompt->usesAllAvailableLanguages());
    EXPECT_TRUE(prompt->isAlertViewResizingDisabled());
    EXPECT_FALSE(prompt->promptsAgainForEachNewVersion());
    EXPECT_FALSE(prompt->isPreviewMode());
    EXPECT_EQ(prompt->messageTitle(), "Rate Us On App Store");
    EXPECT_EQ(prompt->message(),
              "If you like this app, please give us a rating on App Store. This is quick for you and helpful in order "
              "to support this app.");
    EXPECT_EQ(prompt->cancelButtonLabel(), "No, never");
    EXPECT_EQ(prompt->remindButtonLabel(), "No, remind me later");
    EXPECT_EQ(prompt->rateButtonLabel(), "Yes, rate it");
}

TEST_F(KPLAppDelegateTests, TheFirstLaunchOnlyRecordsTheCheckDateAndLaterOnesFetch) {
    useParameters({{"KPLBaseHost", "kpl-demo.example"}, {"KPLMagazineSupported", true}});
    // One rule by prefix answers both feeds requested further down, "/xml/update/" and
    // "/xml/live/v1/".
    FakeURLProtocol::respondToPrefix("http://feeds.kpl-demo.example/xml/", FakeURLProtocol::Answer::text("<vqs/>"));
    auto delegate = std::make_shared<KPLAppDelegate>();
    // The test depends on this starting point: without a stored date, the call counts as the first
    // launch.
    ASSERT_FALSE(KPLNotificationBox::lastCheckDate());
    delegate->fetchInHouseNotifications();
    runUntilIdle();
    // Running until idle does not move the test clock, so the stored date can be compared with the
    // present moment exactly.
    EXPECT_EQ(KPLNotificationBox::lastCheckDate(), ns::Date::now());
    EXPECT_EQ(FakeURLProtocol::totalRequestCount(), 0);

    // An hour later a date is on record, so the same call now fetches, with one request for each
    // feed.
    advance(3600);
    delegate->fetchInHouseNotifications();
    runUntilIdle();
    EXPECT_EQ(requestsTo("/xml/update/"), 1);
    EXPECT_EQ(requestsTo("/xml/live/v1/"), 1);
}

TEST_F(KPLAppDelegateTests, NoSupportedKindFetchesNothingAndStoresNoDate) {
    // Both kinds are switched off explicitly. Leaving the keys out would not do: the live feed is
    // requested in the test above although its key is not given.
    useParameters({{"KPLBaseHost", "kpl-demo.example"}, {"KPLMagazineSupported", false},
                   {"KPLLiveMatchesSupported", false}});
    std::make_shared<KPLAppDelegate>()->fetchInHouseNotifications();
    runUntilIdle();
    // No date is stored either, so a skipped check leaves no trace of having been made.
    EXPECT_FALSE(KPLNotificationBox::lastCheckDate());
    EXPECT_EQ(FakeURLProtocol::totalRequestCount(), 0);
}

TEST_F(KPLAppDelegateTests, BackgroundStopsTheFetchAndForegroundFetchesAgain) {
    useParameters({{"KPLBaseHost", "kpl-demo.example"}});
    auto delegate = launch();
    auto application = ui::Application::sharedApplication();
    // A date is set by hand because a call without one would only record it, and there would be no
    // fetch to interrupt.
    KPLNotificationBox::setLastCheckDate(ns::Date::now());
    advance(60);
    // The answers wait: the fetch is under way when the application leaves.
    delegate->fetchInHouseNotifications();
    runUntilIdle();
    // Without this the check after entering the background would pass even if nothing had been
    // stopped.
    ASSERT_TRUE(delegate->notificationBox()->isFetching());
    application->enterBackground();
    EXPECT_FALSE(delegate->notificationBox()->isFetching());
    // The count is taken after the stop, so requests of the interrupted fetch cannot pass for
    // those of the new one.
    const int before = FakeURLProtocol::totalRequestCount();
    application->enterForeground();
    runUntilIdle();
    EXPECT_TRUE(delegate->notificationBox()->isFetching());
    EXPECT_GT(FakeURLProtocol::totalRequestCount(), before);
}

TEST_F(KPLAppDelegateTests, PhotogalleriesTagsComeFromTheMainBundle) {
    // The bundle folder starts out empty, which gives the case without a list before the file is
    // written.
    const std::string bundle = homeDirectory() + "/Main";
    ASSERT_TRUE(ns::FileManager::defaultManager()->createDirectoryAtPath(bundle, true));
    ns::Bundle::setMainBundlePath(bundle);
    auto delegate = std::make_shared<KPLAppDelegate>();
    // Without the list: no tag filter.
    EXPECT_FALSE(delegate->photogalleriesTags());
    std::string list = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><array>"
                       "<string>Serie A</string><integer>3</integer><string>Nazionale</string></array></plist>";
    // The same delegate is asked again once the file exists, so an earlier missing list must not
    // be remembered as the answer.
    ASSERT_TRUE(ns::FileManager::defaultManager()->writeAtomically(bundle + "/PhotogalleriesTags.plist",
                                                                    ns::Data(list.begin(), list.end())));
    // The integer between the two strings is skipped, and the strings keep the order of the file.
    EXPECT_EQ(delegate->photogalleriesTags(), (std::vector<std::string>{"Serie A", "Nazionale"}));
    // The bundle path is shared by the whole process, so it is put back for the tests that run
    // afterwards.
    ns::Bundle::setMainBundlePath("");
}

}  // namespace
}  // namespace kpl_app_delegate_tests
