#pragma once
// KPLNewsDetailOperationResult: one decoded article, as the article decoder leaves it for the
// article screen: the body ready for the page template, the texts of the page, and the related
// links, photos and videos of its bottom box. A plain record; made on the decoding queue and only
// read once it has been handed to the main thread.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/Models/NewsDetail/KPLNewsLink.h"
#include "Classes/Models/NewsDetail/KPLNewsPhoto.h"
#include "Classes/Models/NewsDetail/KPLNewsVideo.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/URL.h"

class KPLNewsDetailOperationResult : public ns::Object {
public:
    NS_CLASS_NAME(KPLNewsDetailOperationResult)

    using Links = std::vector<std::shared_ptr<KPLNewsLink>>;
    using Photos = std::vector<std::shared_ptr<KPLNewsPhoto>>;
    using Videos = std::vector<std::shared_ptr<KPLNewsVideo>>;

    // The body after its post-processing (images redirected, stop words, line ends); nil when the
    // article has no body.
    const std::optional<std::string>& HTMLBody() const { return HTMLBody_; }
    void setHTMLBody(std::optional<std::string> body) { HTMLBody_ = std::move(body); }
    // Nil when the feed gives none or an empty one.
    const std::optional<std::string>& author() const { return author_; }
    void setAuthor(std::optional<std::string> author) { author_ = std::move(author); }
    // The name of the source; nil when none or empty.
    const std::optional<std::string>& source() const { return source_; }
    void setSource(std::optional<std::string> source) { source_ = std::move(source); }
    // The source's address (the address that is shared); nil unless the feed's text begins with "http".
    const std::optional<ns::URL>& sourceURL() const { return sourceURL_; }
    void setSourceURL(std::optional<ns::URL> url) { sourceURL_ = std::move(url); }
    // The title as the feed gives it (not trimmed); nil when the article has none.
    const std::optional<std::string>& title() const { return title_; }
    void setTitle(std::optional<std::string> title) { title_ = std::move(title); }
    // The big picture's address; nil unless it begins with "http://".
    const std::optional<std::string>& bigThumbnailURLString() const { return bigThumbnailURLString_; }
    void setBigThumbnailURLString(std::optional<std::string> url) { bigThumbnailURLString_ = std::move(url); }
    // In document order. Links: nil when the article has no "links" element or it is empty.
    // Photos and videos: nil when the article has no "media" element, else a list, maybe empty.
    const std::optional<Links>& links() const { return links_; }
    void setLinks(std::optional<Links> links) { links_ = std::move(links); }
    const std::optional<Photos>& photos() const { return photos_; }
    void setPhotos(std::optional<Photos> photos) { photos_ = std::move(photos); }
    const std::optional<Videos>& videos() const { return videos_; }
    void setVideos(std::optional<Videos> videos) { videos_ = std::move(videos); }

private:
    std::optional<std::string> HTMLBody_;
    std::optional<std::string> author_;
    std::optional<std::string> source_;
    std::optional<ns::URL> sourceURL_;
    std::optional<std::string> title_;
    std::optional<std::string> bigThumbnailURLString_;
    std::optional<Links> links_;
    std::optional<Photos> photos_;
    std::optional<Videos> videos_;
};
