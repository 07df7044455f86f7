/*
 * Exercises svc::Sharing from the choice of services to the records it keeps on disk. The fixture
 * writes a services list into the test's home folder, then install() gives the shared instance its
 * configurator and a network check that reads the online flag. Tests change that flag, the
 * configurator's fields or the simulated full disk, share an item, and look at the outcome, the
 * offline queue, the sent shares and the count of unwritten ones. Dropping the shared instances
 * and calling install() again plays the part of a new launch, after which the queue and the sent
 * shares have to come back from disk.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/foundation/FileManager.h"
#include "platform/foundation/PropertyListSerialization.h"
#include "platform/foundation/SharedInstance.h"
#include "platform/net/Reachability.h"
#include "platform/services/Sharing.h"
#include "platform/services/SharingActionSheet.h"
#include "testing/LargestAllocation.h"
#include "testing/TestEnvironment.h"

namespace sharing_tests {
namespace {

using Dictionary = ns::Value::Dictionary;
using Array = ns::Value::Array;

// A configurator with a social id and short-message keys, a services list written in the home folder.
class TestConfigurator : public svc::SharingConfigurator {
public:
    // Facebook's "requires" entry names this value, so both nullopt and an empty string take
    // Facebook out of the offer.
    std::optional<std::string> appId = "123";
    std::optional<std::string> twitterKey = "consumer";
    std::string listPath;
    bool autoOrder = true;

    std::optional<std::string> facebookAppId() const override { return appId; }
    std::optional<std::string> twitterConsumerKey() const override { return twitterKey; }
    std::optional<std::string> twitterSecret() const override { return std::string("secret"); }
    // For a URL these five names come down to three: "Unknown" has no entry in the services list
    // and "Pasteboard" takes text alone, leaving Twitter, Facebook and Mail in that order.
    std::vector<std::string> defaultFavoriteURLSharers() const override {
        return {"Twitter", "Facebook", "Unknown", "Pasteboard", "Mail"};
    }
    // Mail comes first here but last in the services list, so the expected order shows that the
    // favourites decide it. Pasteboard takes text too, yet is not offered because it is not named
    // here.
    std::vector<std::string> defaultFavoriteTextSharers() const override { return {"Mail", "Twitter"}; }
    bool autoOrderFavoriteSharers() const override { return autoOrder; }
    std::optional<std::string> sharersPlistPath() const override { return listPath; }
};

class SharingTests : public testing::TestEnvironment {
protected:
    void SetUp() override {
        configurator = std::make_shared<TestConfigurator>();
        configurator->listPath = homeDirectory() + "/Sharers.plist";
        // Four usable entries followed by three malformed ones: no identifier, no types, and not a
        // dictionary at all. The bad ones must be passed over without costing the good ones their
        // place.
        const Array list{
            Dictionary{{"identifier", "Twitter"}, {"types", Array{"url", "text"}},
                       {"requires", Array{"twitterConsumerKey", "twitterSecret"}}},
            Dictionary{{"identifier", "Facebook"}, {"title", "Facebook"}, {"types", Array{"url"}},
                       {"requires", Array{"facebookAppId"}}},
            Dictionary{{"identifier", "Pasteboard"}, {"title", "Copy"}, {"types", Array{"text"}},
                       {"needsNetwork", false}},
            Dictionary{{"identifier", "Mail"}, {"types", Array{"url", "text"}}, {"needsNetwork", false}},
            Dictionary{{"title", "No identifier"}, {"types", Array{"url"}}},
            Dictionary{{"identifier", "No types"}},
            "not a dictionary",
        };
        const auto data = ns::PropertyListSerialization::dataWithPropertyList(ns::Value(list), ns::PropertyListFormat::XML);
        ASSERT_TRUE(data.ok());
        ASSERT_TRUE(ns::FileManager::defaultManager()->writeAtomically(configurator->listPath, *data).ok());
        install();
    }

    // Must be called again after ns::resetSharedInstances(): the new shared instance has neither
    // configurator nor check, and the pointer held here would still be the instance of the earlier
    // launch.
    void install() {
        sharing = svc::Sharing::shared();
        sharing->setConfigurator(configurator);
        // The flag is read through this at the time of each check, so a test switches the network
        // by assigning online, with no second install().
        sharing->setReachabilityCheck([this] { return online; });
    }

    // Keeps the order of the offer, so comparisons against the result check the ranking as well as
    // the membership.
    std::vector<std::string> offered(const svc::ShareItem& item) const {
        std::vector<std::string> identifiers;
        for (const auto& service : sharing->offeredServices(item)) identifiers.push_back(service.identifier);
        return identifiers;
    }

    std::shared_ptr<TestConfigurator> configurator;
    std::shared_ptr<svc::Sharing> sharing;
    bool online = true;
    std::shared_ptr<svc::ShareItem> article =
        svc::ShareItem::URLItem(ns::URL::withString("http://www.example.org/a/1"), "An article");
};

TEST_F(SharingTests, OffersTheConfiguredFavouritesOfTheItemsKind) {
    EXPECT_EQ(offered(*article), (std::vector<std::string>{"Twitter", "Facebook", "Mail"}));
    EXPECT_EQ(offered(*svc::ShareItem::textItem("hello")), (std::vector<std::string>{"Mail", "Twitter"}));

    // A missing or empty key means the service is not configured.
    configurator->appId = std::nullopt;
    configurator->twitterKey = "";
    // Mail has no "requires" entry, so it is left when both keys are gone. The configurator was
    // changed after install(), which means its answers are asked for again at each offer.
    EXPECT_EQ(offered(*article), (std::vector<std::string>{"Mail"}));

    // Without a readable list nothing is offered.
    configurator->listPath = homeDirectory() + "/missing.plist";
    EXPECT_TRUE(offered(*article).empty());
}

// Three shares take three routes: Twitter is sent at once, Facebook waits for the network, and
// Mail is sent while offline because its entry sets needsNetwork to false.
TEST_F(SharingTests, AShareGoesOutOnlineAndWaitsOfflineUntilFlushed) {
    auto sent = sharing->share(*article, "Twitter");
    ASSERT_TRUE(sent.ok());
    EXPECT_EQ(*sent, svc::Sharing::Outcome::Sent);

    online = false;
    auto queued = sharing->share(*article, "Facebook");
    ASSERT_TRUE(queued.ok());
    EXPECT_EQ(*queued, svc::Sharing::Outcome::Queued);
    // A service that needs no network is not held back.
    EXPECT_EQ(sharing->share(*article, "Mail").valueOr(svc::Sharing::Outcome::Queued), svc::Sharing::Outcome::Sent);
    // With the network still down a flush sends nothing and must leave the waiting share where it
    // is.
    EXPECT_EQ(sharing->flushOfflineQueue(), 0u);

    // The queue survives a new launch.
    ns::resetSharedInstances();
    install();
    ASSERT_EQ(sharing->offlineQueue().size(), 1u);
    EXPECT_EQ(sharing->offlineQueue()[0]["service"], ns::Value("Facebook"));

    online = true;
    EXPECT_EQ(sharing->flushOfflineQueue(), 1u);
    EXPECT_TRUE(sharing->offlineQueue().empty());
    const auto shares = sharing->sentShares();
    // Two shares were recorded before the relaunch and one after it, so the record of sent shares
    // is kept on disk like the queue. It follows the order of sending: Facebook was shared before
    // Mail but comes last, at index 2, because it left with the flush.
    ASSERT_EQ(shares.size(), 3u);
    EXPECT_EQ(shares[0]["service"], ns::Value("Twitter"));
    EXPECT_EQ(shares[0]["item"]["url"], ns::Value("http://www.example.org/a/1"));
    EXPECT_EQ(shares[2]["service"], ns::Value("Facebook"));
}

TEST_F(SharingTests, WithoutACheckTheNetworkStatusOrTheGivenWatcherDecides) {
    // Removes the check that install() set; otherwise the online flag would go on deciding and the
    // simulated status would have no effect.
    sharing->setReachabilityCheck(nullptr);
    net::Reachability::setSimulatedStatus(net::NetworkStatus::NotReachable);
    EXPECT_EQ(sharing->share(*article, "Twitter").valueOr(svc::Sharing::Outcome::Sent), svc::Sharing::Outcome::Queued);
    net::Reachability::setSimulatedStatus(net::NetworkStatus::ReachableViaWiFi);
    EXPECT_EQ(sharing->flushOfflineQueue(), 1u);

    auto watcher = net::Reachability::reachabilityWithHostName("feeds.example.org");
    sharing->setReachability(watcher);
    watcher->updateStatus(net::NetworkStatus::NotReachable);
    // The simulated status was last set to WiFi, so the answer has to come from the watcher handed
    // to setReachability().
    EXPECT_FALSE(sharing->isNetworkReachable());
}

// Two different reasons give the same error code: "Unknown" is in no list entry, while
// "Pasteboard" is listed but does not take the article's kind.
TEST_F(SharingTests, AnUnavailableServiceIsAnErrorAndChangesNothing) {
    for (const char* service : {"Unknown", "Pasteboard" /* no URLs */}) {
        auto result = sharing->share(*article, service);
        ASSERT_FALSE(result.ok()) << service;
        EXPECT_EQ(result.error().code(), svc::kSharingErrorServiceNotAvailable);
    }
    EXPECT_TRUE(sharing->sentShares().empty());
}

// A share may leave the queue only once its sending can be written down. With the disk full the
// flush reports 0 and the entry stays; with room again the same entry goes out, so nothing is lost
// or sent twice.
TEST_F(SharingTests, AFlushThatCannotWriteKeepsTheQueue) {
    online = false;
    ASSERT_TRUE(sharing->share(*article, "Twitter").ok());
    online = true;
    ns::FileManager::defaultManager()->setSimulatesFullDisk(true);
    EXPECT_EQ(sharing->flushOfflineQueue(), 0u);
    ns::FileManager::defaultManager()->setSimulatesFullDisk(false);
    EXPECT_EQ(sharing->offlineQueue().size(), 1u);
    EXPECT_EQ(sharing->flushOfflineQueue(), 1u);
}

// The shares whose record is not on the disk, for the program to report: a sent one whose record
// failed is lost; queued ones count while the queue cannot be saved, until a save or a flush keeps them.
TEST_F(SharingTests, SharesThatCannotBeWrittenAreCountedUntilWritten) {
    const auto files = ns::FileManager::defaultManager();
    // Sets network and disk for one share and then gives the disk its room back, so each call
    // starts from a known state. It returns whether share() reported success.
    const auto share = [&](bool networkUp, bool diskFull, const char* service) {
        online = networkUp;
        files->setSimulatesFullDisk(diskFull);
        const bool shared = sharing->share(*article, service).ok();
        files->setSimulatesFullDisk(false);
        return shared;
    };
    ::testing::internal::CaptureStderr();
    // The network is up but the record cannot be written: this share is lost for good and stays in
    // the count to the end, as the first of the two kinds counted here.
    EXPECT_FALSE(share(true, true, "Twitter"));
    EXPECT_EQ(sharing->unwrittenShares().count, 1u);
    // An error is returned, yet the share stays in the queue in memory. The count is now 2: one
    // lost, one waiting unsaved.
    EXPECT_FALSE(share(false, true, "Facebook"));
    EXPECT_EQ(sharing->unwrittenShares().count, 2u);
    EXPECT_TRUE(share(false, false, "Twitter"));  // the queue saved with the one before
    EXPECT_EQ(sharing->unwrittenShares().count, 1u);
    // Unsaved again, so the count goes from 1 back to 2; the two shares saved before it are not
    // counted.
    EXPECT_FALSE(share(false, true, "Facebook"));
    EXPECT_EQ(sharing->unwrittenShares().count, 2u);
    online = true;
    // Facebook, Twitter and Facebook go out, including the two whose share() call returned an
    // error. The flush writes them down, which leaves the lost Twitter share as the one still
    // counted.
    EXPECT_EQ(sharing->flushOfflineQueue(), 3u);
    const auto unwritten = sharing->unwrittenShares();
    EXPECT_EQ(unwritten.count, 1u);
    ASSERT_TRUE(unwritten.lastError.has_value());
    EXPECT_EQ(unwritten.lastError->code(), ns::kFileWriteOutOfSpaceError);
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("Sharing: cannot record the share to \"Twitter\" ("), std::string::npos) << said;
    EXPECT_NE(said.find("Sharing: cannot save the shares waiting for the network ("), std::string::npos) << said;
    // The three flushed shares; the first Twitter share never got a record and is absent.
    EXPECT_EQ(sharing->sentShares().size(), 3u);
}

TEST_F(SharingTests, AnUnreadableOfflineQueueStartsEmpty) {
    const std::string path = svc::Sharing::offlineQueuePath();
    // Nothing has been queued yet in this test, so the folder for the queue file is created first.
    ASSERT_TRUE(ns::FileManager::defaultManager()->createDirectoryAtPath(
        std::filesystem::path(path).parent_path().string(), true).ok());
    // Property list XML that breaks off inside a key, so it cannot be parsed.
    const std::string garbage = "<plist><array><dict><key>service";
    ASSERT_TRUE(ns::FileManager::defaultManager()->writeAtomically(path, ns::Data(garbage.begin(), garbage.end())).ok());
    EXPECT_TRUE(sharing->offlineQueue().empty());
    online = false;
    ASSERT_TRUE(sharing->share(*article, "Twitter").ok());
    // The relaunch shows that the new queue replaced the broken file: were the garbage still
    // there, the count would be 0 and not 1.
    ns::resetSharedInstances();
    install();
    EXPECT_EQ(sharing->offlineQueue().size(), 1u);
}

// A queue file far longer than any queue (a gigabyte) was read whole at every launch, and kept.
// Now it is not read: the queue starts empty and the file goes aside. A queue that would take more
// than a launch reads is not saved: its shares stay in memory and count as unwritten.
TEST_F(SharingTests, AnOfflineQueueLongerThanAnyIsNotReadNorWritten) {
    const std::string path = svc::Sharing::offlineQueuePath();
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream{path};
    // Stretches the empty file to 1 << 30 = 1073741824 bytes without writing any content, so the
    // test needs no gigabyte of data of its own.
    ASSERT_EQ(::truncate(path.c_str(), 1ll << 30), 0);
    ::testing::internal::CaptureStderr();
    // Has to be in place before the first look at the queue, since that is when the file would be
    // read.
    testing::LargestAllocation largest;
    EXPECT_TRUE(sharing->offlineQueue().empty());
    // Reading the file whole would take an allocation far above this limit, so a small largest
    // allocation shows that its length was checked first.
    EXPECT_LT(largest.bytes(), svc::Sharing::kMaximumOfflineQueueLength);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "FileManager: a file of 1073741824 bytes, more than the " + std::to_string(svc::Sharing::kMaximumOfflineQueueLength) +
                  " read there, stood in the place of the file \"" + path + "\"; moved to \"" + path + ".file\"\n");

    online = false;
    // The text alone is as long as the limit, so the property list around it is bound to push the
    // queue over.
    const auto huge = svc::ShareItem::textItem(std::string(svc::Sharing::kMaximumOfflineQueueLength, 'x'));
    ::testing::internal::CaptureStderr();
    const auto shared = sharing->share(*huge, "Twitter");
    const std::string said = ::testing::internal::GetCapturedStderr();
    ASSERT_FALSE(shared.ok());
    EXPECT_NE(said.find("the queue would take "), std::string::npos) << said;
    EXPECT_EQ(sharing->unwrittenShares().count, 1u);
    // The oversized file was moved aside earlier and the refused queue wrote no new one, so
    // nothing stands at the path.
    EXPECT_FALSE(std::filesystem::exists(path));
}

// Mail moves from third place to first and the others keep their order. With automatic ordering
// off, sharing to Facebook moves nothing, but the order already reached stays in use.
TEST_F(SharingTests, AChosenFavouriteMovesToTheFrontWhenAutoOrdered) {
    ASSERT_TRUE(sharing->share(*article, "Mail").ok());
    EXPECT_EQ(offered(*article), (std::vector<std::string>{"Mail", "Twitter", "Facebook"}));

    configurator->autoOrder = false;
    ASSERT_TRUE(sharing->share(*article, "Facebook").ok());
    EXPECT_EQ(offered(*article), (std::vector<std::string>{"Mail", "Twitter", "Facebook"}));
}

TEST_F(SharingTests, TheSheetListsTheOfferedServicesAndSharesTheTappedOne) {
    auto sheet = sharing->actionSheetForItem(article);
    // Three services and Cancel make four buttons; Cancel comes last, at index 3.
    ASSERT_EQ(sheet->numberOfButtons(), 4);
    EXPECT_EQ(sheet->buttonTitleAtIndex(0), "Twitter");
    EXPECT_EQ(sheet->buttonTitleAtIndex(3), "Cancel");
    EXPECT_EQ(sheet->cancelButtonIndex(), 3);

    sheet->showInView(nullptr);
    // Index 1 is Facebook, following the order of the offer: Twitter, Facebook, Mail.
    ASSERT_TRUE(sheet->simulateTapOnButton(1));
    // Two separate questions: whether a service was tapped at all, and whether its share
    // succeeded. Dismissing a sheet leaves the outer value empty.
    ASSERT_TRUE(sheet->lastOutcome().has_value());
    EXPECT_TRUE(sheet->lastOutcome()->ok());
    ASSERT_EQ(sharing->sentShares().size(), 1u);
    EXPECT_EQ(sharing->sentShares()[0]["service"], ns::Value("Facebook"));

    auto other = sharing->actionSheetForItem(article);
    other->showInView(nullptr);
    ASSERT_TRUE(other->simulateTapOutside());
    EXPECT_FALSE(other->lastOutcome().has_value());
    EXPECT_EQ(sharing->sentShares().size(), 1u);
}

// A callback belongs to the program when its scheme starts with "fb" and the configured id, in
// either case and with a suffix allowed. The token may come in the fragment or the query and is
// percent-decoded, so "abc%20d" gives "abc d". With no id or an empty one the prefix would shrink
// to "fb" and match "fbanything", hence the last three cases must be refused.
TEST_F(SharingTests, TheLoginCallbackNeedsTheConfiguredSocialId) {
    struct Case {
        std::optional<std::string> appId;
        const char* url;
        bool handled;
        std::optional<std::string> token;
    };
    const Case cases[] = {
        {"123", "fb123://authorize#access_token=abc%20d&expires_in=0", true, "abc d"},
        {"123", "FB123://authorize?access_token=xyz", true, "xyz"},
        {"123", "fb123suffix://authorize", true, std::nullopt},
        {"123", "fb12://authorize#access_token=abc", false, std::nullopt},
        {"123", "http://fb123.example/", false, std::nullopt},
        {std::nullopt, "fb://authorize#access_token=abc", false, std::nullopt},
        {"", "fb://authorize#access_token=abc", false, std::nullopt},
        {"", "fbanything://authorize", false, std::nullopt},
    };
    for (const Case& c : cases) {
        // A fresh instance for each case, so that a token taken in by an earlier one cannot show
        // up in the next.
        ns::resetSharedInstances();
        install();
        configurator->appId = c.appId;
        const auto url = ns::URL::withString(c.url);
        ASSERT_TRUE(url.has_value()) << c.url;
        EXPECT_EQ(sharing->handleOpenURL(*url), c.handled) << c.url;
        EXPECT_EQ(sharing->socialAccessToken(), c.token) << c.url;
    }
}

TEST_F(SharingTests, TheConfigurationIsAnsweredByKey) {
    EXPECT_EQ(sharing->configurationValue("facebookAppId"), ns::Value("123"));
    // TestConfigurator does not override this value; a known key without a value and an unknown
    // key both answer null.
    EXPECT_TRUE(sharing->configurationValue("appName").isNull());
    EXPECT_EQ(sharing->configurationValue("autoOrderFavoriteSharers"), ns::Value(true));
    EXPECT_EQ(sharing->configurationValue("defaultFavoriteTextSharers"), ns::Value(Array{"Mail", "Twitter"}));
    EXPECT_TRUE(sharing->configurationValue("noSuchKey").isNull());
}

}  // namespace
}  // namespace sharing_tests
