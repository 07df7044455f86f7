#pragma once
// KPLLiveMatchEvent: what key events and commentary lines of a live match have in common: the
// feed's code, the text shown and the time stamp that orders and groups them. Archivable and
// copyable; built on a decoding queue, then read and changed on the main thread only.
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Coding.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/Object.h"

// Code of an event that the feed gave no code, and of the pseudo key event that gathers the
// commentary written before the first real key event.
inline constexpr const char* KPLLiveMatchEventNullCode = "-1";

class KPLLiveMatchEvent : public ns::Object, public ns::Coding {
public:
    NS_CLASS_NAME(KPLLiveMatchEvent)

    // An event with code "-1".
    KPLLiveMatchEvent();
    // An event with that code (nil when the code is nil), other properties nil.
    static std::shared_ptr<KPLLiveMatchEvent> initWithCode(std::optional<std::string> code);

    const std::optional<std::string>& code() const { return code_; }
    void setCode(std::optional<std::string> code) { code_ = std::move(code); }
    const std::optional<std::string>& text() const { return text_; }
    virtual void setText(std::optional<std::string> text) { text_ = std::move(text); }
    const std::optional<ns::Date>& date() const { return date_; }
    void setDate(std::optional<ns::Date> date) { date_ = date; }

    // A new event of the receiver's class with the same code, date and text (set through the
    // setters, so what derives from the text is computed again).
    std::shared_ptr<KPLLiveMatchEvent> copy() const;

    std::string description() const override;

    // Keys "code", "text", "date".
    void encodeWithCoder(ns::KeyedArchiver& coder) const override;
    bool initWithCoder(ns::KeyedUnarchiver& coder) override;

protected:
    // A new, plainly initialised object of the receiver's class.
    virtual std::shared_ptr<KPLLiveMatchEvent> newEmptyEvent() const;
    // Copies the receiver's properties into `copy` (a fresh object of the same class).
    virtual void copyPropertiesInto(KPLLiveMatchEvent& copy) const;

    std::optional<std::string> code_;
    std::optional<std::string> text_;
    std::optional<ns::Date> date_;
};

// Orders two possibly missing dates: a missing date is older than any date, two missing ones are
// equal. Events are sorted and grouped by it.
bool KPLLiveMatchEventDateIsEarlier(const std::optional<ns::Date>& a, const std::optional<ns::Date>& b);
