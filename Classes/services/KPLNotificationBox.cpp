#include "Classes/services/KPLNotificationBox.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <mutex>

#include "Classes/Models/LiveMatch/KPLLiveMatchesList.h"
#include "Classes/additions/NSKeyedUnarchiver+KPLAdditions.h"
#include "Classes/additions/NSString+KPLAdditions.h"
#include "Classes/networking/KPLAppFeedHTTPClient.h"
#include "Classes/services/KPLParameters.h"
#include "platform/dispatch/Queue.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/JSONSerialization.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/StringUtilities.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/HTTPRequestOperation.h"
#include "platform/xml/Document.h"
#include "platform/xml/Node.h"

namespace {

using IdentifierSet = KPLNotificationBox::IdentifierSet;

// Every read-modify-write of the seen live matches' file (decoders on the decoding queue, the
// emptying of kind 4 on the main thread) holds this lock, so no update is lost between them.
std::mutex gReadNotificationsMutex;

constexpr unsigned kKindsInFetchOrder[] = {KPLNotificationKindLiveMatch, KPLNotificationKindPhotos,
                                           KPLNotificationKindMagazine};
constexpr unsigned kKindsInDecodeOrder[] = {KPLNotificationKindPhotos, KPLNotificationKindMagazine,
                                            KPLNotificationKindLiveMatch};

bool isKind(unsigned kind) {
    return kind == KPLNotificationKindPhotos || kind == KPLNotificationKindMagazine ||
           kind == KPLNotificationKindLiveMatch;
}

// A BOOL preference of the settings page: absent counts as YES and is written as YES.
bool preferenceEnabled(const char* key) {
    const auto defaults = ns::UserDefaults::standardUserDefaults();
    if (defaults->objectForKey(key).isNull()) {
        defaults->setBool(true, key);
        return true;
    }
    return defaults->boolForKey(key);
}

// An identifier is text: the XML and JSON readers hand bytes that are no UTF-8 over as U+FFFD,
// which no identifier the servers publish holds, so such an entry matches nothing and is dropped
// like an empty one.
bool isIdentifier(std::string_view text) {
    static constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";
    return !text.empty() && ns::isValidUTF8(text) && text.find(kReplacementCharacter) == std::string_view::npos;
}

// The saved set; an entry that is no identifier (saved before they were checked) is left out.
IdentifierSet readSet(const std::string& path) {
    IdentifierSet identifiers;
    const ns::Result<ns::Value> archived = KPLAdditions::unarchiveKeptValueWithFile(path);
    if (!archived || !archived->isArray()) return identifiers;
    for (const ns::Value& value : *archived->array()) {
        if (const std::string* text = value.string(); text && isIdentifier(*text)) identifiers.insert(*text);
    }
    return identifiers;
}

void writeSet(const IdentifierSet& identifiers, const std::string& path) {
    const auto manager = ns::FileManager::defaultManager();
    if (!manager->createHomeDirectoryAtPath(std::filesystem::path(path).parent_path().string())) return;
    ns::Value::Array array(identifiers.begin(), identifiers.end());
    (void)ns::KeyedArchiver::archiveRootObject(ns::Value(std::move(array)), path);
}

// Adds a non-empty set to the saved seen ones. Caller holds gReadNotificationsMutex.
void incrementReadNotifications(const IdentifierSet& identifiers, unsigned kind) {
    if (identifiers.empty()) return;
    const std::string path = KPLNotificationBox::pathOfReadNotificationsOfKind(kind);
    IdentifierSet read = readSet(path);
    read.insert(identifiers.begin(), identifiers.end());
    writeSet(read, path);
}

// Removes a non-empty set from a non-empty saved set. Caller holds gReadNotificationsMutex.
void decrementReadNotifications(const IdentifierSet& identifiers, unsigned kind) {
    if (identifiers.empty()) return;
    const std::string path = KPLNotificationBox::pathOfReadNotificationsOfKind(kind);
    IdentifierSet read = readSet(path);
    if (read.empty()) return;
    for (const std::string& identifier : identifiers) read.erase(identifier);
    writeSet(read, path);
}

std::optional<IdentifierSet> decodeXMLIdentifiers(const ns::Data& data, const char* path) {
    if (data.empty()) return std::nullopt;
    IdentifierSet identifiers;
    const ns::Result<xml::Document> document = xml::Document::fromData(data);
    if (!document) return identifiers;
    const auto nodes = document->nodesForXPath(path);
    if (!nodes) return identifiers;
    for (const xml::Node& node : *nodes) {
        std::string text = node.stringValue();
        if (isIdentifier(text)) identifiers.insert(std::move(text));
    }
    return identifiers;
}

}  // namespace

// --- Class operations

std::optional<ns::Date> KPLNotificationBox::lastCheckDate() {
    return ns::UserDefaults::standardUserDefaults()->dateForKey(kLastCheckDateKey);
}

void KPLNotificationBox::setLastCheckDate(ns::Date date) {
    const auto defaults = ns::UserDefaults::standardUserDefaults();
    (void)defaults->setObject(ns::Value(date), kLastCheckDateKey);
    (void)defaults->synchronize();
}

unsigned KPLNotificationBox::supportedNotificationKinds() {
    unsigned kinds = 0;
    if (KPLParameters::BOOLFromParameterValue(KPLParameters::parameterForKey("KPLPhotogallerySupported"), false) &&
        preferenceEnabled("KPLPreferencePhotoNotificationsEnabled")) {
        kinds |= KPLNotificationKindPhotos;
    }
    if (KPLParameters::BOOLFromParameterValue(KPLParameters::parameterForKey("KPLMagazineSupported"), true) &&
        preferenceEnabled("KPLPreferenceMagazineNotificationsEnabled")) {
        kinds |= KPLNotificationKindMagazine;
    }
    if (KPLParameters::BOOLFromParameterValue(KPLParameters::parameterForKey("KPLLiveMatchesSupported"), true) &&
        preferenceEnabled("KPLSettingsPreferenceLiveMatchNotificationsEnabled")) {
        kinds |= KPLNotificationKindLiveMatch;
    }
    return kinds;
}

unsigned KPLNotificationBox::unsupportedNotificationKinds() { return KPLNotificationKindAll - supportedNotificationKinds(); }

std::vector<std::shared_ptr<KPLNotificationDownloadURLRequest>>
KPLNotificationBox::notificationDownloadURLRequestsForNotificationsOfKinds(
    unsigned kinds, const std::optional<std::vector<std::string>>& tags, std::optional<ns::Date> sinceDate) {
    std::vector<std::shared_ptr<KPLNotificationDownloadURLRequest>> requests;
    if (kinds & KPLNotificationKindLiveMatch) {
        requests.push_back(std::make_shared<KPLNotificationDownloadURLRequest>(
            KPLLiveMatchesList::downloadURLRequestForMatchesFromIndex(0, 20, true), KPLNotificationKindLiveMatch));
    }

    const bool photos = kinds & KPLNotificationKindPhotos;
    const bool magazine = kinds & KPLNotificationKindMagazine;
    const unsigned updateKinds = (photos ? unsigned{KPLNotificationKindPhotos} : 0u) | (magazine ? unsigned{KPLNotificationKindMagazine} : 0u);
    ns::Value::Dictionary parameters;
    if (updateKinds) parameters["t"] = static_cast<int>(updateKinds);
    const double seconds = sinceDate ? sinceDate->timeIntervalSince1970() : 0;
    if (seconds > 0) {
        char text[32];
        std::snprintf(text, sizeof text, "%.0f", seconds);
        if (std::string(text) != "0") parameters["date"] = std::string(text);
    }
    std::string path = "update/";
    if (tags && !tags->empty()) {
        std::vector<std::string> escaped;
        for (const std::string& tag : *tags) escaped.push_back(KPLAdditions::stringByURLEncoding(tag));
        // The tags' separator "|" cannot stand bare in a URL; the server reads "%7C" as the same "|".
        path += "?taga=" + ns::join(escaped, "%7C");
    }
    requests.push_back(std::make_shared<KPLNotificationDownloadURLRequest>(
        KPLAppFeedHTTPClient::sharedClient()->requestWithMethod("GET", path, parameters), updateKinds));
    return requests;
}

// --- Files

const char* KPLNotificationBox::nameOfKind(unsigned kind) {
    switch (kind) {
    case KPLNotificationKindPhotos: return "KPLNotificationKindPhotos";
    case KPLNotificationKindMagazine: return "KPLNotificationKindMagazine";
    case KPLNotificationKindLiveMatch: return "KPLNotificationKindLiveMatch";
    default: return "";
    }
}

std::string KPLNotificationBox::pathOfNotificationsOfKind(unsigned kind) {
    return (std::filesystem::path(KPLAdditions::cachesPath()) / "KPLInHouseNotificationCache" / nameOfKind(kind)).string();
}

std::string KPLNotificationBox::pathOfReadNotificationsOfKind(unsigned kind) {
    return (std::filesystem::path(KPLAdditions::cachesPath()) / "KPLInHouseReadNotificationCache" / nameOfKind(kind))
        .string();
}

IdentifierSet KPLNotificationBox::savedNotificationsOfKind(unsigned kind) {
    if (!isKind(kind)) return {};
    return readSet(pathOfNotificationsOfKind(kind));
}

IdentifierSet KPLNotificationBox::savedReadNotificationsOfKind(unsigned kind) {
    if (!usesReadNotificationsForKind(kind)) return {};
    std::lock_guard lock(gReadNotificationsMutex);
    return readSet(pathOfReadNotificationsOfKind(kind));
}

// --- Life and sets

KPLNotificationBox::KPLNotificationBox() {
    const unsigned supported = supportedNotificationKinds();
    for (unsigned kind : kKindsInDecodeOrder) {
        if (supported & kind) loadNotificationsOfKind(kind);
    }
}

KPLNotificationBox::~KPLNotificationBox() { stopFetching(); }

IdentifierSet* KPLNotificationBox::mutableSetOfNotificationsOfKind(unsigned kind) {
    switch (kind) {
    case KPLNotificationKindPhotos: return &photoNotifications_;
    case KPLNotificationKindMagazine: return &magazineNotifications_;
    case KPLNotificationKindLiveMatch: return &liveMatchNotifications_;
    default: return nullptr;
    }
}

void KPLNotificationBox::loadNotificationsOfKind(unsigned kind) {
    if (IdentifierSet* set = mutableSetOfNotificationsOfKind(kind)) *set = savedNotificationsOfKind(kind);
}

void KPLNotificationBox::saveNotificationsOfKind(unsigned kind) const {
    auto* self = const_cast<KPLNotificationBox*>(this);
    if (const IdentifierSet* set = self->mutableSetOfNotificationsOfKind(kind)) writeSet(*set, pathOfNotificationsOfKind(kind));
}

void KPLNotificationBox::addNotifications(const std::optional<IdentifierSet>& identifiers, unsigned kind) {
    IdentifierSet* set = mutableSetOfNotificationsOfKind(kind);
    if (!set) return;
    if (identifiers) set->insert(identifiers->begin(), identifiers->end());
    saveNotificationsOfKind(kind);
}

std::optional<IdentifierSet> KPLNotificationBox::unreadNotificationsOfKind(unsigned kind) const {
    auto* self = const_cast<KPLNotificationBox*>(this);
    if (const IdentifierSet* set = self->mutableSetOfNotificationsOfKind(kind)) return *set;
    return std::nullopt;
}

void KPLNotificationBox::emptyNotificationsOfKind(unsigned kind) {
    IdentifierSet* set = mutableSetOfNotificationsOfKind(kind);
    if (!set) return;
    if (usesReadNotificationsForKind(kind)) {
        std::lock_guard lock(gReadNotificationsMutex);
        incrementReadNotifications(*set, kind);
    }
    set->clear();
    saveNotificationsOfKind(kind);
}

// --- Fetching

void KPLNotificationBox::incrementFetchesCountBy(std::int64_t amount, unsigned kind, unsigned kinds) {
    if (!(kinds & kind)) return;
    runningFetchesCount_ = std::max<std::int64_t>(0, runningFetchesCount_ + amount);
}

void KPLNotificationBox::incrementFetchesCountBy(std::int64_t amount, unsigned kinds) {
    for (unsigned kind : kKindsInFetchOrder) incrementFetchesCountBy(amount, kind, kinds);
}

void KPLNotificationBox::fetchNotificationsOfKinds(unsigned kinds, const std::optional<std::vector<std::string>>& tags,
                                                   std::optional<ns::Date> sinceDate) {
    if (isFetching()) return;
    const std::uint64_t fetch = ++fetch_;
    fetchKinds_ = kinds & KPLNotificationKindAll;
    fetchFailed_ = false;
    incrementFetchesCountBy(1, fetchKinds_);
    fetchStartDate_ = ns::Date::now();

    const auto client = KPLAppFeedHTTPClient::sharedClient();
    const std::weak_ptr<KPLNotificationBox> weak = sharedAs<KPLNotificationBox>();
    for (const auto& download : notificationDownloadURLRequestsForNotificationsOfKinds(kinds, tags, sinceDate)) {
        const unsigned requestKinds = download->kinds();
        if (!download->request()) {
            didFailFetchingNotificationsOfKinds(requestKinds, fetch);
            continue;
        }
        auto operation = client->HTTPRequestOperationWithRequest(
            *download->request(),
            [weak, requestKinds, fetch](net::HTTPRequestOperation& op, const ns::Data& data) {
                auto self = weak.lock();
                if (!self) return;
                self->forgetOperation(&op);
                self->didFinishFetchingNotificationsOfKinds(requestKinds, data, fetch);
            },
            [weak, requestKinds, fetch](net::HTTPRequestOperation& op, const ns::Error&) {
                auto self = weak.lock();
                if (!self) return;
                self->forgetOperation(&op);
                self->didFailFetchingNotificationsOfKinds(requestKinds, fetch);
            });
        fetchingNotificationDownloadOperations_.push_back(operation);
        client->enqueueHTTPRequestOperation(operation);
    }
}

void KPLNotificationBox::forgetOperation(const net::HTTPRequestOperation* operation) {
    auto& operations = fetchingNotificationDownloadOperations_;
    operations.erase(std::remove_if(operations.begin(), operations.end(),
                                    [operation](const auto& held) { return held.get() == operation; }),
                     operations.end());
}

void KPLNotificationBox::stopFetching() {
    if (!isFetching() && fetchingNotificationDownloadOperations_.empty()) return;
    runningFetchesCount_ = 0;
    ++fetch_;  // whatever still arrives for the stopped fetch is stale
    fetchStartDate_.reset();
    auto operations = std::move(fetchingNotificationDownloadOperations_);
    fetchingNotificationDownloadOperations_.clear();
    for (const auto& operation : operations) operation->cancel();
}

void KPLNotificationBox::didFinishFetchingNotificationsOfKinds(unsigned kinds, const ns::Data& data, std::uint64_t fetch) {
    if (kinds & KPLNotificationKindAll) {
        beginDecodingFetchedNotificationsData(data, kinds, fetch);
    } else if (fetch == fetch_) {
        finishFetchIfComplete();  // an answer nobody decodes may be the last one the fetch waited for
    }
}

void KPLNotificationBox::didFailFetchingNotificationsOfKinds(unsigned kinds, std::uint64_t fetch) {
    if (fetch != fetch_) return;
    // The check date stands for what "update/" answered (whatever kinds it asked for); the live
    // request does not use it, so its failure must not make the albums and issues already counted
    // come back as new at the next fetch.
    if (!(kinds & KPLNotificationKindLiveMatch)) fetchFailed_ = true;
    incrementFetchesCountBy(-1, kinds);
    finishFetchIfComplete();
}

void KPLNotificationBox::beginDecodingFetchedNotificationsData(const ns::Data& data, unsigned kinds, std::uint64_t fetch) {
    if (!notificationDataDecodingQueue_) {
        notificationDataDecodingQueue_ = std::make_shared<ns::OperationQueue>();
        notificationDataDecodingQueue_->setName(kDecodingQueueName);
        notificationDataDecodingQueue_->setMaxConcurrentOperationCount(3);
    }
    const auto shared = std::make_shared<const ns::Data>(data);
    const std::weak_ptr<KPLNotificationBox> weak = sharedAs<KPLNotificationBox>();
    for (unsigned kind : kKindsInDecodeOrder) {
        if (!(kinds & kind)) continue;
        notificationDataDecodingQueue_->addOperationWithBlock([weak, shared, kind, fetch] {
            if (weak.expired()) return;
            std::optional<IdentifierSet> identifiers;
            switch (kind) {
            case KPLNotificationKindPhotos: identifiers = decodePhotoNotificationsFromData(*shared); break;
            case KPLNotificationKindMagazine: identifiers = decodeMagazineNotificationsFromData(*shared); break;
            default: identifiers = decodeLiveMatchNotificationsFromData(*shared); break;
            }
            dispatch::Queue::main()->async([weak, identifiers = std::move(identifiers), kind, fetch] {
                if (auto self = weak.lock()) self->didFinishDecodingFetchedNotifications(identifiers, kind, fetch);
            });
        });
    }
}

void KPLNotificationBox::didFinishDecodingFetchedNotifications(const std::optional<IdentifierSet>& identifiers,
                                                               unsigned kind, std::uint64_t fetch) {
    if (supportedNotificationKinds() & kind) {
        addNotifications(identifiers, kind);
    } else {
        emptyNotificationsOfKind(kind);
    }
    ns::NotificationCenter::defaultCenter()->post(KPLNotificationBoxUpdatedNotification, sharedAs<ns::Object>());
    if (fetch != fetch_) return;
    incrementFetchesCountBy(-1, kind, fetchKinds_);
    finishFetchIfComplete();
}

void KPLNotificationBox::finishFetchIfComplete() {
    if (runningFetchesCount_ == 0 && fetchingNotificationDownloadOperations_.empty() && fetchStartDate_ &&
        fetchKinds_ != 0) {
        didFinishDecodingEveryFetchedNotification();
    }
}

void KPLNotificationBox::didFinishDecodingEveryFetchedNotification() {
    if (!fetchFailed_ && fetchStartDate_) setLastCheckDate(*fetchStartDate_);
    fetchStartDate_.reset();
}

// --- Decoders

std::optional<IdentifierSet> KPLNotificationBox::decodePhotoNotificationsFromData(const ns::Data& data) {
    return decodeXMLIdentifiers(data, "/vqs/albums/album/id");
}

std::optional<IdentifierSet> KPLNotificationBox::decodeMagazineNotificationsFromData(const ns::Data& data) {
    return decodeXMLIdentifiers(data, "/vqs/magazines/magazine/id");
}

std::optional<IdentifierSet> KPLNotificationBox::decodeLiveMatchNotificationsFromData(const ns::Data& data) {
    if (data.empty()) return std::nullopt;
    const ns::Result<ns::Value> answer = ns::JSONSerialization::JSONObjectWithData(data);
    if (!answer || !answer->isDictionary()) return IdentifierSet{};  // seen matches stay as they are

    IdentifierSet live;
    if (const ns::Value::Array* entries = (*answer)["vqs"]["multilive"].array()) {
        for (const ns::Value& entry : *entries) {
            const ns::Value& identifier = entry["live"]["id"];
            if (identifier.isString() || identifier.isInteger()) {
                const std::string text = identifier.toString().value_or("");
                if (isIdentifier(text)) live.insert(text);
            }
        }
    }

    std::lock_guard lock(gReadNotificationsMutex);
    const IdentifierSet read = readSet(pathOfReadNotificationsOfKind(KPLNotificationKindLiveMatch));
    IdentifierSet unread;
    std::set_difference(live.begin(), live.end(), read.begin(), read.end(), std::inserter(unread, unread.end()));
    IdentifierSet gone;
    std::set_difference(read.begin(), read.end(), live.begin(), live.end(), std::inserter(gone, gone.end()));
    decrementReadNotifications(gone, KPLNotificationKindLiveMatch);
    return unread;
}
