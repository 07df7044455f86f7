#pragma once
// KPLYouTubeVideo: one video of an author's feed, as the video list shows it and the player page
// loads it. A plain record made by the feed decoder on its thread and only read on the main thread
// afterwards. Videos have no equality of their own.
#include <optional>
#include <string>

#include "platform/foundation/Date.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/URL.h"

class KPLYouTubeVideo : public ns::Object {
public:
    NS_CLASS_NAME(KPLYouTubeVideo)

    // The row's thumbnail; nil unless the feed's address begins with "http".
    const std::optional<ns::URL>& iconURL() const { return iconURL_; }
    void setIconURL(std::optional<ns::URL> url) { iconURL_ = std::move(url); }
    // The page the player page loads; nil unless the feed's address begins with "http".
    const std::optional<ns::URL>& URL() const { return URL_; }
    void setURL(std::optional<ns::URL> url) { URL_ = std::move(url); }
    const std::optional<std::string>& title() const { return title_; }
    void setTitle(std::optional<std::string> title) { title_ = std::move(title); }
    const std::optional<ns::Date>& date() const { return date_; }
    void setDate(std::optional<ns::Date> date) { date_ = date; }

private:
    std::optional<ns::URL> iconURL_;
    std::optional<ns::URL> URL_;
    std::optional<std::string> title_;
    std::optional<ns::Date> date_;
};
