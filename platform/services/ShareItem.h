#pragma once
// svc::ShareItem: what the person shares: a URL with its title and content type, or a text.
// Keeps: the share types (URL, text, image, file) and the URL content types of the sharing
// framework's items. Left out: image and file payloads (items of those kinds carry only a title),
// tags, custom values. A plain value holder; any thread.
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Object.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/Value.h"

namespace svc {

enum class ShareType { Undefined = 0, URL = 1, Text = 2, Image = 3, File = 4 };
enum class URLContentType { Undefined = 0, Webpage = 1, Audio = 2, Video = 3, Picture = 4 };

const char* nameOf(ShareType type);
std::optional<ShareType> shareTypeNamed(std::string_view name);

class ShareItem : public ns::Object {
public:
    NS_CLASS_NAME(ShareItem)

    // An item of type URL; the URL may be nil (the item is still shareable, without an address).
    static std::shared_ptr<ShareItem> URLItem(std::optional<ns::URL> url, std::string title,
                                              URLContentType contentType = URLContentType::Webpage);
    static std::shared_ptr<ShareItem> textItem(std::string text);

    ShareType shareType() const { return shareType_; }
    void setShareType(ShareType type) { shareType_ = type; }
    const std::optional<ns::URL>& URL() const { return url_; }
    void setURL(std::optional<ns::URL> url) { url_ = std::move(url); }
    const std::string& title() const { return title_; }
    void setTitle(std::string title) { title_ = std::move(title); }
    const std::string& text() const { return text_; }
    void setText(std::string text) { text_ = std::move(text); }
    URLContentType contentType() const { return contentType_; }
    void setContentType(URLContentType type) { contentType_ = type; }

    // The item as a property-list dictionary ("type", "title", "text", "url", "contentType"), and back
    // (nil when the dictionary holds no known type).
    ns::Value::Dictionary dictionaryRepresentation() const;
    static std::shared_ptr<ShareItem> fromDictionaryRepresentation(const ns::Value& dictionary);

private:
    ShareType shareType_ = ShareType::Undefined;
    std::optional<ns::URL> url_;
    std::string title_;
    std::string text_;
    URLContentType contentType_ = URLContentType::Undefined;
};

}  // namespace svc
