/*
 * Walks the fixtures document from the root through its match days to their matches, building one
 * model object per element. main drives the walk and hands the result to the handler on the main
 * queue. Cancellation is checked between elements, and a nil from an inner step makes the outer
 * ones give up, so a partly filled calendar is never delivered. The date formatter and its zone
 * are created at the first date and shared by the later ones of the same operation.
 */
#include "Classes/operations/KPLCalendarOperation.h"

#include "Classes/additions/NSString+KPLAdditions.h"
#include "Classes/operations/KPLFeedAttributes.h"
#include "Classes/operations/KPLFeedDateReader.h"
#include "platform/dispatch/Queue.h"
#include "platform/xml/Document.h"

using KPLFeedAttributes::text;

std::optional<ns::Date> KPLCalendarOperation::dateFromText(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    if (!dateFormatter_) {
        dateFormatter_ = std::make_shared<ns::DateFormatter>();
        dateFormatter_->setDateFormat("yyyy-MM-dd HH:mm:ss");
        dateFormatter_->setTimeZone(feedTimeZone());
        // The fixed POSIX locale keeps the device's regional settings, such as a 12-hour clock,
        // from changing how the pattern is read.
        dateFormatter_->setLocale(ns::Locale("en_US_POSIX"));
        // Taken back from the formatter so that both readers below work in the same zone.
        feedTimeZone_ = dateFormatter_->timeZone();
    }
    // The feed's own reader is tried first; the formatter is the fallback for text it does not
    // accept.
    if (auto date = KPLFeedDateReader::localDate(*text, *feedTimeZone_)) return date;
    return dateFormatter_->dateFromString(*text);
}

ns::TimeZone KPLCalendarOperation::feedTimeZone() {
    if (auto rome = ns::TimeZone::withName("Europe/Rome")) return *rome;
    return ns::TimeZone::defaultTimeZone();
}

KPLNationIdentifier KPLCalendarOperation::nationFromXMLValue(std::string_view value) {
    // The comparison is exact, so "IT" or a value with spaces around it gives no nation.
    if (value == "it") return KPLNationItaly;
    if (value == "es") return KPLNationSpain;
    return nullptr;
}

KPLTournamentIdentifier KPLCalendarOperation::tournamentFromXMLValue(std::string_view value) {
    return value == "Serie A" ? KPLTournamentSerieA : nullptr;
}

void KPLCalendarOperation::fillAttributesOfCalendar(KPLCalendar& calendar, const xml::Node& node) {
    calendar.setSeason(text(node, "anno"));
    calendar.setNation(nationFromXMLValue(text(node, "nazione").value_or("")));
    calendar.setTournament(tournamentFromXMLValue(text(node, "serie").value_or("")));
}

void KPLCalendarOperation::fillAttributesOfMatchDay(KPLCalendarMatchDay& matchDay, const xml::Node& node) {
    // A missing or empty number leaves the match day's number as the model created it, instead of
    // storing 0.
    if (auto number = text(node, "numero"); number && !number->empty()) {
        matchDay.setNumber(static_cast<std::uint32_t>(KPLAdditions::intValue(*number)));
    }
    // Only "r" means the second half; any other value, or no attribute at all, gives false.
    matchDay.setInSecondHalf(text(node, "ar") == "r");
    matchDay.setDate(dateFromText(text(node, "data")));
}

std::shared_ptr<KPLCalendarMatch> KPLCalendarOperation::calendarMatchFromXMLNode(const xml::Node& node) {
    auto match = std::make_shared<KPLCalendarMatch>();
    match->setDate(dateFromText(text(node, "data")));
    match->setHomeTeam(KPLFeedAttributes::teamWithIcon(node, "squadra1", "thumb1"));
    match->setAwayTeam(KPLFeedAttributes::teamWithIcon(node, "squadra2", "thumb2"));
    // A score is set only when the feed gives text for it: "0" stores 0, while an empty or missing
    // attribute leaves the score untouched, so a match without a result is not turned into a
    // goalless one.
    if (auto goals = text(node, "reti1"); goals && !goals->empty()) match->setHomeScore(KPLAdditions::intValue(*goals));
    if (auto goals = text(node, "reti2"); goals && !goals->empty()) match->setAwayScore(KPLAdditions::intValue(*goals));
    return match;
}

std::shared_ptr<KPLCalendarMatchDay> KPLCalendarOperation::calendarMatchDayFromXMLNode(const xml::Node& node) {
    auto matchDay = std::make_shared<KPLCalendarMatchDay>();
    fillAttributesOfMatchDay(*matchDay, node);
    if (isCancelled()) return nullptr;
    KPLCalendarMatchDay::Matches matches;
    for (const auto& child : node.elementsForName("partita")) {
        if (isCancelled()) return nullptr;
        matches.push_back(calendarMatchFromXMLNode(child));
    }
    matchDay->setMatches(std::move(matches));
    return matchDay;
}

std::shared_ptr<KPLCalendar> KPLCalendarOperation::calendarFromXMLData(const ns::Data& data) {
    auto document = xml::Document::fromData(data, "UTF-8");
    if (!document.ok()) return nullptr;
    auto roots = document->nodesForXPath("/calendario");
    if (isCancelled() || !roots.ok() || roots->empty()) return nullptr;
    // The path selects the document's root element, of which there is at most one, so the last
    // node is also the first.
    const xml::Node& root = roots->back();
    auto calendar = std::make_shared<KPLCalendar>();
    fillAttributesOfCalendar(*calendar, root);
    if (isCancelled()) return nullptr;
    KPLCalendar::MatchDays days;
    for (const auto& child : root.elementsForName("giornata")) {
        if (isCancelled()) return nullptr;
        auto day = calendarMatchDayFromXMLNode(child);
        // A nil day means the operation was cancelled during it, so the whole calendar is dropped.
        if (!day) return nullptr;
        days.push_back(std::move(day));
    }
    if (isCancelled()) return nullptr;
    calendar->setMatchDays(std::move(days));
    return calendar;
}

void KPLCalendarOperation::main() {
    auto handler = completionHandler_;
    // Tested before cancellation, which is why an empty body is reported even by a cancelled
    // operation.
    if (XMLData_.empty()) {
        if (handler) dispatch::Queue::main()->sync([&] { handler(nullptr); });
        return;
    }
    if (isCancelled()) return;
    auto calendar = calendarFromXMLData(XMLData_);
    if (isCancelled() || !handler) return;
    // The handler has returned before sync does, so capturing locals by reference is sound. This
    // must not run on the main thread, where waiting for the main queue would block for good.
    dispatch::Queue::main()->sync([&] { handler(calendar); });
}
