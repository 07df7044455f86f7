#pragma once
// KPLNewsLink: one related link of a decoded article (the bottom box of its page lists it and a tap
// opens it in the in-app browser). A plain record, filled by the article decoder.
#include <optional>
#include <string>

#include "platform/foundation/Object.h"
#include "platform/foundation/URL.h"

class KPLNewsLink : public ns::Object {
public:
    NS_CLASS_NAME(KPLNewsLink)

    // The text of the link element (possibly empty); nil when never set.
    const std::optional<std::string>& title() const { return title_; }
    void setTitle(std::optional<std::string> title) { title_ = std::move(title); }
    const std::optional<ns::URL>& URL() const { return URL_; }
    void setURL(std::optional<ns::URL> url) { URL_ = std::move(url); }

private:
    std::optional<std::string> title_;
    std::optional<ns::URL> URL_;
};
