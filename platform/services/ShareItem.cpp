/*
 * Builds share items and turns them into property-list dictionaries and back. The type is stored
 * as a word from one table that both name lookups read, so what the writing side puts out the
 * reading side finds again. Reading refuses a dictionary without a known type, but accepts missing
 * texts, address or content type and leaves defaults in their place.
 */
#include "platform/services/ShareItem.h"

#include <array>
#include <utility>

namespace svc {
namespace {
// These words go into saved dictionaries, so changing one makes items stored under the old word
// unreadable.
constexpr std::array<std::pair<ShareType, const char*>, 5> kTypeNames{{
    {ShareType::Undefined, "undefined"},
    {ShareType::URL, "url"},
    {ShareType::Text, "text"},
    {ShareType::Image, "image"},
    {ShareType::File, "file"},
}};
}  // namespace

const char* nameOf(ShareType type) {
    for (const auto& [value, name] : kTypeNames) {
        if (value == type) return name;
    }
    return "undefined";
}

std::optional<ShareType> shareTypeNamed(std::string_view name) {
    for (const auto& [value, text] : kTypeNames) {
        if (name == text) return value;
    }
    return std::nullopt;
}

std::shared_ptr<ShareItem> ShareItem::URLItem(std::optional<ns::URL> url, std::string title, URLContentType contentType) {
    auto item = std::make_shared<ShareItem>();
    item->shareType_ = ShareType::URL;
    item->url_ = std::move(url);
    item->title_ = std::move(title);
    item->contentType_ = contentType;
    return item;
}

std::shared_ptr<ShareItem> ShareItem::textItem(std::string text) {
    auto item = std::make_shared<ShareItem>();
    item->shareType_ = ShareType::Text;
    item->text_ = std::move(text);
    return item;
}

ns::Value::Dictionary ShareItem::dictionaryRepresentation() const {
    ns::Value::Dictionary dictionary{{"type", nameOf(shareType_)},
                                     {"title", title_},
                                     {"text", text_},
                                     {"contentType", static_cast<int>(contentType_)}};
    // Without an address the key is left out, and reading then leaves the address unset.
    if (url_) dictionary["url"] = url_->absoluteString();
    return dictionary;
}

std::shared_ptr<ShareItem> ShareItem::fromDictionaryRepresentation(const ns::Value& dictionary) {
    const std::string* typeName = dictionary["type"].string();
    const auto type = typeName ? shareTypeNamed(*typeName) : std::nullopt;
    // The word "undefined" is in the table too, so it needs its own refusal beside unknown words.
    if (!type || *type == ShareType::Undefined) return nullptr;
    auto item = std::make_shared<ShareItem>();
    item->shareType_ = *type;
    if (const std::string* title = dictionary["title"].string()) item->title_ = *title;
    if (const std::string* text = dictionary["text"].string()) item->text_ = *text;
    if (const std::string* url = dictionary["url"].string()) item->url_ = ns::URL::withString(*url);
    const std::int64_t contentType = dictionary["contentType"].integerValue().value_or(0);
    // The range is checked before the cast: 3 becomes Video, while 7 or -1 becomes Undefined.
    item->contentType_ = contentType >= 0 && contentType <= 4 ? static_cast<URLContentType>(contentType)
                                                              : URLContentType::Undefined;
    return item;
}

}  // namespace svc
