#pragma once
// KPLLiveMatch: one football match followed live: teams, score, minute, state, descriptive texts,
// the match-feed dates, the two line-ups, the key events with their commentary (newest first) and
// the relevant events (per team and kind, the lines that matter for scorers and line-ups).
// It also owns the cycle that keeps it up to date with the match feed: request, decoding off the
// main thread into a new match, and the full or incremental merge into itself.
//
// Threads: a match that a screen holds is read and changed on the main thread only, the update
// cycle included (its handler is called there). Decoders build separate new matches on their own
// queues. Destroying a match stops its update; a running request keeps the match alive until it
// reports.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/Models/LiveMatch/KPLLiveMatchCommentaryEvent.h"
#include "Classes/Models/LiveMatch/KPLLiveMatchEventIndex.h"
#include "Classes/Models/LiveMatch/KPLLiveMatchKeyEvent.h"
#include "Classes/Models/LiveMatch/KPLLiveMatchLineup.h"
#include "platform/foundation/Coding.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Object.h"
#include "platform/net/URLRequest.h"

class KPLTeam;
class KPLLiveMatchUpdateOperation;

namespace ns {
class OperationQueue;
}
namespace net {
class HTTPRequestOperation;
}

// Sentinels of values the feeds have not given.
inline constexpr int KPLLiveMatchUndefinedTime = -11;
inline constexpr int KPLLiveMatchUndefinedScore = -12;
inline constexpr const char* KPLLiveMatchUndefinedTeamCode = "-11";

// The feed's match state ("idstato"). Stored, merged, copied and archived.
enum KPLLiveMatchState : int {
    KPLLiveMatchStateUnknown = 0,
    KPLLiveMatchStateFeedZero = 1,
    KPLLiveMatchStateFeedOne = 2,
    KPLLiveMatchStateFeedTwo = 4,
};

// (success, every commentary line of the answer oldest first, error). Called on the main thread at
// most once per `downloadUpdatesForIncrement` call.
using KPLLiveMatchUpdatesCompletionHandler = std::function<void(
    bool success, const std::vector<std::shared_ptr<KPLLiveMatchCommentaryEvent>>& foundAscendingCommentaryEvents,
    const std::optional<ns::Error>& error)>;

class KPLLiveMatch : public ns::Object, public ns::Coding {
public:
    NS_CLASS_NAME(KPLLiveMatch)
    using CommentaryEvents = std::vector<std::shared_ptr<KPLLiveMatchCommentaryEvent>>;
    using KeyEvents = std::vector<std::shared_ptr<KPLLiveMatchKeyEvent>>;
    // Relevant events: type key -> lines oldest first; and team key -> that.
    using RelevantEventTypesDict = std::map<std::string, CommentaryEvents, std::less<>>;
    using RelevantEventTeamsDict = std::map<std::string, RelevantEventTypesDict, std::less<>>;

    // A match with code "-1"; see initWithCode.
    KPLLiveMatch();
    ~KPLLiveMatch() override;
    // Minute and added minutes -11, scores -12, team codes "-11", state unknown, commentary not live,
    // an empty relevant-events dictionary, everything else nil.
    static std::shared_ptr<KPLLiveMatch> initWithCode(std::optional<std::string> code);

    // --- Stored properties -----------------------------------------------------------------------

    const std::optional<std::string>& code() const { return code_; }
    void setCode(std::optional<std::string> code) { code_ = std::move(code); }
    const std::shared_ptr<KPLTeam>& homeTeam() const { return homeTeam_; }
    void setHomeTeam(std::shared_ptr<KPLTeam> team) { homeTeam_ = std::move(team); }
    const std::shared_ptr<KPLTeam>& awayTeam() const { return awayTeam_; }
    void setAwayTeam(std::shared_ptr<KPLTeam> team) { awayTeam_ = std::move(team); }
    // The feeds' team identifiers ("-11" until given; nil when a feed gave a team without one).
    const std::optional<std::string>& homeTeamCode() const { return homeTeamCode_; }
    void setHomeTeamCode(std::optional<std::string> code) { homeTeamCode_ = std::move(code); }
    const std::optional<std::string>& awayTeamCode() const { return awayTeamCode_; }
    void setAwayTeamCode(std::optional<std::string> code) { awayTeamCode_ = std::move(code); }
    int homeScore() const { return homeScore_; }
    void setHomeScore(int score) { homeScore_ = score; }
    int awayScore() const { return awayScore_; }
    void setAwayScore(int score) { awayScore_ = score; }
    // Minute of play and minutes of added time; setting a different value makes the minute text again.
    int currentTime() const { return currentTime_; }
    void setCurrentTime(int time);
    int additionalTime() const { return additionalTime_; }
    void setAdditionalTime(int time);
    // "45′+2"; nil while the minute is undefined.
    const std::optional<std::string>& formattedTime() const { return formattedTime_; }
    int state() const { return state_; }
    void setState(int state) { state_ = state; }
    bool isCommentaryLive() const { return commentaryLive_; }
    void setCommentaryLive(bool live) { commentaryLive_ = live; }
    const std::optional<std::string>& caption() const { return caption_; }
    void setCaption(std::optional<std::string> v) { caption_ = std::move(v); }
    const std::optional<std::string>& statusDescription() const { return statusDescription_; }
    void setStatusDescription(std::optional<std::string> v) { statusDescription_ = std::move(v); }
    const std::optional<std::string>& refereeName() const { return refereeName_; }
    void setRefereeName(std::optional<std::string> v) { refereeName_ = std::move(v); }
    const std::optional<std::string>& tournamentName() const { return tournamentName_; }
    void setTournamentName(std::optional<std::string> v) { tournamentName_ = std::move(v); }
    // The stadium as the feed names it; setting a different value makes the stadium text again.
    const std::optional<std::string>& stadiumName() const { return stadiumName_; }
    void setStadiumName(std::optional<std::string> name);
    const std::optional<std::string>& formattedStadiumName() const { return formattedStadiumName_; }
    const std::optional<std::string>& commentaryAuthor() const { return commentaryAuthor_; }
    void setCommentaryAuthor(std::optional<std::string> v) { commentaryAuthor_ = std::move(v); }
    const std::optional<ns::Date>& date() const { return date_; }
    void setDate(std::optional<ns::Date> v) { date_ = v; }
    const std::optional<ns::Date>& modificationDate() const { return modificationDate_; }
    void setModificationDate(std::optional<ns::Date> v) { modificationDate_ = v; }
    const std::optional<ns::Date>& lastCorrectionDate() const { return lastCorrectionDate_; }
    void setLastCorrectionDate(std::optional<ns::Date> v) { lastCorrectionDate_ = v; }
    const std::optional<ns::Date>& lastCommentaryModificationDate() const { return lastCommentaryModificationDate_; }
    void setLastCommentaryModificationDate(std::optional<ns::Date> v) { lastCommentaryModificationDate_ = v; }
    const std::optional<ns::Date>& lastLineupsModificationDate() const { return lastLineupsModificationDate_; }
    void setLastLineupsModificationDate(std::optional<ns::Date> v) { lastLineupsModificationDate_ = v; }
    const std::optional<ns::Date>& lastInfosModificationDate() const { return lastInfosModificationDate_; }
    void setLastInfosModificationDate(std::optional<ns::Date> v) { lastInfosModificationDate_ = v; }
    const std::shared_ptr<KPLLiveMatchLineup>& homeLineup() const { return homeLineup_; }
    void setHomeLineup(std::shared_ptr<KPLLiveMatchLineup> v) { homeLineup_ = std::move(v); }
    const std::shared_ptr<KPLLiveMatchLineup>& awayLineup() const { return awayLineup_; }
    void setAwayLineup(std::shared_ptr<KPLLiveMatchLineup> v) { awayLineup_ = std::move(v); }
    // Newest first, each holding its commentary newest first; at most one pseudo key event, the
    // oldest. Empty after `clean`. Once held, the key events and their lists are changed through
    // the match only (the merge keeps an index of them).
    const KeyEvents& keyEvents() const { return keyEvents_; }
    void setKeyEvents(KeyEvents v) {
        keyEvents_ = std::move(v);
        eventIndex_.reset();
    }
    // Nil after `clean`, until a full update brings a dictionary again.
    const std::optional<RelevantEventTeamsDict>& relevantCommentaryEventTeamsDict() const {
        return relevantCommentaryEventTeamsDict_;
    }
    void setRelevantCommentaryEventTeamsDict(std::optional<RelevantEventTeamsDict> v) {
        relevantCommentaryEventTeamsDict_ = std::move(v);
    }

    // --- Creation and comparison -----------------------------------------------------------------

    // A new match with only the code and the two scores of the receiver.
    std::shared_ptr<KPLLiveMatch> copyOnlyWithScores() const;
    bool hasSameCodeOfLiveMatch(const KPLLiveMatch* match) const;
    bool hasSameScoreOfLiveMatch(const KPLLiveMatch* match) const;
    // The home or the away team is equal to the team (teams are equal by folded name).
    bool containsTeam(const KPLTeam* team) const;
    std::string description() const override;
    // Every stored property through its setter (so the derived texts are made), the same line-up
    // and key event objects, a copy of the relevant-events dictionary. The update state is not copied.
    std::shared_ptr<KPLLiveMatch> copy() const;

    // --- Commentary ------------------------------------------------------------------------------

    // Walks the key events oldest first and, within each, the commentary oldest first, until the
    // block sets `stop`.
    void enumerateAscendingCommentaryEventsUsingBlock(
        const std::function<void(const std::shared_ptr<KPLLiveMatchCommentaryEvent>&, bool& stop)>& block) const;
    // The newest line of the newest key event; nil when there is none.
    std::shared_ptr<KPLLiveMatchCommentaryEvent> lastCommentaryEvent() const;
    // The relevant events of that team and type, oldest first; nil when there are none.
    const CommentaryEvents* ascendingCommentaryEventsOfType(int type, const KPLTeam* forTeam) const;

    // --- Relevant events -------------------------------------------------------------------------

    // Adds the line to the list of its team and type (creating it). With `checkDuplicates`, a line
    // whose code is already in the list replaces that line when `trumpingExistingEvents`, else is
    // dropped. A nil line, a line without team key or a type without key adds nothing.
    void appendCommentaryEvent(const std::shared_ptr<KPLLiveMatchCommentaryEvent>& event, bool checkDuplicates,
                               bool trumpingExistingEvents);
    // Every list the other match holds for its home team, then its away team, added with the rule above.
    void appendCommentaryEventsInLiveMatch(const KPLLiveMatch& match, bool checkDuplicates,
                                           bool trumpingExistingEvents);
    void appendRelevantCommentaryEvents(const CommentaryEvents& events, const KPLTeam* forTeam,
                                        const std::string& typeKey, bool checkDuplicates, bool trumpingExistingEvents);

    // The team's key (its folded name; nil without a team) and the type's key (nil for None).
    static std::optional<std::string> relevantCommentaryEventTypesDictKeyForTeam(const KPLTeam* team);
    static std::optional<std::string> relevantCommentaryEventsKeyForType(int type, const KPLTeam* team);
    // The team's dictionary or the list, made and stored when asked and missing; nil for a team
    // without key, an empty type key, or a match without relevant-events dictionary.
    RelevantEventTypesDict* relevantCommentaryEventTypesDictForTeam(const KPLTeam* team, bool createIfNeeded);
    CommentaryEvents* relevantCommentaryEventsForType(int type, const KPLTeam* team, bool createIfNeeded);
    CommentaryEvents* relevantCommentaryEventsForTypeKey(const std::string& typeKey, const KPLTeam* team,
                                                         bool createIfNeeded);

    // --- Derived texts ---------------------------------------------------------------------------

    // Nil for minute -11; else "%i′" ("0′" included) with "+%i" for added minutes above 0.
    static std::optional<std::string> formattedTimeFromCurrentTime(int currentTime, int additionalTime);
    // First letter upper-cased; kept when it contains "stad" in any case, else put through the
    // localized "LIVE_MATCH_STADIUM_MASK" with the localized "LIVE_MATCH_STADIUM". Nil for nil.
    static std::optional<std::string> formattedStadiumName(const std::optional<std::string>& name);

    // --- Archiving -------------------------------------------------------------------------------

    void encodeWithCoder(ns::KeyedArchiver& coder) const override;
    bool initWithCoder(ns::KeyedUnarchiver& coder) override;

    // --- Update cycle (main thread) --------------------------------------------------------------

    bool isDownloadingUpdates() const { return isDownloadingUpdates_; }
    bool isDownloadingUpdatesForIncrement() const { return isDownloadingUpdatesForIncrement_; }
    bool shouldRedownloadUpdates() const { return shouldRedownloadUpdates_; }

    // Starts a full (false) or incremental (true) update. Ignored, the handler never called, while
    // another update runs.
    void downloadUpdatesForIncrement(bool increment, KPLLiveMatchUpdatesCompletionHandler completion);
    // Stops the running update: the request is cancelled, the decoding dropped, the handler dropped
    // without a call. Nothing that the stopped request reports later reaches the match.
    void stopDownloadingUpdates();
    // Forgets the match-feed dates, the key events and the relevant events, so the next update asks
    // for everything.
    void clean();

    // The GET of "live/v1/" with "type" "live", "output" "json", "id", and for an incremental
    // update the three modification dates that are set ("yyyy-MM-dd HH:mm:ss", "Europe/Rome",
    // "en_US_POSIX"). Nil only when the feed client's base URL makes no request.
    std::optional<net::URLRequest> updatesDownloadURLRequestForIncrement(bool increment) const;
    // An incremental update whose answer has a later correction date than the match holds (a
    // correction date where the match holds none counts as later).
    bool shouldRedownloadUpdatesWithProducedLiveMatch(const KPLLiveMatch& match) const;
    // Merges a decoded match into the receiver. Code, date, teams, referee, stadium and tournament
    // are never taken. A full merge takes everything else as it is; an incremental one takes only
    // what the answer gives (values not nil, not at their sentinels, state and commentary flag when
    // a state is given), keeps the squad held when a line-up comes without players, and merges the
    // key events and relevant events into those held.
    void mergeLiveMatch(const KPLLiveMatch& match, bool forIncrement);
    // The new key events and the held ones (both newest first) merged: held events win over new
    // ones of the same code; the commentary is hung under the key events again. The incremental
    // merge gives the same result in place, touching only the key events that new events go to,
    // and falls back on this regrouping for what it cannot place (undated events, key events of
    // the same date).
    static KeyEvents keyEventsByMergingKeyEvents(const KeyEvents& keyEvents, const KeyEvents& intoKeyEvents);
    static void extractByMergingKeyEvents(const KeyEvents& keyEvents, const KeyEvents& intoKeyEvents,
                                          KeyEvents& ascendingRealKeyEvents,
                                          CommentaryEvents& ascendingCommentaryEvents);

private:
    // Merges the answer's key events into those held without regrouping them; false, with nothing
    // held changed, when they cannot be put in place.
    bool mergeKeyEventsInPlace(const KeyEvents& keyEvents);

    void didFinishDownloadingUpdatesData(std::uint64_t download, const ns::Data& data);
    void didFailDownloadingUpdatesWithError(std::uint64_t download, const ns::Error& error);
    void didFinishDecodingUpdatesProducingLiveMatch(const std::shared_ptr<KPLLiveMatch>& match,
                                                    const CommentaryEvents& foundAscendingCommentaryEvents);
    void didFailDecodingUpdatesWithError(const std::optional<ns::Error>& error);
    void callUpdatesDownloadCompletionHandlerWithSuccess(bool success, const CommentaryEvents& found,
                                                         const std::optional<ns::Error>& error, bool andNullify);
    // Whether a report belongs to the update now running (a stopped or replaced one's does not).
    bool isCurrentDownload(std::uint64_t download) const { return isDownloadingUpdates_ && download == downloadTag_; }

    std::optional<std::string> code_;
    std::shared_ptr<KPLTeam> homeTeam_;
    std::shared_ptr<KPLTeam> awayTeam_;
    std::optional<std::string> homeTeamCode_ = std::string(KPLLiveMatchUndefinedTeamCode);
    std::optional<std::string> awayTeamCode_ = std::string(KPLLiveMatchUndefinedTeamCode);
    int homeScore_ = KPLLiveMatchUndefinedScore;
    int awayScore_ = KPLLiveMatchUndefinedScore;
    int currentTime_ = KPLLiveMatchUndefinedTime;
    int additionalTime_ = KPLLiveMatchUndefinedTime;
    std::optional<std::string> formattedTime_;
    int state_ = KPLLiveMatchStateUnknown;
    bool commentaryLive_ = false;
    std::optional<std::string> caption_;
    std::optional<std::string> statusDescription_;
    std::optional<std::string> refereeName_;
    std::optional<std::string> tournamentName_;
    std::optional<std::string> stadiumName_;
    std::optional<std::string> formattedStadiumName_;
    std::optional<std::string> commentaryAuthor_;
    std::optional<ns::Date> date_;
    std::optional<ns::Date> modificationDate_;
    std::optional<ns::Date> lastCorrectionDate_;
    std::optional<ns::Date> lastCommentaryModificationDate_;
    std::optional<ns::Date> lastLineupsModificationDate_;
    std::optional<ns::Date> lastInfosModificationDate_;
    std::shared_ptr<KPLLiveMatchLineup> homeLineup_;
    std::shared_ptr<KPLLiveMatchLineup> awayLineup_;
    KeyEvents keyEvents_;
    KPLLiveMatchEventIndex eventIndex_;
    std::optional<RelevantEventTeamsDict> relevantCommentaryEventTeamsDict_ = RelevantEventTeamsDict{};

    // Update cycle.
    bool isDownloadingUpdates_ = false;
    bool isDownloadingUpdatesForIncrement_ = false;
    bool shouldRedownloadUpdates_ = false;
    std::weak_ptr<net::HTTPRequestOperation> updatesDownloadOperation_;
    std::shared_ptr<ns::OperationQueue> updatesDecodingQueue_;
    KPLLiveMatchUpdatesCompletionHandler updatesCompletionHandler_;
    // Tags every download; reports carrying another tag than the running one's are dropped.
    std::uint64_t downloadTag_ = 0;
};
