/*
 * Holds the code, date and text shared by match events, and provides the copying, archiving and
 * date ordering that subclasses extend by calling the base version first.
 */
#include "Classes/Models/LiveMatch/KPLLiveMatchEvent.h"

#include "platform/foundation/ClassRegistry.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"

namespace {
ns::ClassRegistrar<KPLLiveMatchEvent> registrar;

std::string dateText(const std::optional<ns::Date>& date) {
    return date ? std::to_string(date->timeIntervalSince1970()) : "(null)";
}
}  // namespace

KPLLiveMatchEvent::KPLLiveMatchEvent() : code_(KPLLiveMatchEventNullCode) {}

std::shared_ptr<KPLLiveMatchEvent> KPLLiveMatchEvent::initWithCode(std::optional<std::string> code) {
    auto event = std::make_shared<KPLLiveMatchEvent>();
    event->code_ = std::move(code);
    return event;
}

// Fixed sequence with two virtual steps: newEmptyEvent picks the concrete type and
// copyPropertiesInto fills it. A subclass with its own fields overrides both.
std::shared_ptr<KPLLiveMatchEvent> KPLLiveMatchEvent::copy() const {
    auto event = newEmptyEvent();
    copyPropertiesInto(*event);
    return event;
}

std::shared_ptr<KPLLiveMatchEvent> KPLLiveMatchEvent::newEmptyEvent() const {
    return std::make_shared<KPLLiveMatchEvent>();
}

void KPLLiveMatchEvent::copyPropertiesInto(KPLLiveMatchEvent& copy) const {
    copy.setCode(code_);
    copy.setDate(date_);
    copy.setText(text_);
}

std::string KPLLiveMatchEvent::description() const {
    return ns::Object::description() + " – " + code_.value_or("(null)") + " – " + dateText(date_) + ": " +
           text_.value_or("(null)");
}

// Undated events sort before dated ones, and two undated ones are equal, since neither is earlier.
// Testing b first ensures this.
bool KPLLiveMatchEventDateIsEarlier(const std::optional<ns::Date>& a, const std::optional<ns::Date>& b) {
    if (!b) return false;
    if (!a) return true;
    return a->isEarlierThan(*b);
}

void KPLLiveMatchEvent::encodeWithCoder(ns::KeyedArchiver& coder) const {
    coder.encodeObject(code_, "code");
    coder.encodeObject(text_, "text");
    coder.encodeObject(date_, "date");
}

bool KPLLiveMatchEvent::initWithCoder(ns::KeyedUnarchiver& coder) {
    // Assigns the members without the setters, so a subclass that caches something derived from
    // the text must reset it after this call.
    code_ = coder.decodeString("code");
    text_ = coder.decodeString("text");
    date_ = coder.decodeDate("date");
    return true;
}
