/*
 * Fetches pages of matches and serves selections of them from two caches. A page passes from the
 * request to the decoding queue and back to the main queue, where unknown matches are appended and
 * both caches dropped before the handler hears of it. Success and failure alike clear the
 * downloading flag first and then call the handler, so the handler can ask for the next page. Each
 * stage carries the download's tag, and a report whose tag is no longer current is discarded.
 */
#include "Classes/Models/LiveMatch/KPLLiveMatchesList.h"

#include "Classes/Models/LiveMatch/KPLLiveMatch.h"
#include "Classes/networking/KPLAppFeedHTTPClient.h"
#include "Classes/operations/KPLLiveMatchesOperation.h"
#include "Classes/services/KPLParameters.h"
#include "Classes/services/KPLTeam.h"
#include "platform/dispatch/Queue.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/net/HTTPRequestOperation.h"

// The index and count go out unchanged: index 40 and count 20 ask for "start" 40 and "step" 20.
// The team filter needs both parameters; with the filter on but no usable team code, the request
// goes out unfiltered.
std::optional<net::URLRequest> KPLLiveMatchesList::downloadURLRequestForMatchesFromIndex(
    std::int64_t index, std::int64_t count, bool onlyWithCommentaryNowLive) {
    ns::Value::Dictionary parameters{{"type", "lista"}, {"start", index}, {"step", count}, {"output", "json"}};
    if (onlyWithCommentaryNowLive) parameters["d"] = 1;
    const bool filtered =
        KPLParameters::BOOLFromParameterValue(KPLParameters::parameterForKey("KPLLiveMatchesFilteredByAppTeam"), false);
    const ns::Value teamCode = KPLParameters::parameterForKey("KPLAppTeamCode");
    if (filtered && teamCode.string() && !teamCode.string()->empty()) parameters["ids"] = *teamCode.string();
    return KPLAppFeedHTTPClient::sharedClient()->requestWithMethod("GET", "live/v1/", parameters);
}

// Also decides which types can be cached: a type without a key has no stored selection, and
// liveMatchesOfType() answers null for it unless it is the type for all matches.
std::optional<std::string> KPLLiveMatchesList::cacheKeyForType(int type) {
    switch (type) {
        case KPLLiveMatchesTypeCommentaryLive:
            return "KPLLiveMatchesTypeCommentaryLive";
        case KPLLiveMatchesTypeIdle:
            return "KPLLiveMatchesTypeIdle";
        default:
            return std::nullopt;
    }
}

std::vector<std::string> KPLLiveMatchesList::allPossibleCacheKeys() {
    // Dereferenced without a check, which holds as long as both types keep their case in
    // cacheKeyForType().
    return {*cacheKeyForType(KPLLiveMatchesTypeIdle), *cacheKeyForType(KPLLiveMatchesTypeCommentaryLive)};
}

KPLLiveMatchesList::KPLLiveMatchesList() = default;

// The request blocks own the list, so it is normally during decoding, where it is held weakly,
// that the list can go away with a download open. Stopping then cancels the decoding.
KPLLiveMatchesList::~KPLLiveMatchesList() { stopDownloadingMatches(); }

// The result points into the list itself. A selection by type stays valid until invalidateCache(),
// as adding entries to a std::map does not move the others; do not keep it across a download. For
// matches A live, B idle and C live, type 1 gives A and C, and type 2 gives B. An empty selection
// is cached as well.
const KPLLiveMatchesList::LiveMatches* KPLLiveMatchesList::liveMatchesOfType(int type) {
    if (type == KPLLiveMatchesTypeAll) return &liveMatches_;
    auto key = cacheKeyForType(type);
    if (!key) return nullptr;
    if (auto cached = liveMatchesCache_.find(*key); cached != liveMatchesCache_.end()) return &cached->second;
    const bool live = type == KPLLiveMatchesTypeCommentaryLive;
    LiveMatches matches;
    for (const auto& match : liveMatches_) {
        // The state is read when the selection is built; a match that changes later moves to the
        // other selection after invalidateCache().
        if (match->isCommentaryLive() == live) matches.push_back(match);
    }
    return &(liveMatchesCache_[*key] = std::move(matches));
}

std::int64_t KPLLiveMatchesList::countMatchesOfType(int type) {
    const LiveMatches* matches = liveMatchesOfType(type);
    return matches ? static_cast<std::int64_t>(matches->size()) : 0;
}

// Cached under the normalized name, so two team objects with the same normalized name share one
// selection. The pointer lives until invalidateCache(), as with the selections by type.
const KPLLiveMatchesList::LiveMatches* KPLLiveMatchesList::liveMatchesContainingTeam(const KPLTeam* team) {
    if (!team) return nullptr;
    const std::string& key = team->normalizedName();
    if (auto cached = liveMatchesByTeamCache_.find(key); cached != liveMatchesByTeamCache_.end()) {
        return &cached->second;
    }
    LiveMatches matches;
    for (const auto& match : liveMatches_) {
        if (match->containsTeam(team)) matches.push_back(match);
    }
    return &(liveMatchesByTeamCache_[key] = std::move(matches));
}

// Pointers to cached selections end here. A running download is not stopped, and its page is
// appended to the emptied list.
void KPLLiveMatchesList::removeAllLiveMatches() {
    liveMatches_.clear();
    invalidateCache();
}

void KPLLiveMatchesList::invalidateCache() {
    liveMatchesCache_.clear();
    liveMatchesByTeamCache_.clear();
}

// The match objects are shared, so a change to one shows in both lists. The selections by team are
// left out and get rebuilt when asked for.
std::shared_ptr<KPLLiveMatchesList> KPLLiveMatchesList::copy() const {
    auto list = std::make_shared<KPLLiveMatchesList>();
    list->liveMatches_ = liveMatches_;
    list->liveMatchesCache_ = liveMatchesCache_;
    return list;
}

void KPLLiveMatchesList::downloadLiveMatchesFromIndex(std::int64_t index, std::int64_t count,
                                                      KPLLiveMatchesListDownloadCompletionHandler completion) {
    if (isDownloadingMatches_) return;
    isDownloadingMatches_ = true;
    const std::uint64_t download = ++downloadTag_;
    downloadCompletionHandler_ = std::move(completion);

    auto request = downloadURLRequestForMatchesFromIndex(index, count, false);
    if (!request) {
        // The tag was just drawn and the flag is up, so this passes isCurrentDownload() and the
        // handler is called before the method returns.
        didFailDownloadingLiveMatchesDataWithError(
            download, ns::Error::withDescription(ns::kURLErrorDomain, ns::kURLErrorBadURL, "No URL for the list feed"));
        return;
    }
    // Both blocks keep the list alive until the request reports; the tag tells this download's
    // report from that of a download stopped since (its cancellation arrives late).
    auto self = sharedAs<KPLLiveMatchesList>();
    auto client = KPLAppFeedHTTPClient::sharedClient();
    auto operation = client->HTTPRequestOperationWithRequest(
        *request,
        [self, download](net::HTTPRequestOperation&, const ns::Data& data) {
            self->didFinishDownloadingLiveMatchesData(download, data);
        },
        [self, download](net::HTTPRequestOperation&, const ns::Error& error) {
            self->didFailDownloadingLiveMatchesDataWithError(download, error);
        });
    downloadOperation_ = operation;
    client->enqueueHTTPRequestOperation(operation);
}

// The flag is lowered before cancelling, so isCurrentDownload() already refuses whatever the
// cancellation reports. If download 4 is stopped and 5 started, a late report of 4 is refused by
// its number although the flag is up again.
void KPLLiveMatchesList::stopDownloadingMatches() {
    if (!isDownloadingMatches_) return;
    isDownloadingMatches_ = false;
    if (auto operation = downloadOperation_.lock()) operation->cancel();
    downloadOperation_.reset();
    if (downloadDecodingQueue_) downloadDecodingQueue_->cancelAllOperations();
    downloadCompletionHandler_ = nullptr;
}

void KPLLiveMatchesList::didFinishDownloadingLiveMatchesData(std::uint64_t download, const ns::Data& data) {
    if (!isCurrentDownload(download)) return;
    downloadOperation_.reset();
    if (!downloadDecodingQueue_) {
        downloadDecodingQueue_ = std::make_shared<ns::OperationQueue>();
        downloadDecodingQueue_->setMaxConcurrentOperationCount(1);
        downloadDecodingQueue_->setName("it.kpl.livematches-list.decoding");
    }
    auto operation = std::make_shared<KPLLiveMatchesOperation>();
    operation->setData(data);
    std::weak_ptr<KPLLiveMatchesOperation> weakOperation = operation;
    // Weak, unlike in the request blocks: decoding does not keep an abandoned list alive. It is
    // locked on the main queue, so this block cannot make the decoding side release the last
    // reference and run the destructor there.
    std::weak_ptr<KPLLiveMatchesList> weakSelf = sharedAs<KPLLiveMatchesList>();
    operation->setCompletionBlock([weakOperation, weakSelf, download] {
        auto finished = weakOperation.lock();
        dispatch::Queue::main()->async([finished, weakSelf, download] {
            auto self = weakSelf.lock();
            if (!self || !self->isCurrentDownload(download)) return;
            if (!finished || finished->isCancelled()) {
                self->isDownloadingMatches_ = false;
                self->downloadCompletionHandler_ = nullptr;
                return;
            }
            if (finished->success()) {
                self->didFinishDecodingDownloadedLiveMatches(finished->liveMatches());
            } else {
                self->reportFailure(finished->error());
            }
        });
    });
    downloadDecodingQueue_->addOperation(operation);
}

// Compares against the list as it grows, so a repeat within the page is dropped too. Holding codes
// 1, 2, 3 and receiving 3, 4, 4 appends a single 4, and the handler is told 3, the size of the
// page. A match already held keeps its old object; the new one does not replace it.
void KPLLiveMatchesList::didFinishDecodingDownloadedLiveMatches(const LiveMatches& matches) {
    for (const auto& match : matches) {
        bool held = false;
        for (const auto& existing : liveMatches_) {
            if (existing->hasSameCodeOfLiveMatch(match.get())) {
                held = true;
                break;
            }
        }
        if (!held) liveMatches_.push_back(match);
    }
    invalidateCache();
    isDownloadingMatches_ = false;
    callDownloadCompletionHandlerWithSuccess(true, static_cast<std::int64_t>(matches.size()), std::nullopt, true);
}

void KPLLiveMatchesList::didFailDownloadingLiveMatchesDataWithError(std::uint64_t download, const ns::Error& error) {
    if (!isCurrentDownload(download)) return;
    downloadOperation_.reset();
    reportFailure(error);
}

// Shared end of request and decoding failures, whose callers have already checked the tag. The
// matches held so far stay.
void KPLLiveMatchesList::reportFailure(const std::optional<ns::Error>& error) {
    isDownloadingMatches_ = false;
    callDownloadCompletionHandlerWithSuccess(false, 0, error, true);
}

void KPLLiveMatchesList::callDownloadCompletionHandlerWithSuccess(bool success, std::int64_t count,
                                                                  const std::optional<ns::Error>& error,
                                                                  bool andNullify) {
    // Taken out first: the handler may start the next download from inside.
    auto handler = andNullify ? std::move(downloadCompletionHandler_) : downloadCompletionHandler_;
    // Emptied explicitly because moving from a std::function does not guarantee an empty one.
    if (andNullify) downloadCompletionHandler_ = nullptr;
    if (handler) handler(success, count, error);
}
