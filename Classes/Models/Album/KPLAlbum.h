#pragma once
// KPLAlbum: one photo gallery of the outlet's album list, as the album decoder builds it: its code,
// title, publication and update dates, tags and thumbnail, plus the address of its page on the
// outlet's web site and whether it is being updated live.
// A plain record, filled by the decoder on its queue and read on the main thread afterwards.
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Date.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/URL.h"

class KPLAlbum : public ns::Object {
public:
    NS_CLASS_NAME(KPLAlbum)

    // An album updated this many seconds ago or less (and not in the future) is live.
    static constexpr double kNowLiveInterval = 1800;

    const std::optional<std::string>& code() const { return code_; }
    void setCode(std::optional<std::string> code) { code_ = std::move(code); }
    const std::optional<std::string>& title() const { return title_; }
    void setTitle(std::optional<std::string> title) { title_ = std::move(title); }
    const std::optional<ns::Date>& date() const { return date_; }
    void setDate(std::optional<ns::Date> date) { date_ = date; }
    const std::optional<ns::Date>& updateDate() const { return updateDate_; }
    void setUpdateDate(std::optional<ns::Date> date) { updateDate_ = date; }
    const std::vector<std::string>& tags() const { return tags_; }
    void setTags(std::vector<std::string> tags) { tags_ = std::move(tags); }
    const std::optional<ns::URL>& thumbnailURL() const { return thumbnailURL_; }
    void setThumbnailURL(std::optional<ns::URL> url) { thumbnailURL_ = std::move(url); }

    // http://www.<base host, lower case>/?action=foto&id_album=<code, escaped>; nil without a code.
    std::optional<ns::URL> URL() const;
    // Updated between kNowLiveInterval seconds ago and now, both included.
    bool isNowLive() const;

private:
    std::optional<std::string> code_;
    std::optional<std::string> title_;
    std::optional<ns::Date> date_;
    std::optional<ns::Date> updateDate_;
    std::vector<std::string> tags_;
    std::optional<ns::URL> thumbnailURL_;
};
