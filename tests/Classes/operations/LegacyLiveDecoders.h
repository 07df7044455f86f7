#pragma once
// The live decoders as they were before they read simdjson's document in place: an ns::Value tree
// first, then the model. Kept beside the tests only while the new decoders are compared with them.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/Models/LiveMatch/KPLLiveMatch.h"
#include "Classes/operations/KPLFeedDateReader.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Operation.h"
#include "platform/foundation/TimeZone.h"
#include "platform/foundation/Value.h"

namespace ns {
class DateFormatter;
}

class KPLTeam;

class LegacyLiveMatchUpdateOperation : public ns::Operation {
public:
    NS_CLASS_NAME(LegacyLiveMatchUpdateOperation)
    using Players = std::vector<std::shared_ptr<KPLLiveMatchPlayer>>;
    using CommentaryEvents = KPLLiveMatch::CommentaryEvents;
    using KeyEvents = KPLLiveMatch::KeyEvents;

    LegacyLiveMatchUpdateOperation();
    ~LegacyLiveMatchUpdateOperation() override;

    // Inputs, set before the operation is queued: the body, and the players of the line-ups the
    // match holds (they name the players of commentary lines when the answer has no line-up).
    const ns::Data& data() const { return data_; }
    void setData(ns::Data data) { data_ = std::move(data); }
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

    // "yyyy-MM-dd HH:mm:ss" in "Europe/Rome" and "en_US_POSIX", made at the first use.
    ns::DateFormatter& dateFormatter();

    // --- Stages (each answers nil, false or nothing when the operation is cancelled on entry) ---

    bool fillLiveMatch(KPLLiveMatch& match, const ns::Value& withInfosContainedIntoJSONDictionary);
    std::shared_ptr<KPLLiveMatchLineup> lineupForHomeTeam(bool home, const ns::Value& containedIntoJSONDictionary);
    // An array as it is; an object's values ordered by their "giocatore" -> "posizione"; else nil.
    std::optional<std::vector<const ns::Value*>> lineupPlayerDictionariesArrayFromJSONObject(const ns::Value& object);
    std::shared_ptr<KPLLiveMatchPlayer> playerForDictionary(const ns::Value& dictionary);
    // The key events of "info" -> "eventi", oldest first.
    KeyEvents ascendingKeyEventsContainedIntoJSONDictionary(const ns::Value& dictionary);
    std::shared_ptr<KPLLiveMatchKeyEvent> keyEventForEventDictionary(const ns::Value& dictionary);
    // The key events newest first with the commentary of "cronaca" hung under them; the lines found
    // go to `foundAscendingCommentaryEvents`. An answer without commentary keeps its key events
    // (each with an empty list). Nil only when cancelled.
    std::optional<KeyEvents> descendingFullKeyEventsFilledWithCommentaryEventsContainedIntoJSONDictionary(
        const ns::Value& dictionary, const KeyEvents& existingAscendingKeyEvents,
        const std::optional<std::string>& homeTeamCode, const std::shared_ptr<KPLTeam>& homeTeam,
        const Players& homeTeamPlayers, const std::optional<std::string>& awayTeamCode,
        const std::shared_ptr<KPLTeam>& awayTeam, const Players& awayTeamPlayers,
        CommentaryEvents& foundAscendingCommentaryEvents);
    // An array as it is; an object's values that are objects ordered by their "azione" -> "data";
    // else nil.
    std::optional<std::vector<const ns::Value*>> commentaryDictionaryArrayFromJSONObject(const ns::Value& object);
    std::shared_ptr<KPLLiveMatchCommentaryEvent> commentaryEventForDictionary(
        const ns::Value& dictionary, const std::optional<std::string>& homeTeamCode,
        const std::shared_ptr<KPLTeam>& homeTeam, const Players& homeTeamPlayers,
        const std::optional<std::string>& awayTeamCode, const std::shared_ptr<KPLTeam>& awayTeam,
        const Players& awayTeamPlayers);
    // For each code in order, the first player of that code; codes without a player are left out.
    // Nil when the codes or the players are empty.
    static std::optional<Players> playersWithCodes(const std::vector<std::string>& codes, const Players& inArray);
    static std::shared_ptr<KPLLiveMatchPlayer> playerWithCode(const std::string& code, const Players& inArray);
    // "0" -> FeedZero, "1" -> FeedOne, "2" -> FeedTwo; anything else (a number too) -> Unknown.
    static KPLLiveMatchState stateForJSONString(const ns::Value& value);
    void appendRelevantCommentaryEventsUsingLiveMatch(KPLLiveMatch& match);

protected:
    void main() override;

private:
    std::optional<ns::Date> dateFrom(const ns::Value& value);
    // Sets the team from "squadra" (and starts its icon download from "imgmaglia").
    std::shared_ptr<KPLTeam> teamFrom(const ns::Value& teamObject);

    ns::Data data_;
    Players currentHomePlayers_;
    Players currentAwayPlayers_;
    bool success_ = false;
    std::shared_ptr<KPLLiveMatch> liveMatch_;
    CommentaryEvents foundAscendingCommentaryEvents_;
    std::optional<ns::Error> error_;
    std::shared_ptr<ns::DateFormatter> dateFormatter_;
    std::optional<KPLFeedDateReader::LocalDates> localDates_;
};

class LegacyLiveMatchesOperation : public ns::Operation {
public:
    NS_CLASS_NAME(LegacyLiveMatchesOperation)
    using LiveMatches = std::vector<std::shared_ptr<KPLLiveMatch>>;

    LegacyLiveMatchesOperation();
    ~LegacyLiveMatchesOperation() override;

    const ns::Data& data() const { return data_; }
    void setData(ns::Data data) { data_ = std::move(data); }

    bool success() const { return success_; }
    const LiveMatches& liveMatches() const { return liveMatches_; }
    const std::optional<ns::Error>& error() const { return error_; }

    // Stages; each answers nil when the operation is cancelled.
    std::optional<LiveMatches> liveMatchesFromJSONDictionary(const ns::Value& root);
    std::shared_ptr<KPLLiveMatch> liveMatchFromJSONDictionary(const ns::Value& entry);
    // "2013-05-12T15:00:00+02:00" (with or without the colons), in the zone written in the text;
    // nil for text that does not read so, or a value of another kind.
    std::optional<ns::Date> dateFromJSONString(const ns::Value& value);

protected:
    void main() override;

private:
    ns::Data data_;
    bool success_ = false;
    LiveMatches liveMatches_;
    std::optional<ns::Error> error_;
    // "yyyy-MM-dd'T'HHmmssZZ" in "en_US_POSIX", made at the first date that the quick reader declines.
    std::shared_ptr<ns::DateFormatter> dateFormatter_;
};
