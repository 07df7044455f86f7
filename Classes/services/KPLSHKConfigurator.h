#pragma once
// KPLSHKConfigurator: the application's configuration of the sharing framework: its name and site,
// the outside services' keys (from the build's parameters, or fixed), the favourite services per kind
// of item, the bar tint, and the list of offered services ("KPLSHKSharers" of the "KP&L" bundle).
// Every other value keeps the framework's default. A missing parameter answers nil, which the
// framework takes as the service not being configured.
// No state of its own: each value is read when asked (main thread, through svc::Sharing).
#include <optional>
#include <string>
#include <vector>

#include "platform/services/SharingConfigurator.h"

class KPLSHKConfigurator : public svc::SharingConfigurator {
public:
    NS_CLASS_NAME(KPLSHKConfigurator)

    static constexpr const char* kPocketConsumerKey = "Hq4Lm2Zs8Vw1Xc6Nb3Tr7Pk5Jd9Fg0Ya";
    static constexpr const char* kURLShortenerLogin = "iphonekpl";
    static constexpr const char* kURLShortenerKey = "X_7c21b9e04da35f68c2e1907b4a6d3f85";
    static constexpr const char* kReadabilityConsumerKey = "ovalprism";
    static constexpr const char* kReadabilityConsumerSecret = "Wm8nRc3Ju6Lx1Pd9Hs4Ga7Ke2Ty5Bo0F";

    // Service identifiers of the "KPLSHKSharers" list.
    static constexpr const char* kTwitter = "Twitter";
    static constexpr const char* kFacebook = "Facebook";
    static constexpr const char* kInstapaper = "Instapaper";
    static constexpr const char* kReadability = "Readability";
    static constexpr const char* kMail = "Mail";
    static constexpr const char* kCopy = "Copy";

    std::optional<std::string> appName() const override;                    // "KPLAppName"
    std::optional<std::string> appURL() const override;                     // "KPLSiteURLString"
    std::optional<std::string> facebookAppId() const override;              // "KPLFacebookAPIKey"
    std::optional<std::string> pocketConsumerKey() const override;
    std::optional<std::string> twitterConsumerKey() const override;         // "KPLTwitterAPIConsumerKey"
    std::optional<std::string> twitterSecret() const override;              // "KPLTwitterAPISecret", reversed
    std::optional<std::string> twitterCallbackURL() const override;         // "KPLSiteURLString"
    std::optional<std::string> urlShortenerLogin() const override;
    std::optional<std::string> urlShortenerKey() const override;
    std::optional<std::string> readabilityConsumerKey() const override;
    std::optional<std::string> readabilityConsumerSecret() const override;
    std::optional<cg::Color> barTintForView(const ui::ViewController* controller) const override;
    std::vector<std::string> defaultFavoriteURLSharers() const override;
    std::vector<std::string> defaultFavoriteImageSharers() const override;
    std::vector<std::string> defaultFavoriteTextSharers() const override;
    std::vector<std::string> defaultFavoriteFileSharers() const override;
    bool autoOrderFavoriteSharers() const override { return true; }
    // The full path of "KPLSHKSharers.plist" in the "KP&L" bundle; nil when the bundle lacks it.
    std::optional<std::string> sharersPlistPath() const override;
    bool usePlaceholders() const override { return true; }
};
