/*
 * Decodes one JSON answer about a live match into a match object with its teams, lineups, key
 * events and commentary. `main` runs the stages in a fixed order, because the commentary is
 * matched against the team codes and players read before it, and hands over the match only after
 * the last stage. The stages share the parsed sections and the thread's date reader, which `main`
 * sets for the length of its call; a stage called on its own works them out for itself.
 * Cancellation is tested between steps, and a cancelled stage gives up at once.
 */
#include "Classes/operations/KPLLiveMatchUpdateOperation.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Classes/operations/KPLFeedDateReader.h"
#include "Classes/operations/KPLFeedValueReader.h"
#include "Classes/services/KPLTeam.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/StringUtilities.h"
#include "platform/foundation/URL.h"
#include "toolkit/utilities/JXK.h"

namespace {

using KPLFeedValueReader::flagOf;
using KPLFeedValueReader::integerOf;
using KPLFeedValueReader::numberOrTextOf;
using KPLFeedValueReader::stringOf;
using Players = KPLLiveMatchUpdateOperation::Players;

// Nothing is checked here; `fillLiveMatch` tests that the result is a dictionary before it reads
// from it.
ns::JSONElement live(const ns::JSONElement& root) { return root["vqs"]["live"]; }

// The whole number is compared, not its bits, so 3 is neither 1 nor 2 and gives None. None also
// keeps a line out of `appendRelevantCommentaryEventsUsingLiveMatch`.
int commentaryTypeFromFeed(int feedType) {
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

// A commentary line's text trimmed, its first letter capitalised. Lines start with ASCII, which is
// capitalised in place rather than through a second string.
std::optional<std::string> lineText(std::string_view text) {
    std::string trimmed = ns::trimmingWhitespaceAndNewlines(text);
    // The cast matters where char is signed: a UTF-8 lead byte would otherwise be negative and
    // pass for ASCII. An empty text takes this path too, so `trimmed[0]` below always has a
    // character to read.
    if (trimmed.empty() || static_cast<unsigned char>(trimmed[0]) >= 0x80) {
        return JXK::string(trimmed, JXKStringTransformCapitalizeFirstLetter);
    }
    if (trimmed[0] >= 'a' && trimmed[0] <= 'z') trimmed[0] = static_cast<char>(trimmed[0] - 'a' + 'A');
    return trimmed;
}

// Both date sorts go through this one ordering, so key events and commentary lines agree on where
// an event without a date belongs.
bool dateIsEarlier(const std::optional<ns::Date>& a, const std::optional<ns::Date>& b) {
    return KPLLiveMatchEventDateIsEarlier(a, b);
}

// The values of a JSON object in key order; the feed sends lists either as arrays or as objects.
std::vector<ns::JSONElement> valuesOf(const ns::JSONElement& object) {
    // The keys are dropped and only their order survives; the callers' stable sorts then use that
    // order to settle ties.
    const std::vector<ns::JSONElement::Member> members = object.members();
    std::vector<ns::JSONElement> values;
    values.reserve(members.size());
    for (const auto& member : members) values.push_back(member.value);
    return values;
}

}  // namespace

KPLLiveMatchUpdateOperation::KPLLiveMatchUpdateOperation() = default;
KPLLiveMatchUpdateOperation::~KPLLiveMatchUpdateOperation() = default;

// Built on the first call and kept for the operation's later dates. `secondsFrom` comes here only
// for a text the quick reader refuses, so an answer with ordinary dates never pays for a
// formatter.
ns::DateFormatter& KPLLiveMatchUpdateOperation::dateFormatter() {
    if (!dateFormatter_) {
        dateFormatter_ = std::make_shared<ns::DateFormatter>();
        dateFormatter_->setDateFormat("yyyy-MM-dd HH:mm:ss");
        // The feed's times carry no offset, so the zone has to be given. If the zone cannot be
        // found, the formatter keeps its default one.
        if (auto rome = ns::TimeZone::withName("Europe/Rome")) dateFormatter_->setTimeZone(*rome);
        // The POSIX locale keeps a fixed format independent of the device's language and of its 12
        // or 24 hour setting.
        dateFormatter_->setLocale(ns::Locale("en_US_POSIX"));
    }
    return *dateFormatter_;
}

namespace {

// The feed's zone and its offsets are the same for every answer, so each decoding thread keeps one
// quick reader rather than each operation looking the zone up again.
KPLFeedDateReader::LocalDates* romeDates() {
    // The reader remembers the last day it read and may serve one thread at a time, hence one per
    // thread. The initialiser runs once in each thread, so a failed zone lookup is remembered as
    // well and answers nullptr from then on. The pointer must not be handed to another thread.
    thread_local std::optional<KPLFeedDateReader::LocalDates> dates =
        []() -> std::optional<KPLFeedDateReader::LocalDates> {
        if (auto rome = ns::TimeZone::withName("Europe/Rome")) return KPLFeedDateReader::LocalDates(*rome);
        return std::nullopt;
    }();
    return dates ? &*dates : nullptr;
}

}  // namespace

// Seconds from the reference date, or NaN for no date; NaN equals nothing, itself included, so
// test the result with isnan. In May Rome is two hours ahead of GMT: "2013-05-12 15:22:15" is
// 390064935 as wall-clock seconds, less 7200 gives 390057735.
double KPLLiveMatchUpdateOperation::secondsFrom(const ns::JSONElement& value) {
    constexpr double kNone = std::numeric_limits<double>::quiet_NaN();
    const auto text = value.string();
    if (!text) return kNone;
    // Outside `main` (a stage called on its own) the thread's reader is looked up for this date.
    KPLFeedDateReader::LocalDates* dates = dates_ ? dates_ : romeDates();
    double seconds;
    // `seconds` is not initialised and holds a value only after `read` has answered true.
    if (dates && dates->read(*text, seconds)) return seconds;
    // The formatter takes what the quick reader leaves: other spellings, and times near a change
    // of the zone's offset, where an hour is skipped or repeated.
    const auto date = formattedDateFrom(*text);
    return date ? date->timeIntervalSinceReferenceDate() : kNone;
}

std::optional<ns::Date> KPLLiveMatchUpdateOperation::formattedDateFrom(std::string_view text) {
    return dateFormatter().dateFromString(text);
}

KPLLiveMatchUpdateOperation::Sections KPLLiveMatchUpdateOperation::sectionsOf(const ns::JSONElement& root) const {
    // The kept sections serve only the root they were taken from; a stage called with another root
    // has its own looked up instead of reading the wrong document.
    if (sections_ && sections_->root.isSameElement(root)) return *sections_;
    const ns::JSONElement liveObject = live(root);
    return {root, liveObject, liveObject["info"]};
}

// Each early return leaves `success_`, `liveMatch_` and `foundAscendingCommentaryEvents_` as they
// were; only `error_` may be set before the end, when the data is not JSON.
void KPLLiveMatchUpdateOperation::main() {
    if (isCancelled()) return;
    auto json = ns::JSONDocument::read(data_);
    if (isCancelled()) return;
    if (!KPLFeedValueReader::hasDictionaryRoot(json, error_)) return;
    const ns::JSONElement root = json->root();
    // The sections are views into the document, which goes at the end of this call.
    sections_ = sectionsOf(root);
    // Reset by a destructor so that every return below is covered. It is declared after `json` and
    // so is destroyed before it: the views are gone before the document they point into.
    struct ForgetSections {
        std::optional<Sections>& sections;
        ~ForgetSections() { sections.reset(); }
    } forgetSections{sections_};
    // The date reader is this thread's: found now, forgotten with the sections.
    dates_ = romeDates();
    struct ForgetDates {
        KPLFeedDateReader::LocalDates*& dates;
        ~ForgetDates() { dates = nullptr; }
    } forgetDates{dates_};

    // A feed without a text id still gives a match, only one made without a code.
    auto idlive = stringOf(sections_->info["idlive"]);
    auto match = idlive ? KPLLiveMatch::initWithCode(idlive) : std::make_shared<KPLLiveMatch>();
    if (isCancelled()) return;

    // Must come before the commentary stage, which takes the teams and their codes from the match.
    if (!fillLiveMatch(*match, root)) return;
    if (isCancelled()) return;

    auto homeLineup = lineupForHomeTeam(true, root);
    if (isCancelled()) return;
    auto awayLineup = lineupForHomeTeam(false, root);
    if (isCancelled()) return;
    // Set only once both sides have been read; either may be nil when the answer says nothing of
    // that side.
    match->setHomeLineup(homeLineup);
    match->setAwayLineup(awayLineup);
    if (isCancelled()) return;

    // An answer may bring commentary without a lineup. The players the operation already holds
    // then stand in, so that the player codes in the lines can still be resolved.
    const Players& homePlayers =
        homeLineup && !homeLineup->players().empty() ? homeLineup->players() : currentHomePlayers_;
    const Players& awayPlayers =
        awayLineup && !awayLineup->players().empty() ? awayLineup->players() : currentAwayPlayers_;
    if (isCancelled()) return;

    auto ascendingKeyEvents = ascendingKeyEventsContainedIntoJSONDictionary(root);
    if (isCancelled()) return;

    // Collected in a local and moved to the member at the very end, so a cancelled run leaves no
    // half-filled list behind.
    CommentaryEvents found;
    auto keyEvents = descendingFullKeyEventsFilledWithCommentaryEventsContainedIntoJSONDictionary(
        root, ascendingKeyEvents, match->homeTeamCode(), match->homeTeam(), homePlayers, match->awayTeamCode(),
        match->awayTeam(), awayPlayers, found);
    // Nil here means cancelled; an answer with no events gives an empty list and carries on.
    if (isCancelled() || !keyEvents) return;

    match->setKeyEvents(std::move(*keyEvents));
    if (isCancelled()) return;

    // Goes over the events the match holds by now, so it has to follow `setKeyEvents`.
    appendRelevantCommentaryEventsUsingLiveMatch(*match);
    if (isCancelled()) return;

    // Reached only when no stage gave up, so the three results always belong to the same answer.
    success_ = true;
    liveMatch_ = std::move(match);
    foundAscendingCommentaryEvents_ = std::move(found);
}

// False means cancelled or no `live` dictionary, and `main` then drops the match. Missing `info`
// or `tempo_attuale` is no failure: their fields are simply not set.
bool KPLLiveMatchUpdateOperation::fillLiveMatch(KPLLiveMatch& match, const ns::JSONElement& root) {
    if (isCancelled()) return false;
    const ns::JSONElement liveObject = sectionsOf(root).live;
    if (!liveObject.isDictionary()) return false;
    if (isCancelled()) return false;

    // The names are bound to the keys by position alone. A key added, removed or moved needs the
    // same change in the names and in the count, or values of the same type change places without
    // a compile error.
    const auto [info, correction, commentaryChange, lineupsChange, infosChange, commentaryLive, now] =
        liveObject.valuesForKeys<7>({"info", "data_ultima_correzione", "data_ultima_modifica_cronaca",
                                     "data_ultima_modifica_formazioni", "data_ultima_modifica_info", "diretta",
                                     "tempo_attuale"});
    match.setLastCorrectionDate(dateFrom(correction));
    match.setLastCommentaryModificationDate(dateFrom(commentaryChange));
    match.setLastLineupsModificationDate(dateFrom(lineupsChange));
    match.setLastInfosModificationDate(dateFrom(infosChange));
    // A flag that is missing or of another kind counts as not live.
    match.setCommentaryLive(flagOf(commentaryLive).value_or(false));
    if (isCancelled()) return false;

    if (info.isDictionary()) {
        const auto [referee, author, date, homeTeam, awayTeam, stadium, caption, tournament, state] =
            info.valuesForKeys<9>({"arbitro", "autore", "data_ora", "squadra1", "squadra2", "stadio", "titolo",
                                   "torneo", "idstato"});
        match.setRefereeName(stringOf(referee));
        match.setCommentaryAuthor(stringOf(author));
        match.setDate(dateFrom(date));

        for (const bool home : {true, false}) {
            const ns::JSONElement& team = home ? homeTeam : awayTeam;
            if (team.isDictionary()) {
                auto teamObject = teamFrom(team);
                const auto [code, goals] = team.valuesForKeys<2>({"idsquadra", "reti"});
                auto teamCode = stringOf(code);
                // A missing score becomes undefined, while a text that is no number reads as 0, so
                // 0 does not prove that the feed sent one.
                const int score = integerOf(goals).value_or(KPLLiveMatchUndefinedScore);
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

        match.setStadiumName(stringOf(stadium));
        match.setCaption(stringOf(caption));
        match.setTournamentName(stringOf(tournament));
        match.setState(stateForJSONString(state));
    }

    if (now.isDictionary()) {
        const auto [description, minute, added] = now.valuesForKeys<3>({"descrizione", "minuto2", "recupero"});
        match.setStatusDescription(stringOf(description));
        // A text such as "45+" gives 45; the added minutes come from their own key on the next
        // line.
        match.setCurrentTime(integerOf(minute).value_or(KPLLiveMatchUndefinedTime));
        match.setAdditionalTime(integerOf(added).value_or(KPLLiveMatchUndefinedTime));
    }
    return !isCancelled();
}

// Nil when the name is no text or gives no team. Besides finding the team, this may start the
// download of its icon.
std::shared_ptr<KPLTeam> KPLLiveMatchUpdateOperation::teamFrom(const ns::JSONElement& teamObject) {
    auto name = teamObject["squadra"].string();
    if (!name) return nullptr;
    auto team = KPLTeam::teamNamed(*name);
    if (!team) return nullptr;
    // Only a text starting with "http", which covers https too, is taken as an address. The cache
    // is asked last and spares a new download for each answer about the same team.
    if (auto icon = teamObject["imgmaglia"].string();
        icon && ns::hasPrefix(*icon, "http") && !team->hasValidCachedIcon()) {
        team->downloadIconAtURL(ns::URL::withString(*icon));
    }
    return team;
}

// Team details and players come from different places in the feed, `info` and `live`, and either
// is enough for a lineup. Nil means that both are missing or that the operation was cancelled.
std::shared_ptr<KPLLiveMatchLineup> KPLLiveMatchUpdateOperation::lineupForHomeTeam(bool home, const ns::JSONElement& root) {
    if (isCancelled()) return nullptr;
    const Sections sections = sectionsOf(root);
    const ns::JSONElement team = sections.info[home ? "squadra1" : "squadra2"];
    auto entries = lineupPlayerDictionariesArrayFromJSONObject(sections.live[home ? "formazione1" : "formazione2"]);
    if (!entries && !team.isDictionary()) return nullptr;
    if (isCancelled()) return nullptr;

    auto lineup = std::make_shared<KPLLiveMatchLineup>();
    if (team.isDictionary()) {
        const auto [coach, form] = team.valuesForKeys<2>({"allenatore", "modulo"});
        lineup->setCoachName(stringOf(coach));
        lineup->setFormDescription(stringOf(form));
    }
    if (isCancelled()) return nullptr;
    // Without a player list the lineup keeps its coach and form but has no players, and `main`
    // falls back to the current ones.
    if (entries) {
        Players players;
        players.reserve(entries->size());
        for (const ns::JSONElement& entry : *entries) {
            if (isCancelled()) return nullptr;
            const ns::JSONElement player = entry["giocatore"];
            // Entries of the wrong shape are skipped one by one, so a bad entry does not cost the
            // whole lineup.
            if (!entry.isDictionary() || !player.isDictionary()) continue;
            if (auto one = playerForDictionary(player)) players.push_back(std::move(one));
        }
        lineup->setPlayers(std::move(players));
    }
    return lineup;
}

// An array is taken in the order sent. An object has only its key order, so its entries are sorted
// by position first. Nil means neither kind, or cancelled, and differs from an empty list.
std::optional<std::vector<ns::JSONElement>> KPLLiveMatchUpdateOperation::lineupPlayerDictionariesArrayFromJSONObject(
    const ns::JSONElement& object) {
    if (isCancelled()) return std::nullopt;
    if (object.isArray()) return object.elements();
    if (!object.isDictionary()) return std::nullopt;
    std::vector<std::pair<int, ns::JSONElement>> positioned;
    for (const ns::JSONElement& entry : valuesOf(object)) {
        // Positions are compared as integers, so "2" comes before "10", which a text order would
        // reverse. An entry without a position gets -1 and goes ahead of those numbered from 0 up.
        positioned.emplace_back(integerOf(entry["giocatore"]["posizione"]).value_or(-1), entry);
    }
    // Stable, so entries with the same position stay in key order and the result is the same on
    // every run.
    std::stable_sort(positioned.begin(), positioned.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<ns::JSONElement> entries;
    entries.reserve(positioned.size());
    for (const auto& [position, entry] : positioned) entries.push_back(entry);
    return entries;
}

std::shared_ptr<KPLLiveMatchPlayer> KPLLiveMatchUpdateOperation::playerForDictionary(const ns::JSONElement& dictionary) {
    if (isCancelled()) return nullptr;
    const auto [code, name, position, shirt] =
        dictionary.valuesForKeys<4>({"idgiocatore", "nome", "posizione", "numero"});
    auto player = std::make_shared<KPLLiveMatchPlayer>();
    player->setCode(stringOf(code));
    player->setName(stringOf(name));
    player->setPositionIndex(integerOf(position).value_or(KPLLiveMatchPlayerUndefinedPositionIndex));
    if (isCancelled()) return nullptr;
    const int number = integerOf(shirt).value_or(KPLLiveMatchPlayerUndefinedNumber);
    // Zero and negative numbers count as no number; so does a text that is no number, which reads
    // as 0.
    player->setNumber(number > 0 ? number : KPLLiveMatchPlayerUndefinedNumber);
    return player;
}

// Only events with a code get in, sorted oldest first as the commentary stage expects them.
// Without an object under `eventi` the list is empty.
KPLLiveMatchUpdateOperation::KeyEvents KPLLiveMatchUpdateOperation::ascendingKeyEventsContainedIntoJSONDictionary(
    const ns::JSONElement& root) {
    if (isCancelled()) return {};
    const ns::JSONElement events = sectionsOf(root).info["eventi"];
    if (isCancelled()) return {};
    KeyEvents keyEvents;
    if (events.isDictionary()) {
        const std::vector<ns::JSONElement> values = valuesOf(events);
        keyEvents.reserve(values.size());
        for (const ns::JSONElement& value : values) {
            const ns::JSONElement event = value["evento"];
            if (!event.isDictionary()) continue;
            // Nil events are left out here because the sort below dereferences every element.
            if (auto keyEvent = keyEventForEventDictionary(event)) keyEvents.push_back(std::move(keyEvent));
        }
    }
    std::stable_sort(keyEvents.begin(), keyEvents.end(),
                     [](const auto& a, const auto& b) { return dateIsEarlier(a->date(), b->date()); });
    return keyEvents;
}

std::shared_ptr<KPLLiveMatchKeyEvent> KPLLiveMatchUpdateOperation::keyEventForEventDictionary(
    const ns::JSONElement& dictionary) {
    if (isCancelled()) return nullptr;
    const auto [codeValue, date, text] = dictionary.valuesForKeys<3>({"chiave", "data", "descrizione"});
    auto code = stringOf(codeValue);
    // A key event without a code is dropped, unlike a commentary line, which is kept under a null
    // code. A missing date or text is accepted.
    if (!code) return nullptr;
    auto keyEvent = KPLLiveMatchKeyEvent::initWithCode(std::move(code));
    keyEvent->setDate(dateFrom(date));
    keyEvent->setText(stringOf(text));
    if (isCancelled()) return nullptr;
    return keyEvent;
}

// Nil only when cancelled. The commentary is decoded first, then joined with the key events given,
// and the lines found go to the caller through the last parameter, which is written only on
// success.
std::optional<KPLLiveMatchUpdateOperation::KeyEvents>
KPLLiveMatchUpdateOperation::descendingFullKeyEventsFilledWithCommentaryEventsContainedIntoJSONDictionary(
    const ns::JSONElement& root, const KeyEvents& existingAscendingKeyEvents, const std::optional<std::string>& homeTeamCode,
    const std::shared_ptr<KPLTeam>& homeTeam, const Players& homeTeamPlayers,
    const std::optional<std::string>& awayTeamCode, const std::shared_ptr<KPLTeam>& awayTeam,
    const Players& awayTeamPlayers, CommentaryEvents& foundAscendingCommentaryEvents) {
    if (isCancelled()) return std::nullopt;
    auto entries = commentaryDictionaryArrayFromJSONObject(sectionsOf(root).live["cronaca"]);
    if (isCancelled()) return std::nullopt;

    CommentaryEvents found;
    // With neither an array nor an object under `cronaca`, `found` stays empty and the key events
    // are still worked out below.
    if (entries) {
        found.reserve(entries->size());
        for (const ns::JSONElement& entry : *entries) {
            if (isCancelled()) return std::nullopt;
            const ns::JSONElement action = entry["azione"];
            // An array is passed on unfiltered, so entries that are no dictionary have to be
            // skipped here.
            if (!entry.isDictionary() || !action.isDictionary()) continue;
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
    // Moved only now, since the call above still reads `found`.
    foundAscendingCommentaryEvents = std::move(found);
    return keyEvents;
}

// An array keeps the order sent and is not sorted here; an object is put in date order.
std::optional<std::vector<ns::JSONElement>> KPLLiveMatchUpdateOperation::commentaryDictionaryArrayFromJSONObject(
    const ns::JSONElement& object) {
    if (isCancelled()) return std::nullopt;
    if (object.isArray()) return object.elements();
    if (!object.isDictionary()) return std::nullopt;
    // Each date is read once and kept beside its entry, rather than read again at every comparison
    // of the sort.
    std::vector<std::pair<std::optional<ns::Date>, ns::JSONElement>> dated;
    for (const ns::JSONElement& entry : valuesOf(object)) {
        if (entry.isDictionary()) dated.emplace_back(dateFrom(entry["azione"]["data"]), entry);
    }
    // Lines without a readable date go first, in key order.
    std::stable_sort(dated.begin(), dated.end(),
                     [](const auto& a, const auto& b) { return dateIsEarlier(a.first, b.first); });
    std::vector<ns::JSONElement> entries;
    entries.reserve(dated.size());
    for (const auto& [date, entry] : dated) entries.push_back(entry);
    return entries;
}

// A line with no known team is still an event, returned without team or players; nil means
// cancelled. The type has to be set before the players are looked for, because an own goal changes
// the side searched.
std::shared_ptr<KPLLiveMatchCommentaryEvent> KPLLiveMatchUpdateOperation::commentaryEventForDictionary(
    const ns::JSONElement& dictionary, const std::optional<std::string>& homeTeamCode,
    const std::shared_ptr<KPLTeam>& homeTeam, const Players& homeTeamPlayers,
    const std::optional<std::string>& awayTeamCode, const std::shared_ptr<KPLTeam>& awayTeam,
    const Players& awayTeamPlayers) {
    if (isCancelled()) return nullptr;
    const auto [codeValue, date, textValue, modificationDate, time, additionalTime, type, teamValue, playersValue] =
        dictionary.valuesForKeys<9>({"idazione", "data", "testo", "data_modifica", "minuto2", "recupero", "type",
                                     "idsquadra", "idgiocatore"});
    auto code = stringOf(codeValue);
    // Lines without an id all share the null code, so that code does not tell one line from
    // another.
    auto event =
        KPLLiveMatchCommentaryEvent::initWithCode(code ? std::move(code) : std::string(KPLLiveMatchEventNullCode));
    event->setDate(dateFrom(date));
    if (auto text = textValue.string()) {
        event->setText(lineText(*text));
    } else {
        event->setText(std::nullopt);
    }
    event->setModificationDate(dateFrom(modificationDate));
    if (isCancelled()) return nullptr;
    // Read with `numberOrTextOf` because an empty text must mean undefined, not minute 0: "45"
    // with an empty added time gives 45 and undefined.
    event->setTime(numberOrTextOf(time).value_or(KPLLiveMatchCommentaryEventUndefinedTime),
                   numberOrTextOf(additionalTime).value_or(KPLLiveMatchCommentaryEventUndefinedTime));
    if (isCancelled()) return nullptr;
    // A missing type reads as 0, which maps to None.
    event->setType(commentaryTypeFromFeed(numberOrTextOf(type).value_or(0)));
    if (isCancelled()) return nullptr;

    auto teamCode = teamValue.string();
    if (!teamCode) return event;
    bool home = false;
    // The home code is compared first, so if both codes were equal the line would go to the home
    // team.
    if (homeTeamCode && *teamCode == *homeTeamCode) {
        event->setTeam(homeTeam);
        home = true;
    } else if (awayTeamCode && *teamCode == *awayTeamCode) {
        event->setTeam(awayTeam);
    } else {
        return event;
    }
    if (isCancelled()) return nullptr;

    auto playerCodes = playersValue.string();
    if (playerCodes && !playerCodes->empty()) {
        // An own goal names a player of the other team.
        const bool ownGoal = event->type() == KPLLiveMatchCommentaryEventTypeOwnGoal;
        // True when exactly one of the two holds. A home line with an ordinary goal searches the
        // home players; a home line with an own goal searches the away players, and an away own
        // goal the home players.
        const Players& candidates = (home != ownGoal) ? homeTeamPlayers : awayTeamPlayers;
        // When none of the codes is found the event gets an empty list; when there are no
        // candidates at all its players are left untouched.
        if (auto players = playersWithCodes(*playerCodes, candidates)) event->setPlayers(std::move(*players));
    }
    return event;
}

// Nil when there is nothing to look up or nobody to look among. Otherwise the players come in the
// order of the codes; unknown codes are left out, and a code given twice gives its player twice.
std::optional<Players> KPLLiveMatchUpdateOperation::playersWithCodes(std::string_view codes, const Players& inArray) {
    if (codes.empty() || inArray.empty()) return std::nullopt;
    // The codes are read where they lie, one piece between commas at a time.
    Players players;
    while (true) {
        const std::size_t comma = codes.find(',');
        // For "12,,7" the pieces are "12", an empty one that finds nobody, and "7". After the last
        // comma `comma` is npos, and substr then takes all that remains, so the test for the end
        // must follow the lookup.
        if (auto player = playerWithCode(codes.substr(0, comma), inArray)) players.push_back(std::move(player));
        if (comma == std::string_view::npos) break;
        codes.remove_prefix(comma + 1);
    }
    return players;
}

// Compares the code exactly, with no trimming, and the first match wins. The result is the
// lineup's own player object, shared and not copied, so a change to it shows in both places.
std::shared_ptr<KPLLiveMatchPlayer> KPLLiveMatchUpdateOperation::playerWithCode(std::string_view code,
                                                                                const Players& inArray) {
    if (code.empty()) return nullptr;
    for (const auto& player : inArray) {
        if (player && player->code() && *player->code() == code) return player;
    }
    return nullptr;
}

// Only these exact texts count: "01" is Unknown, and so is a number 1 that is not sent as text.
KPLLiveMatchState KPLLiveMatchUpdateOperation::stateForJSONString(const ns::JSONElement& value) {
    auto text = value.string();
    if (!text) return KPLLiveMatchStateUnknown;
    if (*text == "0") return KPLLiveMatchStateFeedZero;
    if (*text == "1") return KPLLiveMatchStateFeedOne;
    if (*text == "2") return KPLLiveMatchStateFeedTwo;
    return KPLLiveMatchStateUnknown;
}

void KPLLiveMatchUpdateOperation::appendRelevantCommentaryEventsUsingLiveMatch(KPLLiveMatch& match) {
    if (isCancelled()) return;
    // Stopping on cancel may leave the match with only some of its lines appended; `main` tests
    // for cancellation right after this call and then drops the match.
    match.enumerateAscendingCommentaryEventsUsingBlock([&](const auto& event, bool& stop) {
        if (isCancelled()) {
            stop = true;
            return;
        }
        // A line needs both a team and a known type, so plain remarks and lines whose team code
        // matched neither side are passed over.
        if (event && event->team() && event->type() != KPLLiveMatchCommentaryEventTypeNone) {
            match.appendCommentaryEvent(event, false, false);
        }
    });
}
