// KPLLiveMatch: the update cycle: request, decoding off the main thread, merge, handler.
#include "Classes/Models/LiveMatch/KPLLiveMatch.h"
#include "Classes/networking/KPLAppFeedHTTPClient.h"
#include "Classes/operations/KPLLiveMatchUpdateOperation.h"
#include "platform/dispatch/Queue.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/net/HTTPRequestOperation.h"
#include "toolkit/utilities/JXK.h"

// A full request carries no dates. An incremental one adds a date for each part of the match that
// has one stored, so right after clean() both kinds come out the same. A match without a code
// sends an empty "id".
std::optional<net::URLRequest> KPLLiveMatch::updatesDownloadURLRequestForIncrement(bool increment) const {
    ns::Value::Dictionary parameters{{"type", "live"}, {"output", "json"}, {"id", code_.value_or("")}};
    if (increment) {
        // The feed reads these dates as digits whatever the device's language: a formatter that
        // followed the device's locale could write other digits or another calendar's year.
        ns::DateFormatter formatter;
        formatter.setDateFormat("yyyy-MM-dd HH:mm:ss");
        // The dates go out as Rome wall-clock time without a zone mark: 18:30 UTC in summer is
        // written as 20:30:00. If the zone cannot be found, the formatter keeps its own.
        if (auto rome = ns::TimeZone::withName("Europe/Rome")) formatter.setTimeZone(*rome);
        formatter.setLocale(ns::Locale("en_US_POSIX"));
        if (lastCommentaryModificationDate_) {
            parameters["data_cronaca"] = formatter.stringFromDate(*lastCommentaryModificationDate_);
        }
        if (lastInfosModificationDate_) parameters["data_live"] = formatter.stringFromDate(*lastInfosModificationDate_);
        if (lastLineupsModificationDate_) {
            parameters["data_formazioni"] = formatter.stringFromDate(*lastLineupsModificationDate_);
        }
    }
    return KPLAppFeedHTTPClient::sharedClient()->requestWithMethod("GET", "live/v1/", parameters);
}

// While a download runs, a second call is ignored and its handler is neither kept nor called. The
// exception is shouldRedownloadUpdates_: didFinishDecodingUpdatesProducingLiveMatch() sets it and
// calls in here with isDownloadingUpdates_ still true, so the flag is what lets the full download
// past the guard. It is cleared at once, so that it serves for one restart.
void KPLLiveMatch::downloadUpdatesForIncrement(bool increment, KPLLiveMatchUpdatesCompletionHandler completion) {
    if (shouldRedownloadUpdates_) {
        if (auto operation = updatesDownloadOperation_.lock()) operation->cancel();
    } else if (isDownloadingUpdates_) {
        return;
    }
    isDownloadingUpdates_ = true;
    shouldRedownloadUpdates_ = false;
    isDownloadingUpdatesForIncrement_ = increment;
    updatesCompletionHandler_ = std::move(completion);
    const std::uint64_t download = ++downloadTag_;

    auto request = updatesDownloadURLRequestForIncrement(increment);
    if (!request) {
        // Without a request the failure is reported before this method returns, so the caller's
        // handler can run inside the call.
        didFailDownloadingUpdatesWithError(
            download,
            ns::Error::withDescription(ns::kURLErrorDomain, ns::kURLErrorBadURL, "No URL for the match feed"));
        return;
    }
    // Both blocks keep the match alive until the request reports; the tag tells a report of this
    // download from one of a download stopped or replaced since.
    auto self = sharedAs<KPLLiveMatch>();
    auto client = KPLAppFeedHTTPClient::sharedClient();
    auto operation = client->HTTPRequestOperationWithRequest(
        *request,
        [self, download](net::HTTPRequestOperation&, const ns::Data& data) {
            self->didFinishDownloadingUpdatesData(download, data);
        },
        [self, download](net::HTTPRequestOperation&, const ns::Error& error) {
            self->didFailDownloadingUpdatesWithError(download, error);
        });
    // The match holds the operation weakly; the local pointer keeps it alive until it is enqueued.
    // Storing it first means that a report made during enqueueing finds the pointer to reset,
    // instead of having it set again afterwards.
    updatesDownloadOperation_ = operation;
    client->enqueueHTTPRequestOperation(operation);
}

// Drops the handler uncalled. The flag goes down before anything is cancelled, so the match
// already counts as idle if a cancellation reports back at once. Both stages are cancelled because
// the download may be in the request or in the decoding.
void KPLLiveMatch::stopDownloadingUpdates() {
    if (!isDownloadingUpdates_) return;
    isDownloadingUpdates_ = false;
    shouldRedownloadUpdates_ = false;
    if (auto operation = updatesDownloadOperation_.lock()) operation->cancel();
    updatesDownloadOperation_.reset();
    if (updatesDecodingQueue_) updatesDecodingQueue_->cancelAllOperations();
    updatesCompletionHandler_ = nullptr;
}

// Forgets how far the match had been updated, so the next incremental request asks without dates.
// With lastCorrectionDate_ gone too, an incremental answer that carries a correction date leads to
// a full download.
void KPLLiveMatch::clean() {
    lastCorrectionDate_.reset();
    lastCommentaryModificationDate_.reset();
    lastLineupsModificationDate_.reset();
    lastInfosModificationDate_.reset();
    setKeyEvents({});
    relevantCommentaryEventTeamsDict_.reset();
}

void KPLLiveMatch::didFailDownloadingUpdatesWithError(std::uint64_t download, const ns::Error& error) {
    if (!isCurrentDownload(download)) return;
    updatesDownloadOperation_.reset();
    isDownloadingUpdates_ = false;
    callUpdatesDownloadCompletionHandlerWithSuccess(false, {}, error, true);
}

void KPLLiveMatch::didFinishDownloadingUpdatesData(std::uint64_t download, const ns::Data& data) {
    if (!isCurrentDownload(download)) return;
    updatesDownloadOperation_.reset();
    if (!updatesDecodingQueue_) {
        updatesDecodingQueue_ = std::make_shared<ns::OperationQueue>();
        updatesDecodingQueue_->setMaxConcurrentOperationCount(1);
        updatesDecodingQueue_->setName("it.kpl.livematch.update.decoding");
    }
    auto operation = std::make_shared<KPLLiveMatchUpdateOperation>();
    operation->setData(data);
    // The players already held go along with the data; a side without a line-up is left unset.
    if (homeLineup_) operation->setCurrentHomePlayers(homeLineup_->players());
    if (awayLineup_) operation->setCurrentAwayPlayers(awayLineup_->players());

    // The operation stores this block, so a strong pointer to itself inside it would form a cycle
    // and keep it from being freed. The block locks the pointer before hopping to the main queue,
    // and the inner block then keeps the result alive until it is read.
    std::weak_ptr<KPLLiveMatchUpdateOperation> weakOperation = operation;
    auto self = sharedAs<KPLLiveMatch>();
    operation->setCompletionBlock([weakOperation, self, download] {
        auto finished = weakOperation.lock();
        dispatch::Queue::main()->async([finished, self, download] {
            // Checked on the main queue and not before the hop, because the download may be
            // stopped or replaced while this block waits its turn.
            if (!self->isCurrentDownload(download)) return;
            // A decoding cancelled while its download is still the current one ends quietly: the
            // match becomes idle again and the handler is dropped uncalled.
            if (!finished || finished->isCancelled()) {
                self->isDownloadingUpdates_ = false;
                self->updatesCompletionHandler_ = nullptr;
                return;
            }
            if (finished->success()) {
                self->didFinishDecodingUpdatesProducingLiveMatch(finished->liveMatch(),
                                                                 finished->foundAscendingCommentaryEvents());
            } else {
                self->didFailDecodingUpdatesWithError(finished->error());
            }
        });
    });
    updatesDecodingQueue_->addOperation(operation);
}

// Takes no tag, since the completion block has already compared it.
void KPLLiveMatch::didFailDecodingUpdatesWithError(const std::optional<ns::Error>& error) {
    isDownloadingUpdates_ = false;
    callUpdatesDownloadCompletionHandlerWithSuccess(false, {}, error, true);
}

// Decides between merging and starting over. A successful decoding that produced no match merges
// nothing and still reports success. The flag goes down before the handler is called, as otherwise
// an update started from inside the handler would be ignored.
void KPLLiveMatch::didFinishDecodingUpdatesProducingLiveMatch(const std::shared_ptr<KPLLiveMatch>& match,
                                                              const CommentaryEvents& foundAscendingCommentaryEvents) {
    shouldRedownloadUpdates_ = match && shouldRedownloadUpdatesWithProducedLiveMatch(*match);
    if (shouldRedownloadUpdates_) {
        // Nothing of an answer that announces a correction is merged; the full answer replaces it,
        // and the same handler reports once that one is in.
        auto handler = std::move(updatesCompletionHandler_);
        updatesCompletionHandler_ = nullptr;
        downloadUpdatesForIncrement(false, std::move(handler));
        return;
    }
    if (match) mergeLiveMatch(*match, isDownloadingUpdatesForIncrement_);
    isDownloadingUpdates_ = false;
    callUpdatesDownloadCompletionHandlerWithSuccess(true, foundAscendingCommentaryEvents, std::nullopt, true);
}

// True when an incremental answer has a correction date and the match has none or an earlier one.
// With 20:10 stored, an answer saying 20:25 asks for the full feed, while one saying 20:10 is
// merged. The answer to a full request gives false whatever its date, which keeps a correction
// from causing download after download.
bool KPLLiveMatch::shouldRedownloadUpdatesWithProducedLiveMatch(const KPLLiveMatch& match) const {
    if (!isDownloadingUpdatesForIncrement_ || !match.lastCorrectionDate_) return false;
    return !lastCorrectionDate_ || JXK::dateIsLaterThanDate(match.lastCorrectionDate_, lastCorrectionDate_);
}

void KPLLiveMatch::callUpdatesDownloadCompletionHandlerWithSuccess(bool success, const CommentaryEvents& found,
                                                                   const std::optional<ns::Error>& error,
                                                                   bool andNullify) {
    // The handler is taken out first: it may start the next update from inside.
    auto handler = andNullify ? std::move(updatesCompletionHandler_) : updatesCompletionHandler_;
    // A moved-from std::function is left in an unspecified state, so it is emptied explicitly, and
    // before the call, so as not to wipe a handler set from inside.
    if (andNullify) updatesCompletionHandler_ = nullptr;
    if (handler) handler(success, found, error);
}
