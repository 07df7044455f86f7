/*
 * Decodes live match JSON with two operations, one for a single match with its line-ups, key
 * events and commentary, the other for a list of matches. The small readers at the top turn
 * loosely typed feed values into optionals, and the callers choose the default for a missing one.
 * Both main methods parse data_, build their results in local variables with frequent checks for
 * cancellation, and store them at the end. For a single match the order matters: team codes and
 * players must be known before commentary lines can be tied to them.
 */
#include "tests/Classes/operations/LegacyLiveDecoders.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "Classes/services/KPLTeam.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/JSONSerialization.h"
#include "platform/foundation/StringUtilities.h"
#include "platform/foundation/URL.h"
#include "toolkit/utilities/JXK.h"

namespace LegacyFeedValueReader {

namespace {

// Casting a double outside the range of int is undefined behaviour, so the limits are tested
// first: 3e9 gives INT_MAX. Comparisons with NaN are false, so without its own test NaN would
// reach the cast. Fractions are cut towards zero, 2.9 to 2.
int saturated(double value) {
    if (std::isnan(value)) return 0;
    if (value >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (value <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(value);
}

}  // namespace

std::optional<std::string> stringOf(const ns::Value& value) {
    if (auto s = value.string()) return *s;
    return std::nullopt;
}

// Reads optional blanks, one optional sign and then digits up to the first other character: "
// -12abc" gives -12 and "683px" gives 683. Text without leading digits, including empty text,
// gives 0.
int leadingInteger(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    // The sum is held in a double and capped at 1e10 after each digit. That is beyond the range of
    // int, so long digit strings still end at INT_MAX or INT_MIN in saturated, and the sum itself
    // cannot grow without limit.
    double value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = std::min(value * 10 + (text[i] - '0'), 1e10);
    return saturated(negative ? -value : value);
}

// Nothing is returned only for values that are neither number nor text. Text without digits counts
// as 0, so a caller's default does not apply to it.
std::optional<int> integerOf(const ns::Value& value) {
    if (value.isNumber()) return saturated(value.doubleValue().value_or(0));
    if (auto s = value.string()) return leadingInteger(*s);
    return std::nullopt;
}

// Differs from integerOf in one case: empty text means no value instead of 0. Thus "" lets the
// caller's default apply, while "0" is still a real zero.
std::optional<int> numberOrTextOf(const ns::Value& value) {
    if (auto s = value.string(); s && s->empty()) return std::nullopt;
    return integerOf(value);
}

// A number is true unless it is 0. In text, blanks, one sign and leading zeros are skipped and the
// next character decides: "007", "yes" and "True" are true, while "0", "no" and "" are false.
// Other kinds of value give nothing.
std::optional<bool> flagOf(const ns::Value& value) {
    if (value.isNumber()) return value.doubleValue().value_or(0) != 0;
    auto s = value.string();
    if (!s) return std::nullopt;
    std::size_t i = 0;
    while (i < s->size() && ((*s)[i] == ' ' || (*s)[i] == '\t' || (*s)[i] == '\n' || (*s)[i] == '\r')) ++i;
    if (i < s->size() && ((*s)[i] == '-' || (*s)[i] == '+')) ++i;
    while (i < s->size() && (*s)[i] == '0') ++i;
    if (i >= s->size()) return false;
    const char c = (*s)[i];
    return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
}

}  // namespace LegacyFeedValueReader

namespace {

using LegacyFeedValueReader::flagOf;
using LegacyFeedValueReader::integerOf;
using LegacyFeedValueReader::numberOrTextOf;
using LegacyFeedValueReader::stringOf;
using Players = LegacyLiveMatchUpdateOperation::Players;

// The result is a reference, as are the lookups built on it, so the parsed JSON must stay alive
// while they are in use; main keeps it in a local variable until decoding ends.
const ns::Value& live(const ns::Value& root) { return root["vqs"]["live"]; }

int commentaryTypeFromFeed(int feedType) {
    // The codes are matched whole and not as combined bits: 3 is None, not a goal together with an
    // own goal. Events of type None are later passed over by
    // appendRelevantCommentaryEventsUsingLiveMatch.
    switch (feedType) {
        case 1:
            return KPLLiveMatchCommentaryEventTypeGoal;
        case 2:
            return KPLLiveMatchCommentaryEventTypeOwnGoal;
        case 4:
            return KPLLiveMatchCommentaryEventTypeYellowCard;
        case 8:
            return KPLLiveMatchCommentaryEventTypeRedCard;
        case 48:
            return KPLLiveMatchCommentaryEventTypeSubstitution;
        case 128:
            return KPLLiveMatchCommentaryEventTypeInjury;
        default:
            return KPLLiveMatchCommentaryEventTypeNone;
    }
}

// Key events and commentary lines are sorted by this same rule, which also has to place events
// without a date.
bool dateIsEarlier(const std::optional<ns::Date>& a, const std::optional<ns::Date>& b) {
    return KPLLiveMatchEventDateIsEarlier(a, b);
}

// The elements of a JSON array, in order; the feed sends lists either as arrays or as objects.
std::vector<const ns::Value*> entriesOfArray(const ns::Value& array) {
    std::vector<const ns::Value*> entries;
    // The array is dereferenced without a test, so callers must check isArray first. The pointers
    // lead into the parsed JSON and are valid only as long as it is.
    for (const auto& entry : *array.array()) entries.push_back(&entry);
    return entries;
}

}  // namespace

LegacyLiveMatchUpdateOperation::LegacyLiveMatchUpdateOperation() = default;
LegacyLiveMatchUpdateOperation::~LegacyLiveMatchUpdateOperation() = default;

ns::DateFormatter& LegacyLiveMatchUpdateOperation::dateFormatter() {
    // The formatter is built on first use and then kept for all dates of this operation. The fixed
    // locale keeps the pattern independent of the user's settings, and the zone is needed because
    // the pattern has no offset.
    if (!dateFormatter_) {
        dateFormatter_ = std::make_shared<ns::DateFormatter>();
        dateFormatter_->setDateFormat("yyyy-MM-dd HH:mm:ss");
        if (auto rome = ns::TimeZone::withName("Europe/Rome")) dateFormatter_->setTimeZone(*rome);
        dateFormatter_->setLocale(ns::Locale("en_US_POSIX"));
    }
    return *dateFormatter_;
}

std::optional<ns::Date> LegacyLiveMatchUpdateOperation::dateFrom(const ns::Value& value) {
    auto text = value.string();
    if (!text) return std::nullopt;
    ns::DateFormatter& formatter = dateFormatter();
    // The quick reader takes its zone from the formatter, so both ways of reading a text agree on
    // the moment it stands for. Text that the reader does not accept goes to the formatter, which
    // has the last word.
    if (!localDates_) localDates_.emplace(formatter.timeZone());
    if (auto date = localDates_->read(*text)) return date;
    return formatter.dateFromString(*text);
}

void LegacyLiveMatchUpdateOperation::main() {
    if (isCancelled()) return;
    auto json = ns::JSONSerialization::JSONObjectWithData(data_);
    if (isCancelled()) return;
    // Text that is not JSON leaves an error, while valid JSON with another root, such as an array,
    // ends the operation without one. In both cases success_ is not set.
    if (!json.ok() || !json->isDictionary()) {
        if (!json.ok()) error_ = json.error();
        return;
    }
    const ns::Value& root = *json;

    auto idlive = stringOf(live(root)["info"]["idlive"]);
    auto match = idlive ? KPLLiveMatch::initWithCode(idlive) : std::make_shared<KPLLiveMatch>();
    if (isCancelled()) return;

    // False means that there is no "live" object or that the operation was cancelled; the partly
    // filled match is then dropped.
    if (!fillLiveMatch(*match, root)) return;
    if (isCancelled()) return;

    auto homeLineup = lineupForHomeTeam(true, root);
    if (isCancelled()) return;
    auto awayLineup = lineupForHomeTeam(false, root);
    if (isCancelled()) return;
    match->setHomeLineup(homeLineup);
    match->setAwayLineup(awayLineup);
    if (isCancelled()) return;

    // An answer may come without line-ups, or with empty ones. The players already known to the
    // operation then stand in, so that player codes in the commentary can still be resolved. Home
    // and away are decided separately.
    const Players& homePlayers =
        homeLineup && !homeLineup->players().empty() ? homeLineup->players() : currentHomePlayers_;
    const Players& awayPlayers =
        awayLineup && !awayLineup->players().empty() ? awayLineup->players() : currentAwayPlayers_;
    if (isCancelled()) return;

    auto ascendingKeyEvents = ascendingKeyEventsContainedIntoJSONDictionary(root);
    if (isCancelled()) return;

    CommentaryEvents found;
    auto keyEvents = descendingFullKeyEventsFilledWithCommentaryEventsContainedIntoJSONDictionary(
        root, ascendingKeyEvents, match->homeTeamCode(), match->homeTeam(), homePlayers, match->awayTeamCode(),
        match->awayTeam(), awayPlayers, found);
    // The missing result stands for cancellation; an answer without commentary still gives a list.
    if (isCancelled() || !keyEvents) return;

    match->setKeyEvents(std::move(*keyEvents));
    if (isCancelled()) return;

    // Up to here the commentary has reached the match only by way of its key events, so these must
    // be set before the match is asked to enumerate its commentary.
    appendRelevantCommentaryEventsUsingLiveMatch(*match);
    if (isCancelled()) return;

    // The results are stored together after the last check for cancellation, so a cancelled run
    // does not leave a match without its commentary list.
    success_ = true;
    liveMatch_ = std::move(match);
    foundAscendingCommentaryEvents_ = std::move(found);
}

bool LegacyLiveMatchUpdateOperation::fillLiveMatch(KPLLiveMatch& match, const ns::Value& root) {
    if (isCancelled()) return false;
    const ns::Value& liveObject = live(root);
    if (!liveObject.isDictionary()) return false;
    if (isCancelled()) return false;

    match.setLastCorrectionDate(dateFrom(liveObject["data_ultima_correzione"]));
    match.setLastCommentaryModificationDate(dateFrom(liveObject["data_ultima_modifica_cronaca"]));
    match.setLastLineupsModificationDate(dateFrom(liveObject["data_ultima_modifica_formazioni"]));
    match.setLastInfosModificationDate(dateFrom(liveObject["data_ultima_modifica_info"]));
    match.setCommentaryLive(flagOf(liveObject["diretta"]).value_or(false));
    if (isCancelled()) return false;

    // Without an "info" object the teams, scores, state and names are left as the match was
    // created, but the current time below is still read.
    const ns::Value& info = liveObject["info"];
    if (info.isDictionary()) {
        match.setRefereeName(stringOf(info["arbitro"]));
        match.setCommentaryAuthor(stringOf(info["autore"]));
        match.setDate(dateFrom(info["data_ora"]));

        for (const bool home : {true, false}) {
            const ns::Value& team = info[home ? "squadra1" : "squadra2"];
            if (team.isDictionary()) {
                auto teamObject = teamFrom(team);
                auto teamCode = stringOf(team["idsquadra"]);
                // A missing score becomes the undefined score, so it can be told from a real 0.
                // Empty text is read by integerOf as 0.
                const int score = integerOf(team["reti"]).value_or(KPLLiveMatchUndefinedScore);
                if (home) {
                    match.setHomeTeam(std::move(teamObject));
                    match.setHomeTeamCode(std::move(teamCode));
                    match.setHomeScore(score);
                } else {
                    match.setAwayTeam(std::move(teamObject));
                    match.setAwayTeamCode(std::move(teamCode));
                    match.setAwayScore(score);
                }
            }
            if (isCancelled()) return false;
        }

        match.setStadiumName(stringOf(info["stadio"]));
        match.setCaption(stringOf(info["titolo"]));
        match.setTournamentName(stringOf(info["torneo"]));
        match.setState(stateForJSONString(info["idstato"]));
    }

    // The playing time is optional too. When the object is there but lacks a minute, the undefined
    // time is set explicitly.
    const ns::Value& now = liveObject["tempo_attuale"];
    if (now.isDictionary()) {
        match.setStatusDescription(stringOf(now["descrizione"]));
        match.setCurrentTime(integerOf(now["minuto2"]).value_or(KPLLiveMatchUndefinedTime));
        match.setAdditionalTime(integerOf(now["recupero"]).value_or(KPLLiveMatchUndefinedTime));
    }
    return !isCancelled();
}

std::shared_ptr<KPLTeam> LegacyLiveMatchUpdateOperation::teamFrom(const ns::Value& teamObject) {
    auto name = teamObject["squadra"].string();
    if (!name) return nullptr;
    auto team = KPLTeam::teamNamed(*name);
    if (!team) return nullptr;
    // Besides looking up the team, this may start a download of its shirt icon, but only for an
    // address that begins with "http", which covers https, and only while no valid icon is cached.
    if (auto icon = teamObject["imgmaglia"].string();
        icon && ns::hasPrefix(*icon, "http") && !team->hasValidCachedIcon()) {
        team->downloadIconAtURL(ns::URL::withString(*icon));
    }
    return team;
}

std::shared_ptr<KPLLiveMatchLineup> LegacyLiveMatchUpdateOperation::lineupForHomeTeam(bool home, const ns::Value& root) {
    if (isCancelled()) return nullptr;
    const ns::Value& team = live(root)["info"][home ? "squadra1" : "squadra2"];
    auto entries = lineupPlayerDictionariesArrayFromJSONObject(live(root)[home ? "formazione1" : "formazione2"]);
    // Either source is enough for a line-up: a team object alone gives coach and formation without
    // players, and a list alone gives players without those two. Null is returned when both are
    // missing or the operation is cancelled.
    if (!entries && !team.isDictionary()) return nullptr;
    if (isCancelled()) return nullptr;

    auto lineup = std::make_shared<KPLLiveMatchLineup>();
    if (team.isDictionary()) {
        lineup->setCoachName(stringOf(team["allenatore"]));
        lineup->setFormDescription(stringOf(team["modulo"]));
    }
    if (isCancelled()) return nullptr;
    if (entries) {
        Players players;
        players.reserve(entries->size());
        for (const ns::Value* entry : *entries) {
            if (isCancelled()) return nullptr;
            const ns::Value& player = (*entry)["giocatore"];
            // Entries of another shape are skipped one by one, so a single odd entry does not cost
            // the whole line-up.
            if (!entry->isDictionary() || !player.isDictionary()) continue;
            if (auto one = playerForDictionary(player)) players.push_back(std::move(one));
        }
        lineup->setPlayers(std::move(players));
    }
    return lineup;
}

std::optional<std::vector<const ns::Value*>> LegacyLiveMatchUpdateOperation::lineupPlayerDictionariesArrayFromJSONObject(
    const ns::Value& object) {
    if (isCancelled()) return std::nullopt;
    // An array already has its order and is taken as it stands. An object has no order of its own
    // for the players, so its entries are sorted by position below. No result means neither form
    // was found, which differs from an empty list.
    if (object.isArray()) return entriesOfArray(object);
    auto dictionary = object.dictionary();
    if (!dictionary) return std::nullopt;
    std::vector<const ns::Value*> entries;
    for (const auto& [key, entry] : *dictionary) entries.push_back(&entry);
    // Positions are compared as integers, so "2" comes before "10", which a comparison of text
    // would reverse. Players without a position count as -1 and go first; the stable sort keeps
    // equal positions in the order of the dictionary.
    auto position = [](const ns::Value* entry) { return integerOf((*entry)["giocatore"]["posizione"]).value_or(-1); };
    std::stable_sort(entries.begin(), entries.end(),
                     [&](const ns::Value* a, const ns::Value* b) { return position(a) < position(b); });
    return entries;
}

std::shared_ptr<KPLLiveMatchPlayer> LegacyLiveMatchUpdateOperation::playerForDictionary(const ns::Value& dictionary) {
    if (isCancelled()) return nullptr;
    auto player = std::make_shared<KPLLiveMatchPlayer>();
    player->setCode(stringOf(dictionary["idgiocatore"]));
    player->setName(stringOf(dictionary["nome"]));
    player->setPositionIndex(integerOf(dictionary["posizione"]).value_or(KPLLiveMatchPlayerUndefinedPositionIndex));
    if (isCancelled()) return nullptr;
    const int number = integerOf(dictionary["numero"]).value_or(KPLLiveMatchPlayerUndefinedNumber);
    // Zero and negative numbers are treated as no shirt number. This also catches empty text,
    // which integerOf turns into 0.
    player->setNumber(number > 0 ? number : KPLLiveMatchPlayerUndefinedNumber);
    return player;
}

LegacyLiveMatchUpdateOperation::KeyEvents LegacyLiveMatchUpdateOperation::ascendingKeyEventsContainedIntoJSONDictionary(
    const ns::Value& root) {
    if (isCancelled()) return {};
    const ns::Value& events = live(root)["info"]["eventi"];
    if (isCancelled()) return {};
    KeyEvents keyEvents;
    // Key events are read from an object only; for any other kind of value the list stays empty,
    // which is not a failure.
    if (auto dictionary = events.dictionary()) {
        for (const auto& [key, value] : *dictionary) {
            const ns::Value& event = value["evento"];
            if (!event.isDictionary()) continue;
            if (auto keyEvent = keyEventForEventDictionary(event)) keyEvents.push_back(std::move(keyEvent));
        }
    }
    // The merge with the commentary takes this list as ascending, so the sort by date must come
    // before it. Events with equal dates keep their dictionary order.
    std::stable_sort(keyEvents.begin(), keyEvents.end(),
                     [](const auto& a, const auto& b) { return dateIsEarlier(a->date(), b->date()); });
    return keyEvents;
}

std::shared_ptr<KPLLiveMatchKeyEvent> LegacyLiveMatchUpdateOperation::keyEventForEventDictionary(
    const ns::Value& dictionary) {
    if (isCancelled()) return nullptr;
    auto code = stringOf(dictionary["chiave"]);
    // A key event without a code is dropped, unlike a commentary line, which gets a substitute
    // code.
    if (!code) return nullptr;
    auto keyEvent = KPLLiveMatchKeyEvent::initWithCode(std::move(code));
    keyEvent->setDate(dateFrom(dictionary["data"]));
    keyEvent->setText(stringOf(dictionary["descrizione"]));
    if (isCancelled()) return nullptr;
    return keyEvent;
}

std::optional<LegacyLiveMatchUpdateOperation::KeyEvents>
LegacyLiveMatchUpdateOperation::descendingFullKeyEventsFilledWithCommentaryEventsContainedIntoJSONDictionary(
    const ns::Value& root, const KeyEvents& existingAscendingKeyEvents, const std::optional<std::string>& homeTeamCode,
    const std::shared_ptr<KPLTeam>& homeTeam, const Players& homeTeamPlayers,
    const std::optional<std::string>& awayTeamCode, const std::shared_ptr<KPLTeam>& awayTeam,
    const Players& awayTeamPlayers, CommentaryEvents& foundAscendingCommentaryEvents) {
    if (isCancelled()) return std::nullopt;
    auto entries = commentaryDictionaryArrayFromJSONObject(live(root)["cronaca"]);
    if (isCancelled()) return std::nullopt;

    // The lines are collected in a local list and handed to the caller only after the last check,
    // so a cancelled run leaves the caller's list as it was.
    CommentaryEvents found;
    if (entries) {
        found.reserve(entries->size());
        for (const ns::Value* entry : *entries) {
            if (isCancelled()) return std::nullopt;
            const ns::Value& action = (*entry)["azione"];
            if (!entry->isDictionary() || !action.isDictionary()) continue;
            auto event = commentaryEventForDictionary(action, homeTeamCode, homeTeam, homeTeamPlayers, awayTeamCode,
                                                      awayTeam, awayTeamPlayers);
            if (event) found.push_back(std::move(event));
        }
    }
    if (isCancelled()) return std::nullopt;
    // An answer without commentary still carries its key events: an incremental answer may bring a
    // key event before its line is written, and dropping it would lose it for good once the
    // information date has moved past it.
    auto keyEvents = KPLLiveMatchKeyEvent::descendingFullKeyEventsFilledWithAscendingCommentaryEvents(
        found, existingAscendingKeyEvents);
    if (isCancelled()) return std::nullopt;
    // The move has to follow the merge above, which still reads the list.
    foundAscendingCommentaryEvents = std::move(found);
    return keyEvents;
}

std::optional<std::vector<const ns::Value*>> LegacyLiveMatchUpdateOperation::commentaryDictionaryArrayFromJSONObject(
    const ns::Value& object) {
    if (isCancelled()) return std::nullopt;
    if (object.isArray()) return entriesOfArray(object);
    auto dictionary = object.dictionary();
    if (!dictionary) return std::nullopt;
    // Each date is read once and kept beside its entry, so the sort does not parse the same text
    // again for every comparison. Entries that are not objects are left out here.
    std::vector<std::pair<std::optional<ns::Date>, const ns::Value*>> dated;
    for (const auto& [key, entry] : *dictionary) {
        if (entry.isDictionary()) dated.emplace_back(dateFrom(entry["azione"]["data"]), &entry);
    }
    // Lines without a readable date go first, in key order.
    std::stable_sort(dated.begin(), dated.end(),
                     [](const auto& a, const auto& b) { return dateIsEarlier(a.first, b.first); });
    std::vector<const ns::Value*> entries;
    for (const auto& [date, entry] : dated) entries.push_back(entry);
    return entries;
}

std::shared_ptr<KPLLiveMatchCommentaryEvent> LegacyLiveMatchUpdateOperation::commentaryEventForDictionary(
    const ns::Value& dictionary, const std::optional<std::string>& homeTeamCode,
    const std::shared_ptr<KPLTeam>& homeTeam, const Players& homeTeamPlayers,
    const std::optional<std::string>& awayTeamCode, const std::shared_ptr<KPLTeam>& awayTeam,
    const Players& awayTeamPlayers) {
    if (isCancelled()) return nullptr;
    auto code = stringOf(dictionary["idazione"]);
    // A line without an identifier is kept under the shared null code, so such lines cannot be
    // told apart by their code.
    auto event =
        KPLLiveMatchCommentaryEvent::initWithCode(code ? std::move(code) : std::string(KPLLiveMatchEventNullCode));
    event->setDate(dateFrom(dictionary["data"]));
    if (auto text = stringOf(dictionary["testo"])) {
        // Trimming comes first, because with a leading blank the first character would not be the
        // letter to capitalize.
        event->setText(JXK::string(ns::trimmingWhitespaceAndNewlines(*text), JXKStringTransformCapitalizeFirstLetter));
    } else {
        event->setText(std::nullopt);
    }
    event->setModificationDate(dateFrom(dictionary["data_modifica"]));
    if (isCancelled()) return nullptr;
    // Empty text has to mean an undefined minute here and not minute 0, which is why
    // numberOrTextOf is used. The same holds for the additional time.
    event->setTime(numberOrTextOf(dictionary["minuto2"]).value_or(KPLLiveMatchCommentaryEventUndefinedTime));
    event->setAdditionalTime(numberOrTextOf(dictionary["recupero"]).value_or(KPLLiveMatchCommentaryEventUndefinedTime));
    if (isCancelled()) return nullptr;
    // A missing type is read as 0, which maps to None. The type must be set before the players are
    // looked up, because the own goal test below depends on it.
    event->setType(commentaryTypeFromFeed(numberOrTextOf(dictionary["type"]).value_or(0)));
    if (isCancelled()) return nullptr;

    auto teamCode = dictionary["idsquadra"].string();
    // A line without a team code, or with a code of neither team, is returned without team and
    // players. It stays in the list of found lines.
    if (!teamCode) return event;
    bool home = false;
    if (homeTeamCode && *teamCode == *homeTeamCode) {
        event->setTeam(homeTeam);
        home = true;
    } else if (awayTeamCode && *teamCode == *awayTeamCode) {
        event->setTeam(awayTeam);
    } else {
        return event;
    }
    if (isCancelled()) return nullptr;

    auto playerCodes = dictionary["idgiocatore"].string();
    if (playerCodes && !playerCodes->empty()) {
        // An own goal names a player of the other team.
        const bool ownGoal = event->type() == KPLLiveMatchCommentaryEventTypeOwnGoal;
        // The comparison swaps the sides for own goals. A home goal gives true != false, so the
        // home players are searched; a home own goal gives true != true, so the away players are;
        // an away own goal gives false != true, so the home players are.
        const Players& candidates = (home != ownGoal) ? homeTeamPlayers : awayTeamPlayers;
        if (auto players = playersWithCodes(ns::split(*playerCodes, ","), candidates)) {
            event->setPlayers(std::move(*players));
        }
    }
    return event;
}

// The result follows the order of the codes, and unknown codes are left out: for "12,99,7" with no
// player 99 it holds players 12 and 7. Without codes or candidates there is no result at all, so
// the caller leaves the event's players untouched.
std::optional<Players> LegacyLiveMatchUpdateOperation::playersWithCodes(const std::vector<std::string>& codes,
                                                                     const Players& inArray) {
    if (codes.empty() || inArray.empty()) return std::nullopt;
    Players players;
    for (const auto& code : codes) {
        if (auto player = playerWithCode(code, inArray)) players.push_back(std::move(player));
    }
    return players;
}

std::shared_ptr<KPLLiveMatchPlayer> LegacyLiveMatchUpdateOperation::playerWithCode(const std::string& code,
                                                                                const Players& inArray) {
    // An empty code, such as the gap in "12,,7", must not match a player whose own code is empty.
    if (code.empty()) return nullptr;
    for (const auto& player : inArray) {
        if (player && player->code() && *player->code() == code) return player;
    }
    return nullptr;
}

// Only the exact texts "0", "1" and "2" are known. A JSON number, even 1, gives the unknown state,
// as does a missing value. Both operations use this mapping.
KPLLiveMatchState LegacyLiveMatchUpdateOperation::stateForJSONString(const ns::Value& value) {
    auto text = value.string();
    if (!text) return KPLLiveMatchStateUnknown;
    if (*text == "0") return KPLLiveMatchStateFeedZero;
    if (*text == "1") return KPLLiveMatchStateFeedOne;
    if (*text == "2") return KPLLiveMatchStateFeedTwo;
    return KPLLiveMatchStateUnknown;
}

void LegacyLiveMatchUpdateOperation::appendRelevantCommentaryEventsUsingLiveMatch(KPLLiveMatch& match) {
    if (isCancelled()) return;
    // The flag ends the walk early on cancellation. The match may then hold only some of the
    // events, but main checks again right after this call and drops it.
    match.enumerateAscendingCommentaryEventsUsingBlock([&](const auto& event, bool& stop) {
        if (isCancelled()) {
            stop = true;
            return;
        }
        // A line counts as relevant when it has a team and a type other than None, so plain text
        // lines are not appended.
        if (event && event->team() && event->type() != KPLLiveMatchCommentaryEventTypeNone) {
            match.appendCommentaryEvent(event, false, false);
        }
    });
}

using LegacyFeedValueReader::flagOf;
using LegacyFeedValueReader::integerOf;
using LegacyFeedValueReader::numberOrTextOf;
using LegacyFeedValueReader::stringOf;

LegacyLiveMatchesOperation::LegacyLiveMatchesOperation() = default;
LegacyLiveMatchesOperation::~LegacyLiveMatchesOperation() = default;

void LegacyLiveMatchesOperation::main() {
    if (isCancelled()) return;
    auto json = ns::JSONSerialization::JSONObjectWithData(data_);
    if (isCancelled()) return;
    // As in the other operation, an error is stored only when the text is not JSON; a root that is
    // not an object ends the run without one.
    if (!json.ok() || !json->isDictionary()) {
        if (!json.ok()) error_ = json.error();
        return;
    }
    auto matches = liveMatchesFromJSONDictionary(*json);
    if (isCancelled()) return;
    // Success depends on the list being there, not on its length: an empty "multilive" array
    // succeeds with no matches, while a missing one fails without an error.
    success_ = matches.has_value();
    error_.reset();
    if (matches) liveMatches_ = std::move(*matches);
}

std::optional<LegacyLiveMatchesOperation::LiveMatches> LegacyLiveMatchesOperation::liveMatchesFromJSONDictionary(
    const ns::Value& root) {
    const ns::Value& entries = root["vqs"]["multilive"];
    if (isCancelled() || !entries.isArray()) return std::nullopt;
    LiveMatches matches;
    for (const auto& entry : *entries.array()) {
        // Cancellation gives no list at all instead of the matches read so far, while entries that
        // cannot be used are merely skipped.
        if (isCancelled()) return std::nullopt;
        if (!entry.isDictionary()) continue;
        if (auto match = liveMatchFromJSONDictionary(entry)) matches.push_back(std::move(match));
        if (isCancelled()) return std::nullopt;
    }
    return matches;
}

std::shared_ptr<KPLLiveMatch> LegacyLiveMatchesOperation::liveMatchFromJSONDictionary(const ns::Value& entry) {
    const ns::Value& live = entry["live"];
    // An entry without a "live" object has nothing to show.
    if (isCancelled() || !live.isDictionary()) return nullptr;
    // In this feed the identifier and the other fields sit directly in "live", without the "info"
    // object that the single match has.
    auto code = stringOf(live["id"]);
    auto match = code ? KPLLiveMatch::initWithCode(std::move(code)) : std::make_shared<KPLLiveMatch>();
    match->setRefereeName(stringOf(live["arbitro"]));
    match->setStadiumName(stringOf(live["stadio"]));
    match->setTournamentName(stringOf(live["torneo"]));
    match->setCaption(stringOf(live["titolo"]));
    if (isCancelled()) return nullptr;

    const ns::Value& now = live["tempo_attuale"];
    if (now.isDictionary()) match->setStatusDescription(stringOf(now["tempo"]));
    match->setDate(dateFromJSONString(live["data_partita"]));
    match->setModificationDate(dateFromJSONString(live["data_ultima_modifica"]));
    if (isCancelled()) return nullptr;

    for (const bool home : {true, false}) {
        const ns::Value& side = live[home ? "squadra1" : "squadra2"];
        if (side.isDictionary()) {
            // A side without a name gets a null team, but its score is still read and set.
            std::shared_ptr<KPLTeam> team;
            if (auto name = side["squadra"].string()) {
                team = KPLTeam::teamNamed(*name);
                if (auto icon = side["maglia"].string(); icon && team && !team->hasValidCachedIcon()) {
                    team->downloadIconAtURL(ns::URL::withString(*icon));
                }
            }
            const int score = integerOf(side["reti"]).value_or(KPLLiveMatchUndefinedScore);
            if (home) {
                match->setHomeTeam(std::move(team));
                match->setHomeScore(score);
            } else {
                match->setAwayTeam(std::move(team));
                match->setAwayScore(score);
            }
        }
        if (isCancelled()) return nullptr;
    }

    if (now.isDictionary()) {
        // Empty text gives the undefined time here, while the single match operation reads it as 0
        // through integerOf.
        match->setCurrentTime(numberOrTextOf(now["minuto2"]).value_or(KPLLiveMatchUndefinedTime));
        match->setAdditionalTime(numberOrTextOf(now["recupero"]).value_or(KPLLiveMatchUndefinedTime));
    }
    match->setCommentaryLive(flagOf(live["diretta"]).value_or(false));
    match->setState(LegacyLiveMatchUpdateOperation::stateForJSONString(live["idstato"]));
    if (isCancelled()) return nullptr;
    return match;
}

std::optional<ns::Date> LegacyLiveMatchesOperation::dateFromJSONString(const ns::Value& value) {
    auto text = value.string();
    if (!text) return std::nullopt;
    std::string withoutColons;
    withoutColons.reserve(text->size());
    // All colons are removed, from the time as well as from the offset:
    // "2013-05-13T18:30:00+02:00" becomes "2013-05-13T183000+0200". Offsets written with and
    // without a colon thus end up in the same form.
    for (const char c : *text) {
        if (c != ':') withoutColons.push_back(c);
    }
    // The direct reader is tried first, and the formatter is built only when some text does not
    // suit it.
    if (auto date = KPLFeedDateReader::dateWithOffset(withoutColons)) return date;
    if (!dateFormatter_) {
        dateFormatter_ = std::make_shared<ns::DateFormatter>();
        // The pattern must match the text without colons, so it has none between hours, minutes
        // and seconds. No zone is set, because the offset in the text fixes the moment.
        dateFormatter_->setDateFormat("yyyy-MM-dd'T'HHmmssZZ");
        dateFormatter_->setLocale(ns::Locale("en_US_POSIX"));
    }
    return dateFormatter_->dateFromString(withoutColons);
}
