#pragma once
// svc::Sharing: the sharing framework as the application uses it: its shared configuration (the
// application's configurator), the services it offers for an item, the action sheet of those
// services, sharing an item to a service, the offline queue of shares made while offline, and the
// social network's login callback.
//
// Keeps: the configuration answered by a configurator object and asked by key
// (`configurationValue("facebookAppId")`); a service whose required keys are not configured is not
// offered; the sheet lists the favourite services of the item's kind (auto-ordered by use when the
// configurator says so) and a Cancel button; a share made while the network is down waits in the
// offline queue, kept across launches, until `flushOfflineQueue` runs while it is up; the login
// callback is a URL whose scheme begins with "fb" followed by the configured application id.
// Differs: nothing is sent: a share that would go out is written as a JSON line to
// `<home>/Library/Sharing/sent.jsonl`; the offline queue is the property list
// `<home>/Library/Sharing/OfflineQueue.plist` (written atomically; an unreadable one starts empty,
// and so does one longer than kMaximumOfflineQueueLength, which goes aside as "NAME.file" unread;
// a queue that would take more is not saved); the temporary files of its writes that a killed
// process left go when it is first read. A file in the place of their folder is moved aside. A
// share that cannot be written is said on standard error and counted in `unwrittenShares`.
// Whether the network is up is asked of the host watcher handed to it (`setReachability`, the
// launch's watcher) or of a check function; without either, of net::Reachability's simulated status
// (the system backend watches hosts only: without a watcher the network counts as up there).
// Left out: the services' own screens (sign-in, editing, mail sheet), the "more services" list,
// URL shortening, image and file payloads, sessions other than the social login token.
//
// Main thread only. One shared instance (`shared`), dropped with the shared instances.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/Error.h"
#include "platform/foundation/Result.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/Value.h"
#include "platform/services/JSONLinesFile.h"
#include "platform/services/ShareItem.h"
#include "platform/services/SharingConfigurator.h"
#include "platform/services/SharingService.h"
#include "platform/services/UnwrittenRecords.h"

namespace ui { class ViewController; }
namespace net { class Reachability; }

namespace svc {

class SharingActionSheet;

inline constexpr const char* kSharingErrorDomain = "SharingErrorDomain";
inline constexpr std::int64_t kSharingErrorServiceNotAvailable = 1;

class Sharing {
public:
    enum class Outcome { Sent, Queued };
    using ReachabilityCheck = std::function<bool()>;

    // In the home's Library folder.
    static constexpr const char* kSentLogLibraryPath = "Sharing/sent.jsonl";
    static constexpr const char* kOfflineQueueLibraryPath = "Sharing/OfflineQueue.plist";
    // The paths of the files in the home in force.
    static std::string sentLogPath();
    static std::string offlineQueuePath();
    // The longest offline queue written or read: many thousands of shares.
    static constexpr std::uint64_t kMaximumOfflineQueueLength = 4 * 1024 * 1024;

    static std::shared_ptr<Sharing> shared();

    // The shared configuration. Without one set, a default svc::SharingConfigurator answers.
    void setConfigurator(std::shared_ptr<SharingConfigurator> configurator);
    std::shared_ptr<SharingConfigurator> configurator() const;
    // The configurator's value by the name of its operation ("appName", "facebookAppId",
    // "twitterConsumerKey", "defaultFavoriteURLSharers", "sharersPlistPath", ...); strings, arrays of
    // strings and booleans as ns::Value; null for an unconfigured value or an unknown key.
    ns::Value configurationValue(std::string_view key) const;

    // The services of the configurator's list (read at each call; none when it has no readable list).
    std::vector<SharingService> services() const;
    // The favourites of the kind in their current order (the person's order once auto-ordered).
    std::vector<std::string> favoriteServiceIdentifiers(ShareType type) const;
    // What the sheet offers for the item: its kind's favourites that are listed, share that kind and
    // have their required configuration.
    std::vector<SharingService> offeredServices(const ShareItem& item) const;

    // The screen the framework presents its own screens over (held weakly).
    void setRootViewController(const std::shared_ptr<ui::ViewController>& controller) { root_ = controller; }
    std::shared_ptr<ui::ViewController> rootViewController() const { return root_.lock(); }
    // A sheet of the offered services for the item, then Cancel; a tapped service shares the item.
    std::shared_ptr<SharingActionSheet> actionSheetForItem(const std::shared_ptr<ShareItem>& item);

    // Shares the item to the service: sent at once when the network is up (or the service needs
    // none), else queued. An error when the service is not offered for the item, or when writing
    // the record failed (a queued share then stays queued in memory and is written at the next change).
    ns::Result<Outcome> share(const ShareItem& item, const std::string& serviceIdentifier);
    // The shares made whose record is not on the disk: sent ones whose record could not be written,
    // and queued ones while the queue cannot be saved.
    UnwrittenRecords unwrittenShares() const;

    // The shares waiting for the network, oldest first (each {"service", "item", "date"}).
    std::vector<ns::Value> offlineQueue() const;
    // Sends the waiting shares when the network is up; returns how many went. Offline: none.
    std::size_t flushOfflineQueue();
    // The shares sent so far, as written to the record file.
    std::vector<ns::Value> sentShares() const;

    void setReachabilityCheck(ReachabilityCheck check) { reachable_ = std::move(check); }
    // The watcher whose status decides (held strongly); nil goes back to the default.
    void setReachability(std::shared_ptr<net::Reachability> watcher);
    bool isNetworkReachable() const;

    // The social network's login callback: true when the URL's scheme begins (ignoring case) with
    // "fb" followed by the configured, non-empty application id; its "access_token" (in the
    // fragment or the query) then becomes the session token. Any other URL: false, nothing changes.
    bool handleOpenURL(const ns::URL& url);
    const std::optional<std::string>& socialAccessToken() const { return socialAccessToken_; }

private:
    const SharingService* offeredService(const std::vector<SharingService>& services, const ShareItem& item,
                                         const std::string& identifier) const;
    bool isConfigured(const SharingService& service) const;
    void moveFavoriteToFront(ShareType type, const std::string& identifier);
    ns::Result<void> recordSent(const std::vector<ns::Value>& shares) const;
    void loadOfflineQueueIfNeeded() const;
    ns::Result<void> saveOfflineQueue();
    ns::Result<void> writeOfflineQueue() const;

    std::shared_ptr<SharingConfigurator> configurator_;
    std::weak_ptr<ui::ViewController> root_;
    ReachabilityCheck reachable_;
    std::optional<std::string> socialAccessToken_;
    JSONLinesFile sentLog_{ns::FileManager::HomeFolder::Library, kSentLogLibraryPath};
    mutable std::optional<std::vector<ns::Value>> offlineQueue_;
    UnwrittenRecords unrecorded_;
    std::size_t unsavedQueuedShares_ = 0;  // queued since the queue was last saved
    std::optional<ns::Error> queueError_;
};

}  // namespace svc
