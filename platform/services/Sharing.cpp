/*
 * Offers the configured services for an item, records shares made to them, and holds back those
 * that need the network until it is up. A share passes the offer check and then goes to either the
 * sent log or the offline queue; a flush later moves the whole queue into that log. The queue is
 * read from disk on first use, so code that changes or saves it must load it first. Configuration
 * is asked of the configurator by key, and favourites come from the user defaults once an order
 * was saved there.
 */
#include "platform/services/Sharing.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "platform/foundation/Date.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/PropertyListSerialization.h"
#include "platform/foundation/SharedInstance.h"
#include "platform/foundation/StringUtilities.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/Reachability.h"
#include "platform/services/SharingActionSheet.h"

namespace svc {
namespace {

ns::SharedInstance<Sharing> gSharing;

ns::Value optionalString(const std::optional<std::string>& value) {
    return value ? ns::Value(*value) : ns::Value();
}

ns::Value stringArray(const std::vector<std::string>& values) {
    ns::Value::Array array;
    for (const std::string& value : values) array.emplace_back(value);
    return array;
}

// The type's word is part of the key, for example "SharingFavorites.url", so renaming a type in
// its table loses sight of the order saved for it.
std::string favoritesKey(ShareType type) { return std::string("SharingFavorites.") + nameOf(type); }

std::string libraryPath(const char* relative) {
    return (std::filesystem::path(ns::FileManager::defaultManager()->pathOfHomeFolder(ns::FileManager::HomeFolder::Library)) / relative)
        .string();
}

// The value of `name` in a "a=b&c=d" list, unescaped.
std::optional<std::string> parameterNamed(const std::optional<std::string>& list, std::string_view name) {
    if (!list) return std::nullopt;
    std::string_view rest = *list;
    while (!rest.empty()) {
        // For "a=1&b=x%20y" and the name "b", the first pass cuts off "a=1" and the second takes
        // the rest, since no '&' is left, and gives "x y". A pair without '=' is skipped, and the
        // first match wins.
        const std::size_t end = rest.find('&');
        const std::string_view pair = rest.substr(0, end);
        const std::size_t equals = pair.find('=');
        if (equals != std::string_view::npos && pair.substr(0, equals) == name) {
            return ns::removingPercentEscapes(pair.substr(equals + 1));
        }
        if (end == std::string_view::npos) break;
        rest.remove_prefix(end + 1);
    }
    return std::nullopt;
}

}  // namespace

std::shared_ptr<Sharing> Sharing::shared() { return gSharing.get(); }

std::string Sharing::sentLogPath() { return libraryPath(kSentLogLibraryPath); }
std::string Sharing::offlineQueuePath() { return libraryPath(kOfflineQueueLibraryPath); }

void Sharing::setConfigurator(std::shared_ptr<SharingConfigurator> configurator) {
    configurator_ = std::move(configurator);
}

// The result is never null: one default configurator, made on first need and then kept, answers
// while none is set. Callers rely on this and use the pointer unchecked.
std::shared_ptr<SharingConfigurator> Sharing::configurator() const {
    static const auto fallback = std::make_shared<SharingConfigurator>();
    return configurator_ ? configurator_ : fallback;
}

ns::Value Sharing::configurationValue(std::string_view key) const {
    const auto c = configurator();
    if (key == "appName") return optionalString(c->appName());
    if (key == "appURL") return optionalString(c->appURL());
    if (key == "facebookAppId") return optionalString(c->facebookAppId());
    if (key == "pocketConsumerKey") return optionalString(c->pocketConsumerKey());
    if (key == "twitterConsumerKey") return optionalString(c->twitterConsumerKey());
    if (key == "twitterSecret") return optionalString(c->twitterSecret());
    if (key == "twitterCallbackURL") return optionalString(c->twitterCallbackURL());
    if (key == "urlShortenerLogin") return optionalString(c->urlShortenerLogin());
    if (key == "urlShortenerKey") return optionalString(c->urlShortenerKey());
    if (key == "readabilityConsumerKey") return optionalString(c->readabilityConsumerKey());
    if (key == "readabilityConsumerSecret") return optionalString(c->readabilityConsumerSecret());
    if (key == "defaultFavoriteURLSharers") return stringArray(c->defaultFavoriteURLSharers());
    if (key == "defaultFavoriteImageSharers") return stringArray(c->defaultFavoriteImageSharers());
    if (key == "defaultFavoriteTextSharers") return stringArray(c->defaultFavoriteTextSharers());
    if (key == "defaultFavoriteFileSharers") return stringArray(c->defaultFavoriteFileSharers());
    if (key == "autoOrderFavoriteSharers") return c->autoOrderFavoriteSharers();
    if (key == "sharersPlistPath") return optionalString(c->sharersPlistPath());
    if (key == "usePlaceholders") return c->usePlaceholders();
    // An unknown key looks the same as an unset value, so a service that requires a key missing
    // from this chain is not offered.
    return {};
}

std::vector<SharingService> Sharing::services() const {
    const auto path = configurator()->sharersPlistPath();
    if (!path) return {};
    return sharingServicesFromFile(*path).valueOr({});
}

std::vector<std::string> Sharing::favoriteServiceIdentifiers(ShareType type) const {
    // A saved order wins over the configurator's defaults, even when it is empty; entries that are
    // not strings are passed over.
    if (const auto saved = ns::UserDefaults::standardUserDefaults()->arrayForKey(favoritesKey(type))) {
        std::vector<std::string> identifiers;
        for (const ns::Value& value : *saved) {
            if (const std::string* text = value.string()) identifiers.push_back(*text);
        }
        return identifiers;
    }
    const auto c = configurator();
    switch (type) {
    case ShareType::URL: return c->defaultFavoriteURLSharers();
    case ShareType::Image: return c->defaultFavoriteImageSharers();
    case ShareType::Text: return c->defaultFavoriteTextSharers();
    case ShareType::File: return c->defaultFavoriteFileSharers();
    case ShareType::Undefined: break;
    }
    return {};
}

// A required string counts when it is not empty, another value when it reads as true. A service
// that requires nothing is configured.
bool Sharing::isConfigured(const SharingService& service) const {
    return std::all_of(service.requiredConfiguration.begin(), service.requiredConfiguration.end(),
                       [this](const std::string& key) {
                           const ns::Value value = configurationValue(key);
                           const std::string* text = value.string();
                           return text ? !text->empty() : value.toBool(false);
                       });
}

// The pointer returned points into `services`, so the caller must keep that list alive and
// unchanged while using it. Null covers three cases alike: not listed, wrong kind of item, not
// configured.
const SharingService* Sharing::offeredService(const std::vector<SharingService>& services, const ShareItem& item,
                                              const std::string& identifier) const {
    const auto found = std::find_if(services.begin(), services.end(),
                                    [&](const SharingService& service) { return service.identifier == identifier; });
    if (found == services.end() || !found->canShare(item.shareType()) || !isConfigured(*found)) return nullptr;
    return &*found;
}

std::vector<SharingService> Sharing::offeredServices(const ShareItem& item) const {
    const std::vector<SharingService> all = services();
    std::vector<SharingService> offered;
    for (const std::string& identifier : favoriteServiceIdentifiers(item.shareType())) {
        // A favourite named twice gets one place, that of its first mention.
        const bool already = std::any_of(offered.begin(), offered.end(),
                                         [&](const SharingService& service) { return service.identifier == identifier; });
        if (already) continue;
        if (const SharingService* service = offeredService(all, item, identifier)) offered.push_back(*service);
    }
    return offered;
}

std::shared_ptr<SharingActionSheet> Sharing::actionSheetForItem(const std::shared_ptr<ShareItem>& item) {
    return SharingActionSheet::make(item, item ? offeredServices(*item) : std::vector<SharingService>{});
}

// With favourites a, b, c, moving c gives c, a, b: the others keep their order. Nothing is saved
// when the service already leads or is no favourite. The first save fixes the whole list, so later
// changes to the configurator's defaults no longer show for this type.
void Sharing::moveFavoriteToFront(ShareType type, const std::string& identifier) {
    std::vector<std::string> favorites = favoriteServiceIdentifiers(type);
    const auto found = std::find(favorites.begin(), favorites.end(), identifier);
    if (found == favorites.end() || found == favorites.begin()) return;
    std::rotate(favorites.begin(), found, found + 1);
    ns::UserDefaults::standardUserDefaults()->setObject(stringArray(favorites), favoritesKey(type));
}

ns::Result<Sharing::Outcome> Sharing::share(const ShareItem& item, const std::string& serviceIdentifier) {
    // The list is held in a local because `service` below points into it.
    const std::vector<SharingService> all = services();
    const SharingService* service = offeredService(all, item, serviceIdentifier);
    if (!service) {
        return ns::Error::withDescription(kSharingErrorDomain, kSharingErrorServiceNotAvailable,
                                          "The service \"" + serviceIdentifier + "\" is not available.");
    }
    if (configurator()->autoOrderFavoriteSharers()) moveFavoriteToFront(item.shareType(), serviceIdentifier);

    const ns::Value share = ns::Value::Dictionary{{"service", serviceIdentifier},
                                                  {"item", item.dictionaryRepresentation()},
                                                  {"date", ns::Date::now().timeIntervalSince1970()}};
    if (service->needsNetwork && !isNetworkReachable()) {
        // The earlier queue must be in memory before the new share is added, because a save
        // rewrites the whole file from memory and would otherwise drop the shares stored there.
        loadOfflineQueueIfNeeded();
        offlineQueue_->push_back(share);
        // Counted before the save, which sets the count back to zero on success and keeps its
        // error only when the count is above zero.
        ++unsavedQueuedShares_;
        if (auto saved = saveOfflineQueue(); !saved) return saved.error();
        return Outcome::Queued;
    }
    if (auto written = recordSent({share}); !written) {
        // Unlike a queued share, this one is not kept for another try; only the count and the
        // error remain.
        unrecorded_.add(1, written.error());
        std::fprintf(stderr, "Sharing: cannot record the share to \"%s\" (%s); it is lost\n", serviceIdentifier.c_str(),
                     written.error().localizedDescription().c_str());
        return written.error();
    }
    return Outcome::Sent;
}

std::vector<ns::Value> Sharing::offlineQueue() const {
    loadOfflineQueueIfNeeded();
    return *offlineQueue_;
}

// All or nothing: the whole queue goes to the sent log in one append, and 0 is returned when that
// fails, with the queue left as it was.
std::size_t Sharing::flushOfflineQueue() {
    loadOfflineQueueIfNeeded();
    if (offlineQueue_->empty() || !isNetworkReachable()) return 0;
    // The record first: a share is dropped from the queue only once it is written as sent.
    if (!recordSent(*offlineQueue_)) return 0;
    const std::size_t sent = offlineQueue_->size();
    offlineQueue_->clear();
    // Reset before the save, so that a failure there is not reported as shares missing from the
    // disk.
    unsavedQueuedShares_ = 0;  // written as sent now
    (void)saveOfflineQueue();
    return sent;
}

std::vector<ns::Value> Sharing::sentShares() const { return sentLog_.read(); }

ns::Result<void> Sharing::recordSent(const std::vector<ns::Value>& shares) const {
    std::vector<ns::Value> lines;
    for (const ns::Value& share : shares) {
        // Each share must be a dictionary, since the pointer is followed unchecked. The "date" of
        // the share stays, and "sentDate" is added beside it, so for a queued share the two show
        // how long it waited.
        ns::Value::Dictionary line = *share.dictionary();
        line["sentDate"] = ns::Date::now().timeIntervalSince1970();
        lines.emplace_back(std::move(line));
    }
    return sentLog_.append(lines);
}

// Const, since reading the queue can be what first loads it; the queue member is mutable for that
// reason.
void Sharing::loadOfflineQueueIfNeeded() const {
    if (offlineQueue_) return;
    // Set before reading, so a missing or unreadable file also counts as loaded and is not tried
    // again.
    offlineQueue_.emplace();
    const std::string path = offlineQueuePath();
    (void)ns::FileManager::defaultManager()->endAbandonedTemporaryFilesOfPath(path);
    const auto list = ns::PropertyListSerialization::propertyListWithContentsOfFile(path, kMaximumOfflineQueueLength);
    if (!list || !list->isArray()) return;  // missing or unreadable: an empty queue
    for (const ns::Value& entry : *list->array()) {
        // An entry stays only if it names a service and its item can be rebuilt, so one with an
        // unknown item type is left out.
        if (entry["service"].string() && ShareItem::fromDictionaryRepresentation(entry["item"])) {
            offlineQueue_->push_back(entry);
        }
    }
}

UnwrittenRecords Sharing::unwrittenShares() const {
    UnwrittenRecords unwritten = unrecorded_;
    // Added to a copy, so repeated calls do not count the queued shares twice. If two saves in a
    // row fail after one share each, the count here is 2; the next successful save brings it to 0.
    if (unsavedQueuedShares_ > 0 && queueError_) unwritten.add(unsavedQueuedShares_, *queueError_);
    return unwritten;
}

// Each save writes the full queue, so one success also covers the shares whose earlier saves
// failed.
ns::Result<void> Sharing::saveOfflineQueue() {
    auto saved = writeOfflineQueue();
    if (saved) {
        unsavedQueuedShares_ = 0;
        queueError_.reset();
    } else if (unsavedQueuedShares_ > 0) {
        queueError_ = saved.error();
        std::fprintf(stderr,
                     "Sharing: cannot save the shares waiting for the network (%s); they stay in memory, and the next "
                     "share tries again\n",
                     saved.error().localizedDescription().c_str());
    }
    return saved;
}

// The queue must be loaded before this is called. The folder is made first, as the file is written
// into it.
ns::Result<void> Sharing::writeOfflineQueue() const {
    const auto manager = ns::FileManager::defaultManager();
    const std::string path = offlineQueuePath();
    if (auto made = manager->createHomeDirectoryAtPath(std::filesystem::path(path).parent_path().string()); !made) {
        return made.error();
    }
    ns::Result<ns::Data> data =
        ns::PropertyListSerialization::dataWithPropertyList(ns::Value(*offlineQueue_), ns::PropertyListFormat::XML);
    if (!data) return data.error();
    // Nothing is written that the next launch would refuse to read.
    if (data->size() > kMaximumOfflineQueueLength) {
        return ns::writeTooLongError(path, "the queue", data->size(), kMaximumOfflineQueueLength);
    }
    return manager->writeAtomically(path, *data);
}

// The watcher and a check function share one slot: whichever is set last decides, and a null
// watcher clears either.
void Sharing::setReachability(std::shared_ptr<net::Reachability> watcher) {
    if (!watcher) {
        reachable_ = nullptr;
        return;
    }
    reachable_ = [watcher = std::move(watcher)] { return watcher->isReachable(); };
}

// A check that was set decides first, then the system backend, which counts as up, and last the
// simulated status.
bool Sharing::isNetworkReachable() const {
    if (reachable_) return reachable_();
    if (net::Reachability::usesSystemNetwork()) return true;
    return net::Reachability::simulatedStatus() != net::NetworkStatus::NotReachable;
}

bool Sharing::handleOpenURL(const ns::URL& url) {
    const auto appId = configurator()->facebookAppId();
    if (!appId || appId->empty() || !url.scheme()) return false;
    // Both sides are lowercased: the id "12Ab" gives "fb12ab", which the scheme "FB12ABx" matches,
    // as only the beginning is compared.
    const std::string expected = ns::lowercase("fb" + *appId);
    if (!ns::hasPrefix(ns::lowercase(*url.scheme()), expected)) return false;
    auto token = parameterNamed(url.fragment(), "access_token");
    // The query is asked only when the fragment has no such parameter. Without a usable token the
    // earlier one stays, yet the URL still counts as handled.
    if (!token) token = parameterNamed(url.query(), "access_token");
    if (token && !token->empty()) socialAccessToken_ = std::move(token);
    return true;
}

}  // namespace svc
