#pragma once
// svc::SharingConfigurator: the values the sharing framework asks of the application: its name and
// address, the keys of the outside services, the favourite services per kind of shared item, the bar
// tint of the framework's screens, the file that lists the offered services. An application derives
// from it and overrides what it configures; the framework holds one (svc::Sharing::setConfigurator).
//
// Every value defaults to "not configured" (nil, empty, false) except `autoOrderFavoriteSharers` and
// `usePlaceholders` (true). A service whose key is not configured (nil or empty) is not offered.
// The values are read when needed, on the main thread; overrides must not block.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Object.h"
#include "platform/graphics/Color.h"

namespace ui { class ViewController; }

namespace svc {

class SharingConfigurator : public ns::Object {
public:
    NS_CLASS_NAME(SharingConfigurator)
    ~SharingConfigurator() override = default;

    virtual std::optional<std::string> appName() const { return std::nullopt; }
    virtual std::optional<std::string> appURL() const { return std::nullopt; }

    // The social network's application id; its login callback comes back as a URL of the scheme
    // "fb" followed by this id.
    virtual std::optional<std::string> facebookAppId() const { return std::nullopt; }
    virtual std::optional<std::string> pocketConsumerKey() const { return std::nullopt; }
    virtual std::optional<std::string> twitterConsumerKey() const { return std::nullopt; }
    virtual std::optional<std::string> twitterSecret() const { return std::nullopt; }
    virtual std::optional<std::string> twitterCallbackURL() const { return std::nullopt; }
    virtual std::optional<std::string> urlShortenerLogin() const { return std::nullopt; }
    virtual std::optional<std::string> urlShortenerKey() const { return std::nullopt; }
    virtual std::optional<std::string> readabilityConsumerKey() const { return std::nullopt; }
    virtual std::optional<std::string> readabilityConsumerSecret() const { return std::nullopt; }

    // The tint of the framework's navigation bars shown over `controller`; nil keeps the default.
    virtual std::optional<cg::Color> barTintForView(const ui::ViewController* /*controller*/) const {
        return std::nullopt;
    }

    // Service identifiers (as in the services list) offered first for each kind of item, in order.
    virtual std::vector<std::string> defaultFavoriteURLSharers() const { return {}; }
    virtual std::vector<std::string> defaultFavoriteImageSharers() const { return {}; }
    virtual std::vector<std::string> defaultFavoriteTextSharers() const { return {}; }
    virtual std::vector<std::string> defaultFavoriteFileSharers() const { return {}; }
    // When true, a service chosen by the person moves to the front of its kind's favourites.
    virtual bool autoOrderFavoriteSharers() const { return true; }

    // The full path of the property list of offered services; nil: no service is offered.
    virtual std::optional<std::string> sharersPlistPath() const { return std::nullopt; }
    // Whether the framework's forms show placeholder texts (kept as a value only).
    virtual bool usePlaceholders() const { return true; }
};

}  // namespace svc
