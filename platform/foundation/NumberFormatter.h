#pragma once
// ns::NumberFormatter: numbers as text in a locale's conventions (ICU's number formatting), as the
// screens format sizes and counts.
// Keeps of the original: the decimal style, the rounding modes half-up and half-even, the most
// fraction digits, the grouping switch, a positive suffix, the locale (the current one by default).
// Left out: parsing, currency, percent and scientific styles, padding, negative affixes.
// A formatter is used by one thread at a time.
#include <string>

#include "platform/foundation/Locale.h"
#include "platform/foundation/Object.h"

namespace ns {

class NumberFormatter : public Object {
public:
    NS_CLASS_NAME(NSNumberFormatter)
    enum class RoundingMode { HalfEven, HalfUp };

    void setLocale(Locale locale) { locale_ = std::move(locale); }
    const Locale& locale() const { return locale_; }
    void setMaximumFractionDigits(int digits) { maximumFractionDigits_ = digits < 0 ? 0 : digits; }
    void setRoundingMode(RoundingMode mode) { roundingMode_ = mode; }
    void setUsesGroupingSeparator(bool uses) { usesGroupingSeparator_ = uses; }
    void setPositiveSuffix(std::string suffix) { positiveSuffix_ = std::move(suffix); }

    std::string stringFromNumber(double number) const;

private:
    Locale locale_ = Locale::currentLocale();
    int maximumFractionDigits_ = 0;
    RoundingMode roundingMode_ = RoundingMode::HalfEven;
    bool usesGroupingSeparator_ = true;
    std::string positiveSuffix_;
};

}  // namespace ns
