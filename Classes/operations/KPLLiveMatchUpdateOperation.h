#pragma once
// KPLLiveMatchUpdateOperation: decodes one answer of the match feed ("live/v1/" with "type" "live",
// a JSON object under "vqs" -> "live") into a new, separate KPLLiveMatch: its information, the two
// line-ups, the key events with the commentary hung under them and the relevant events; it also
// hands back every commentary line of the answer, oldest first.
//
// The owner sets `data` and the players it already holds, adds the operation to its decoding queue
// and, once the operation has finished and unless it was cancelled, reads `success`, `liveMatch`,
// `foundAscendingCommentaryEvents` and `error` (on the main thread). The operation reads only its
// inputs, tests for cancellation between all its stages and leaves its outputs unset when cancelled.
// A value of another kind than expected counts as missing; only a body that is not a JSON object,
// or one without a "vqs" -> "live" object, fails.
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Classes/Models/LiveMatch/KPLLiveMatch.h"
#include "Classes/operations/KPLFeedDateReader.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Operation.h"
#include "platform/foundation/TimeZone.h"
#include "platform/foundation/JSONDocument.h"

class KPLTeam;

namespace ns {
class DateFormatter;
}

class KPLLiveMatchUpdateOperation : public ns::Operation {
public:
    NS_CLASS_NAME(KPLLiveMatchUpdateOperation)
    using Players = std::vector<std::shared_ptr<KPLLiveMatchPlayer>>;
    using CommentaryEvents = KPLLiveMatch::CommentaryEvents;
    using KeyEvents = KPLLiveMatch::KeyEvents;

    KPLLiveMatchUpdateOperation();
    ~KPLLiveMatchUpdateOperation() override;

    // Inputs, set before the operation is queued: the body, and the players of the line-ups the
    // match holds (they name the players of commentary lines when the answer has no line-up).
    const ns::Data& data() const { return data_; }
    // The body is copied with the spare room the JSON reader needs to read it where it lies.
    void setData(const ns::Data& data) { data_ = ns::JSONDocument::readableCopy(data); }
    const Players& currentHomePlayers() const { return currentHomePlayers_; }
    void setCurrentHomePlayers(Players players) { currentHomePlayers_ = std::move(players); }
    const Players& currentAwayPlayers() const { return currentAwayPlayers_; }
    void setCurrentAwayPlayers(Players players) { currentAwayPlayers_ = std::move(players); }

    // Outputs.
    bool success() const { return success_; }
    const std::shared_ptr<KPLLiveMatch>& liveMatch() const { return liveMatch_; }
    const CommentaryEvents& foundAscendingCommentaryEvents() const { return foundAscendingCommentaryEvents_; }
    // The JSON reader's error when the body is not JSON; nil otherwise.
    const std::optional<ns::Error>& error() const { return error_; }

    // "yyyy-MM-dd HH:mm:ss" in "Europe/Rome" and "en_US_POSIX", made at the first use (the first
    // date that the quick reader declines).
    ns::DateFormatter& dateFormatter();

    // --- Stages (each answers nil, false or nothing when the operation is cancelled on entry) ---

    bool fillLiveMatch(KPLLiveMatch& match, const ns::JSONElement& withInfosContainedIntoJSONDictionary);
    std::shared_ptr<KPLLiveMatchLineup> lineupForHomeTeam(bool home, const ns::JSONElement& containedIntoJSONDictionary);
    // An array as it is; an object's values ordered by their "giocatore" -> "posizione"; else nil.
    std::optional<std::vector<ns::JSONElement>> lineupPlayerDictionariesArrayFromJSONObject(const ns::JSONElement& object);
    std::shared_ptr<KPLLiveMatchPlayer> playerForDictionary(const ns::JSONElement& dictionary);
    // The key events of "info" -> "eventi", oldest first.
    KeyEvents ascendingKeyEventsContainedIntoJSONDictionary(const ns::JSONElement& dictionary);
    std::shared_ptr<KPLLiveMatchKeyEvent> keyEventForEventDictionary(const ns::JSONElement& dictionary);
    // The key events newest first with the commentary of "cronaca" hung under them; the lines found
    // go to `foundAscendingCommentaryEvents`. An answer without commentary keeps its key events
    // (each with an empty list). Nil only when cancelled.
    std::optional<KeyEvents> descendingFullKeyEventsFilledWithCommentaryEventsContainedIntoJSONDictionary(
        const ns::JSONElement& dictionary, const KeyEvents& existingAscendingKeyEvents,
        const std::optional<std::string>& homeTeamCode, const std::shared_ptr<KPLTeam>& homeTeam,
        const Players& homeTeamPlayers, const std::optional<std::string>& awayTeamCode,
        const std::shared_ptr<KPLTeam>& awayTeam, const Players& awayTeamPlayers,
        CommentaryEvents& foundAscendingCommentaryEvents);
    // An array as it is; an object's values that are objects ordered by their "azione" -> "data";
    // else nil.
    std::optional<std::vector<ns::JSONElement>> commentaryDictionaryArrayFromJSONObject(const ns::JSONElement& object);
    std::shared_ptr<KPLLiveMatchCommentaryEvent> commentaryEventForDictionary(
        const ns::JSONElement& dictionary, const std::optional<std::string>& homeTeamCode,
        const std::shared_ptr<KPLTeam>& homeTeam, const Players& homeTeamPlayers,
        const std::optional<std::string>& awayTeamCode, const std::shared_ptr<KPLTeam>& awayTeam,
        const Players& awayTeamPlayers);
    // The codes as the feed joins them, at every "," (pieces not trimmed): for each code in order,
    // the first player of that code; codes without a player are left out. Nil when the codes or the
    // players are empty.
    static std::optional<Players> playersWithCodes(std::string_view codes, const Players& inArray);
    // The first player of that code; nil for an empty code.
    static std::shared_ptr<KPLLiveMatchPlayer> playerWithCode(std::string_view code, const Players& inArray);
    // "0" -> FeedZero, "1" -> FeedOne, "2" -> FeedTwo; anything else (a number too) -> Unknown.
    static KPLLiveMatchState stateForJSONString(const ns::JSONElement& value);
    void appendRelevantCommentaryEventsUsingLiveMatch(KPLLiveMatch& match);

protected:
    void main() override;

private:
    // The answer's "vqs" -> "live" object and its "info", which every stage starts from: found once
    // while `main` reads an answer, looked up again for any other root.
    struct Sections {
        ns::JSONElement root;
        ns::JSONElement live;
        ns::JSONElement info;
    };
    Sections sectionsOf(const ns::JSONElement& root) const;

    // A date of the feed's format; nil for anything else.
    std::optional<ns::Date> dateFrom(const ns::JSONElement& value) {
        const double seconds = secondsFrom(value);
        if (std::isnan(seconds)) return std::nullopt;
        return ns::Date(seconds);
    }
    // The same as seconds from the reference date, NaN for none: a plain number comes back in a
    // register, where an optional date would come back through memory on every date read.
    double secondsFrom(const ns::JSONElement& value);
    // A date that the quick reader declines, read by the date formatter.
    std::optional<ns::Date> formattedDateFrom(std::string_view text);
    // Sets the team from "squadra" (and starts its icon download from "imgmaglia").
    std::shared_ptr<KPLTeam> teamFrom(const ns::JSONElement& teamObject);

    ns::Data data_;
    Players currentHomePlayers_;
    Players currentAwayPlayers_;
    bool success_ = false;
    std::shared_ptr<KPLLiveMatch> liveMatch_;
    CommentaryEvents foundAscendingCommentaryEvents_;
    std::optional<ns::Error> error_;
    std::shared_ptr<ns::DateFormatter> dateFormatter_;
    std::optional<Sections> sections_;  // only during `main`
    // The decoding thread's reader of the feed's dates, during `main` only.
    KPLFeedDateReader::LocalDates* dates_ = nullptr;
};
