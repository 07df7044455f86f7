#pragma once
// ns::Locale: a locale identifier ("en_US_POSIX", "en_US", "it_IT") that formatters and case
// mappings read their conventions from (ICU's locale data). A value type.
// Keeps of the original: identifiers with underscores, the fixed "en_US_POSIX" for machine formats,
// the device's current locale. Differs: the headless device's locale is "en_US" until the program or
// a test sets another (`setCurrentLocale`); nothing follows the host's LANG, so output is stable.
// Left out: display names, the locale's component queries, preferred languages.
#include <string>

namespace ns {

class Locale {
public:
    // The root locale (empty identifier).
    Locale() = default;
    explicit Locale(std::string identifier) : identifier_(std::move(identifier)) {}

    static Locale currentLocale();
    static void setCurrentLocale(Locale locale);
    static void resetCurrentLocale();

    const std::string& localeIdentifier() const { return identifier_; }

    bool operator==(const Locale& other) const = default;

private:
    std::string identifier_;
};

}  // namespace ns
