#pragma once
// KPLNotificationBox: the in-house notification box. It fetches from the outlet's feed host the
// identifiers of photo albums, magazine issues and live matches published since the last check,
// decodes them off the main thread, adds them to a persistent set of unread identifiers per kind,
// and empties a kind when the screen of that kind is shown; the counts are the shell's badges. For
// live matches it also remembers the identifiers already seen, so a match that stays live is not
// counted twice.
//
// Persistence: each kind's unread set is a keyed archive in the Caches folder,
// "KPLInHouseNotificationCache/<kind name>"; the seen live matches are
// "KPLInHouseReadNotificationCache/KPLNotificationKindLiveMatch"; the date of the last completed check
// is the user default "KPLNotificationBoxLastCheckDate". Files are written atomically; a file that is
// missing or cannot be read counts as an empty set, and a failed write is lost.
//
// A fetch moves the last check date only when every one of its requests succeeded and every kind it
// asked for was decoded; it remembers the kinds it asked for, so a kind switched off meanwhile still
// completes it. `stopFetching` cancels the running fetch: answers and decodes that arrive for it (or
// for any older fetch) still add their identifiers, but touch neither the count nor the date. The
// seen live matches are forgotten only for an answer that is a JSON object.
//
// Threads: main thread only, but for the decoders, which run on the queue
// "it.kpl.notificationbox.decode" (3 at a time) and hold the box weakly; every read-modify-write of
// the seen live matches' file is serialised. "KPLNotificationBoxUpdatedNotification" (object: the
// box, no user info) is posted on the main thread once per decoded kind. Destroying the box stops
// its fetch.
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Classes/services/KPLNotificationDownloadURLRequest.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/Value.h"

namespace net { class HTTPRequestOperation; }

// KPLNotificationKind: bit mask of the in-house notification kinds.
enum KPLNotificationKind : unsigned {
    KPLNotificationKindPhotos = 1,
    KPLNotificationKindMagazine = 2,
    KPLNotificationKindLiveMatch = 4,
};
inline constexpr unsigned KPLNotificationKindAll = 7;

inline constexpr const char* KPLNotificationBoxUpdatedNotification = "KPLNotificationBoxUpdatedNotification";

class KPLNotificationBox : public ns::Object {
public:
    NS_CLASS_NAME(KPLNotificationBox)
    using IdentifierSet = std::set<std::string>;

    static constexpr const char* kLastCheckDateKey = "KPLNotificationBoxLastCheckDate";
    static constexpr const char* kDecodingQueueName = "it.kpl.notificationbox.decode";

    // Loads the saved set of each kind supported now (the others start empty).
    KPLNotificationBox();
    ~KPLNotificationBox() override;

    static std::optional<ns::Date> lastCheckDate();
    // Writes the date and synchronises the user defaults.
    static void setLastCheckDate(ns::Date date);
    // Bit 1 when "KPLPhotogallerySupported" (default NO) and "KPLPreferencePhotoNotificationsEnabled",
    // bit 2 when "KPLMagazineSupported" (default YES) and "KPLPreferenceMagazineNotificationsEnabled",
    // bit 4 when "KPLLiveMatchesSupported" (default YES) and
    // "KPLSettingsPreferenceLiveMatchNotificationsEnabled". A preference is read only when its
    // parameter allows the kind; an absent one counts as YES and is then written as YES.
    static unsigned supportedNotificationKinds();
    static unsigned unsupportedNotificationKinds();
    // The live list request (kind 4, when asked for) then the "update/" request ("t" 3, 1 or 2 for
    // the photo and magazine kinds, absent for neither; "date" the whole seconds since 1970 when
    // above 0; the tags, each percent-escaped and joined by an escaped "|", as "?taga=").
    static std::vector<std::shared_ptr<KPLNotificationDownloadURLRequest>>
    notificationDownloadURLRequestsForNotificationsOfKinds(unsigned kinds,
                                                           const std::optional<std::vector<std::string>>& tags,
                                                           std::optional<ns::Date> sinceDate);

    // A copy of the unread identifiers of one kind (1, 2 or 4); nil for any other value.
    std::optional<IdentifierSet> unreadNotificationsOfKind(unsigned kind) const;
    // For kind 4 the unread identifiers are first added to the seen ones; then the kind's unread set
    // is cleared and saved. Posts nothing.
    void emptyNotificationsOfKind(unsigned kind);

    // Starts a fetch of the kinds unless one is running.
    void fetchNotificationsOfKinds(unsigned kinds, const std::optional<std::vector<std::string>>& tags,
                                   std::optional<ns::Date> sinceDate);
    bool isFetching() const { return runningFetchesCount_ > 0; }
    // Ends the running fetch: the count drops to 0 and its requests are cancelled.
    void stopFetching();

    std::int64_t runningFetchesCount() const { return runningFetchesCount_; }
    const std::optional<ns::Date>& fetchStartDate() const { return fetchStartDate_; }
    std::size_t fetchingOperationCount() const { return fetchingNotificationDownloadOperations_.size(); }

    // The decoders (any thread). Nil for empty data.
    // Kinds 1 and 2: the non-empty texts of "/vqs/albums/album/id" / "/vqs/magazines/magazine/id"
    // (a document that does not parse gives the empty set).
    static std::optional<IdentifierSet> decodePhotoNotificationsFromData(const ns::Data& data);
    static std::optional<IdentifierSet> decodeMagazineNotificationsFromData(const ns::Data& data);
    // Kind 4: the "id" of each entry's "live" under "vqs" / "multilive", minus the seen ones; the
    // seen ones no longer live are forgotten, only when the answer is a JSON object.
    static std::optional<IdentifierSet> decodeLiveMatchNotificationsFromData(const ns::Data& data);

    // Files.
    static std::string pathOfNotificationsOfKind(unsigned kind);
    static std::string pathOfReadNotificationsOfKind(unsigned kind);
    static bool usesReadNotificationsForKind(unsigned kind) { return kind == KPLNotificationKindLiveMatch; }
    static IdentifierSet savedNotificationsOfKind(unsigned kind);
    static IdentifierSet savedReadNotificationsOfKind(unsigned kind);
    static const char* nameOfKind(unsigned kind);

private:
    IdentifierSet* mutableSetOfNotificationsOfKind(unsigned kind);
    void loadNotificationsOfKind(unsigned kind);
    void saveNotificationsOfKind(unsigned kind) const;
    void addNotifications(const std::optional<IdentifierSet>& identifiers, unsigned kind);

    void didFinishFetchingNotificationsOfKinds(unsigned kinds, const ns::Data& data, std::uint64_t fetch);
    void didFailFetchingNotificationsOfKinds(unsigned kinds, std::uint64_t fetch);
    void beginDecodingFetchedNotificationsData(const ns::Data& data, unsigned kinds, std::uint64_t fetch);
    void didFinishDecodingFetchedNotifications(const std::optional<IdentifierSet>& identifiers, unsigned kind,
                                               std::uint64_t fetch);
    void didFinishDecodingEveryFetchedNotification();
    void finishFetchIfComplete();
    void forgetOperation(const net::HTTPRequestOperation* operation);

    void incrementFetchesCountBy(std::int64_t amount, unsigned kind, unsigned kinds);
    void incrementFetchesCountBy(std::int64_t amount, unsigned kinds);

    IdentifierSet photoNotifications_;
    IdentifierSet magazineNotifications_;
    IdentifierSet liveMatchNotifications_;
    std::vector<std::shared_ptr<net::HTTPRequestOperation>> fetchingNotificationDownloadOperations_;
    std::shared_ptr<ns::OperationQueue> notificationDataDecodingQueue_;
    std::int64_t runningFetchesCount_ = 0;
    std::optional<ns::Date> fetchStartDate_;

    // The running fetch: its number (answers of other numbers are stale), the kinds it asked for,
    // whether a request failed.
    std::uint64_t fetch_ = 0;
    unsigned fetchKinds_ = 0;
    bool fetchFailed_ = false;
};
