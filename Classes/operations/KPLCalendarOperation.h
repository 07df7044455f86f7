#pragma once
// KPLCalendarOperation: decodes the football database's fixtures document ("calendario") into a
// KPLCalendar, off the main thread. The owner sets `XMLData` and `completionHandler` and adds the
// operation to its decoding queue; the handler runs on the main queue (the operation waits for it)
// with the calendar, or nil when the body is empty, not XML or has another root. A cancelled
// operation calls nothing, except that an empty body is reported even then.
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include "Classes/Models/Calendar/KPLCalendar.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Operation.h"
#include "platform/foundation/TimeZone.h"
#include "platform/foundation/Value.h"

namespace xml {
class Node;
}

using KPLCalendarOperationCompletionHandler = std::function<void(const std::shared_ptr<KPLCalendar>& calendar)>;

class KPLCalendarOperation : public ns::Operation {
public:
    NS_CLASS_NAME(KPLCalendarOperation)

    const ns::Data& XMLData() const { return XMLData_; }
    void setXMLData(ns::Data data) { XMLData_ = std::move(data); }
    const KPLCalendarOperationCompletionHandler& completionHandler() const { return completionHandler_; }
    void setCompletionHandler(KPLCalendarOperationCompletionHandler handler) { completionHandler_ = std::move(handler); }

    // The steps, one per element of the document; each answers nil once the operation is cancelled.
    std::shared_ptr<KPLCalendar> calendarFromXMLData(const ns::Data& data);
    std::shared_ptr<KPLCalendarMatchDay> calendarMatchDayFromXMLNode(const xml::Node& node);
    std::shared_ptr<KPLCalendarMatch> calendarMatchFromXMLNode(const xml::Node& node);
    void fillAttributesOfCalendar(KPLCalendar& calendar, const xml::Node& node);
    void fillAttributesOfMatchDay(KPLCalendarMatchDay& matchDay, const xml::Node& node);
    // "it" and "es" are the two nations, anything else none; "Serie A" is the one tournament known.
    static KPLNationIdentifier nationFromXMLValue(std::string_view value);
    static KPLTournamentIdentifier tournamentFromXMLValue(std::string_view value);
    // The zone the database writes its times in (Rome's); the device's zone should the zone data
    // lack it. A match day's date is midnight there.
    static ns::TimeZone feedTimeZone();

protected:
    void main() override;

private:
    std::optional<ns::Date> dateFromText(const std::optional<std::string>& text);

    ns::Data XMLData_;
    KPLCalendarOperationCompletionHandler completionHandler_;
    std::shared_ptr<ns::DateFormatter> dateFormatter_;
    std::optional<ns::TimeZone> feedTimeZone_;
};
