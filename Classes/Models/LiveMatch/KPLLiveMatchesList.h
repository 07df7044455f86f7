#pragma once
// KPLLiveMatchesList: the day's live matches of the list feed, page after page, answered split into
// the matches whose commentary is live and the idle ones, and by team. It downloads one page at a
// time, decodes it off the main thread (KPLLiveMatchesOperation) and appends the matches whose code
// it does not hold yet. The list request is built by the in-house notification box too.
//
// Threads: everything here runs on the main thread, the handler included. Destroying the list
// stops its download; a running request keeps the list alive until it reports.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Error.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/Value.h"
#include "platform/net/URLRequest.h"

class KPLLiveMatch;
class KPLTeam;

namespace ns {
class OperationQueue;
}
namespace net {
class HTTPRequestOperation;
}

// The selections of the list (1 and 2 have cache keys equal to their names).
enum KPLLiveMatchesType : int {
    KPLLiveMatchesTypeNone = 0,
    KPLLiveMatchesTypeCommentaryLive = 1,
    KPLLiveMatchesTypeIdle = 2,
    KPLLiveMatchesTypeAll = 3,
};

// (success, matches decoded from the page, dropped ones included, error). Main thread, at most once
// per download.
using KPLLiveMatchesListDownloadCompletionHandler =
    std::function<void(bool success, std::int64_t downloadedCount, const std::optional<ns::Error>& error)>;

class KPLLiveMatchesList : public ns::Object {
public:
    NS_CLASS_NAME(KPLLiveMatchesList)
    using LiveMatches = std::vector<std::shared_ptr<KPLLiveMatch>>;

    KPLLiveMatchesList();
    ~KPLLiveMatchesList() override;

    // The GET of "live/v1/" on the feed client with "type" "lista", "start", "step", "output"
    // "json", "d" 1 when only matches whose commentary is live now are wanted, and "ids" the build's
    // "KPLAppTeamCode" when "KPLLiveMatchesFilteredByAppTeam" is a true number and the code a
    // non-empty string (both read at each call). Nil only when the client's base URL makes no request.
    static std::optional<net::URLRequest> downloadURLRequestForMatchesFromIndex(std::int64_t index, std::int64_t count,
                                                                               bool onlyWithCommentaryNowLive);
    // "KPLLiveMatchesTypeCommentaryLive" and "KPLLiveMatchesTypeIdle"; nil for the other types.
    static std::optional<std::string> cacheKeyForType(int type);
    // The idle type's key, then the live type's.
    static std::vector<std::string> allPossibleCacheKeys();

    // The matches in feed order, no two with the same code.
    const LiveMatches& liveMatches() const { return liveMatches_; }
    // Type 0: nil; 3: every match; 1 and 2: the matches of that type in list order (kept until the
    // list changes).
    const LiveMatches* liveMatchesOfType(int type);
    std::int64_t countMatchesOfType(int type);
    // The matches in which the team plays, in list order (kept until the list changes); nil for nil.
    const LiveMatches* liveMatchesContainingTeam(const KPLTeam* team);
    void removeAllLiveMatches();

    bool isDownloadingMatches() const { return isDownloadingMatches_; }
    // Downloads the page of `count` matches from `index` and appends it. Ignored (the handler neither
    // kept nor called) while a download runs.
    void downloadLiveMatchesFromIndex(std::int64_t index, std::int64_t count,
                                      KPLLiveMatchesListDownloadCompletionHandler completion);
    // Cancels the running download and drops its handler uncalled; nothing it reports later reaches
    // the list.
    void stopDownloadingMatches();

    // A new list holding the same match objects and the cached selections by type; not downloading.
    std::shared_ptr<KPLLiveMatchesList> copy() const;

    // Drops the cached selections (the list changed, or memory runs low).
    void invalidateCache();

private:
    void didFinishDownloadingLiveMatchesData(std::uint64_t download, const ns::Data& data);
    void didFinishDecodingDownloadedLiveMatches(const LiveMatches& matches);
    void didFailDownloadingLiveMatchesDataWithError(std::uint64_t download, const ns::Error& error);
    void reportFailure(const std::optional<ns::Error>& error);
    void callDownloadCompletionHandlerWithSuccess(bool success, std::int64_t count,
                                                  const std::optional<ns::Error>& error, bool andNullify);
    bool isCurrentDownload(std::uint64_t download) const { return isDownloadingMatches_ && download == downloadTag_; }

    LiveMatches liveMatches_;
    std::map<std::string, LiveMatches, std::less<>> liveMatchesCache_;
    std::map<std::string, LiveMatches, std::less<>> liveMatchesByTeamCache_;
    std::shared_ptr<ns::OperationQueue> downloadDecodingQueue_;
    KPLLiveMatchesListDownloadCompletionHandler downloadCompletionHandler_;
    bool isDownloadingMatches_ = false;
    std::weak_ptr<net::HTTPRequestOperation> downloadOperation_;
    // Tags every download; a report carrying another tag than the running one's (a stopped
    // download's late cancellation or decoding) is dropped.
    std::uint64_t downloadTag_ = 0;
};
