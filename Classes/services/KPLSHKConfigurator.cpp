/*
 * Answers the sharing framework's questions from three sources: build parameters, constants
 * compiled into the class, and a resource bundle. Parameter answers pass through one helper that
 * settles which value types count as text, and the Twitter secret is then also reversed. Nothing
 * is cached here, so replacing the shared parameters shows at the next call.
 */
#include "Classes/services/KPLSHKConfigurator.h"

#include "Classes/additions/UIColor+KPLAdditions.h"
#include "Classes/services/KPLParameters.h"
#include "platform/foundation/Bundle.h"

namespace {
// The parameter's string (or a number's text, as an id written as a number reads); nil otherwise.
std::optional<std::string> stringParameter(std::string_view key) {
    const ns::Value value = KPLParameters::parameterForKey(key);
    // An integer 12345 answers "12345". An empty string is still a string, so it is returned as it
    // is and not as nil.
    if (value.isString() || value.isInteger()) return value.toString();
    return std::nullopt;
}
}  // namespace

std::optional<std::string> KPLSHKConfigurator::appName() const { return stringParameter("KPLAppName"); }

std::optional<std::string> KPLSHKConfigurator::appURL() const { return stringParameter("KPLSiteURLString"); }

std::optional<std::string> KPLSHKConfigurator::facebookAppId() const { return stringParameter("KPLFacebookAPIKey"); }

// Compiled in, so unlike the parameter answers it is never nil and does not change with the
// property list.
std::optional<std::string> KPLSHKConfigurator::pocketConsumerKey() const { return kPocketConsumerKey; }

std::optional<std::string> KPLSHKConfigurator::twitterConsumerKey() const {
    return stringParameter("KPLTwitterAPIConsumerKey");
}

std::optional<std::string> KPLSHKConfigurator::twitterSecret() const {
    const auto stored = stringParameter("KPLTwitterAPISecret");
    // Checked before reversing, so that a missing secret stays nil instead of becoming an empty
    // string.
    if (!stored) return std::nullopt;
    return KPLParameters::decryptedSecretFromParameterString(*stored);
}

// Shares its parameter with `appURL`: changing the site address changes the callback too.
std::optional<std::string> KPLSHKConfigurator::twitterCallbackURL() const { return stringParameter("KPLSiteURLString"); }

std::optional<std::string> KPLSHKConfigurator::urlShortenerLogin() const { return kURLShortenerLogin; }

std::optional<std::string> KPLSHKConfigurator::urlShortenerKey() const { return kURLShortenerKey; }

std::optional<std::string> KPLSHKConfigurator::readabilityConsumerKey() const { return kReadabilityConsumerKey; }

std::optional<std::string> KPLSHKConfigurator::readabilityConsumerSecret() const { return kReadabilityConsumerSecret; }

// The controller is ignored; every view gets the navigation bar's tint.
std::optional<cg::Color> KPLSHKConfigurator::barTintForView(const ui::ViewController*) const {
    return KPLAdditions::navigationBarTintColor();
}

std::vector<std::string> KPLSHKConfigurator::defaultFavoriteURLSharers() const {
    return {kTwitter, kFacebook, kInstapaper, kReadability};
}

std::vector<std::string> KPLSHKConfigurator::defaultFavoriteImageSharers() const { return {kMail, kFacebook, kCopy}; }

std::vector<std::string> KPLSHKConfigurator::defaultFavoriteTextSharers() const { return {kMail, kTwitter, kFacebook}; }

std::vector<std::string> KPLSHKConfigurator::defaultFavoriteFileSharers() const { return {kMail}; }

std::optional<std::string> KPLSHKConfigurator::sharersPlistPath() const {
    const auto bundle = ns::Bundle::bundleNamed("KP&L");
    // A missing bundle answers nil just as a missing list does, and must be caught before the
    // pointer is used.
    if (!bundle) return std::nullopt;
    return bundle->pathForResource("KPLSHKSharers", "plist");
}
