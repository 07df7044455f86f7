/*
 * Formats a double through ICU with the stored settings and then appends the suffix.
 */
#include "platform/foundation/NumberFormatter.h"

#include <unicode/numberformatter.h>

#include <cmath>

#include "platform/foundation/ICUStringsInternal.h"

namespace ns {

std::string NumberFormatter::stringFromNumber(double number) const {
    namespace num = icu::number;
    // With no fraction digits 2.5 becomes "3" under half-up and "2" under half-even. The minimum
    // of 0 drops trailing zeros.
    auto formatter = num::NumberFormatter::withLocale(icu::Locale(locale_.localeIdentifier().c_str()))
                         .precision(num::Precision::minMaxFraction(0, maximumFractionDigits_))
                         .roundingMode(roundingMode_ == RoundingMode::HalfUp ? UNUM_ROUND_HALFUP : UNUM_ROUND_HALFEVEN)
                         .grouping(usesGroupingSeparator_ ? UNUM_GROUPING_AUTO : UNUM_GROUPING_OFF);
    UErrorCode status = U_ZERO_ERROR;
    auto formatted = formatter.formatDouble(number, status);
    std::string text = U_SUCCESS(status) ? internal::fromUnicode(formatted.toString(status)) : std::string();
    // Tested again because `toString` can fail too.
    if (!U_SUCCESS(status)) text = std::to_string(number);
    // The sign bit decides, so 0.0 gets the suffix and -0.0 does not.
    if (!std::signbit(number)) text += positiveSuffix_;
    return text;
}

}  // namespace ns
