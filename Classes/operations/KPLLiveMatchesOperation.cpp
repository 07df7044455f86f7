/*
 * Turns the body of the live list answer into match objects in three nested stages: main reads the
 * JSON and checks its root, the list stage walks the "multilive" array, and the entry stage fills
 * one match from its "live" object. The stages test for cancellation as they go and answer nil, so
 * nil alone does not tell a stopped run from bad input; each caller asks isCancelled again before
 * it judges the answer. The list becomes visible in liveMatches_ only at the very end, so a
 * half-decoded list is never handed out.
 */
#include "Classes/operations/KPLLiveMatchesOperation.h"

#include "Classes/Models/LiveMatch/KPLLiveMatch.h"
#include "Classes/operations/KPLFeedDateReader.h"
#include "Classes/operations/KPLFeedValueReader.h"
#include "Classes/operations/KPLLiveMatchUpdateOperation.h"
#include "Classes/services/KPLTeam.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/URL.h"

using KPLFeedValueReader::flagOf;
using KPLFeedValueReader::integerOf;
using KPLFeedValueReader::numberOrTextOf;
using KPLFeedValueReader::stringOf;

KPLLiveMatchesOperation::KPLLiveMatchesOperation() = default;
KPLLiveMatchesOperation::~KPLLiveMatchesOperation() = default;

void KPLLiveMatchesOperation::main() {
    if (isCancelled()) return;
    auto json = ns::JSONDocument::read(data_);
    if (isCancelled()) return;
    if (!KPLFeedValueReader::hasDictionaryRoot(json, error_)) return;
    auto matches = liveMatchesFromJSONDictionary(json->root());
    // Nil from the stage can mean cancelled or no array. Leaving here on the first keeps success_
    // from being set for a cancelled run.
    if (isCancelled()) return;
    // An empty array still counts as success, with an empty list.
    success_ = matches.has_value();
    error_.reset();
    if (matches) liveMatches_ = std::move(*matches);
}

std::optional<KPLLiveMatchesOperation::LiveMatches> KPLLiveMatchesOperation::liveMatchesFromJSONDictionary(
    const ns::JSONElement& root) {
    const ns::JSONElement entries = root["vqs"]["multilive"];
    if (isCancelled() || !entries.isArray()) return std::nullopt;
    LiveMatches matches;
    for (const ns::JSONElement& entry : entries.elements()) {
        if (isCancelled()) return std::nullopt;
        if (!entry.isDictionary()) continue;
        // A nil match is either an entry without a "live" object, which is skipped, or a
        // cancellation, which the next test turns into nil for the whole list.
        if (auto match = liveMatchFromJSONDictionary(entry)) matches.push_back(std::move(match));
        if (isCancelled()) return std::nullopt;
    }
    return matches;
}

std::shared_ptr<KPLLiveMatch> KPLLiveMatchesOperation::liveMatchFromJSONDictionary(const ns::JSONElement& entry) {
    const ns::JSONElement live = entry["live"];
    // An entry without a "live" object has nothing to show.
    if (isCancelled() || !live.isDictionary()) return nullptr;
    auto code = stringOf(live["id"]);
    // The code is optional: an entry without a readable "id" still gives a match, just one without
    // a code.
    auto match = code ? KPLLiveMatch::initWithCode(std::move(code)) : std::make_shared<KPLLiveMatch>();
    match->setRefereeName(stringOf(live["arbitro"]));
    match->setStadiumName(stringOf(live["stadio"]));
    match->setTournamentName(stringOf(live["torneo"]));
    match->setCaption(stringOf(live["titolo"]));
    if (isCancelled()) return nullptr;

    const ns::JSONElement now = live["tempo_attuale"];
    if (now.isDictionary()) match->setStatusDescription(stringOf(now["tempo"]));
    match->setDate(dateFromJSONString(live["data_partita"]));
    match->setModificationDate(dateFromJSONString(live["data_ultima_modifica"]));
    if (isCancelled()) return nullptr;

    for (const bool home : {true, false}) {
        const ns::JSONElement side = live[home ? "squadra1" : "squadra2"];
        if (side.isDictionary()) {
            std::shared_ptr<KPLTeam> team;
            // Without a name the team stays nil and is set as nil, but the score of that side is
            // still read.
            if (auto name = side["squadra"].string()) {
                team = KPLTeam::teamNamed(*name);
                // The icon is fetched only while the team has no valid cached one, so decoding the
                // list again does not start needless downloads.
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

    // Without a "tempo_attuale" object both times keep what a new match has; with one, an
    // unreadable minute becomes the undefined time.
    if (now.isDictionary()) {
        match->setCurrentTime(numberOrTextOf(now["minuto2"]).value_or(KPLLiveMatchUndefinedTime));
        match->setAdditionalTime(numberOrTextOf(now["recupero"]).value_or(KPLLiveMatchUndefinedTime));
    }
    match->setCommentaryLive(flagOf(live["diretta"]).value_or(false));
    match->setState(KPLLiveMatchUpdateOperation::stateForJSONString(live["idstato"]));
    if (isCancelled()) return nullptr;
    return match;
}

// Dropping every colon brings both spellings to one form: "2013-05-12T15:00:00+02:00" becomes
// "2013-05-12T150000+0200", which the formatter's pattern expects. The formatter is kept, so later
// dates of this operation reuse it.
std::optional<ns::Date> KPLLiveMatchesOperation::dateFromJSONString(const ns::JSONElement& value) {
    auto text = value.string();
    if (!text) return std::nullopt;
    std::string withoutColons;
    withoutColons.reserve(text->size());
    for (const char c : *text) {
        if (c != ':') withoutColons.push_back(c);
    }
    if (auto date = KPLFeedDateReader::dateWithOffset(withoutColons)) return date;
    if (!dateFormatter_) {
        dateFormatter_ = std::make_shared<ns::DateFormatter>();
        dateFormatter_->setDateFormat("yyyy-MM-dd'T'HHmmssZZ");
        dateFormatter_->setLocale(ns::Locale("en_US_POSIX"));
    }
    return dateFormatter_->dateFromString(withoutColons);
}
