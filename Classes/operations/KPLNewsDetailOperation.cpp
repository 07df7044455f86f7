#include "Classes/operations/KPLNewsDetailOperation.h"

#include <algorithm>
#include <cctype>

#include "Classes/Models/NewsDetail/NSString+KPLStopWord.h"
#include "Classes/operations/KPLFeedNodeReader.h"
#include "Classes/services/KPLParameters.h"
#include "platform/foundation/StringUtilities.h"
#include "platform/xml/Document.h"

namespace {

constexpr std::string_view kHTTPPrefix = "http://";

using KPLFeedNodeReader::lastChild;
using KPLFeedNodeReader::lastChildText;

// Lets an element that is present but empty count as missing.
std::optional<std::string> nonEmpty(std::optional<std::string> text) {
    if (text && text->empty()) return std::nullopt;
    return text;
}

std::optional<std::string> attributeText(const xml::Node& node, std::string_view name) {
    const std::optional<xml::Node> attribute = node.attributeForName(name);
    if (!attribute) return std::nullopt;
    return attribute->stringValue();
}

// The URL of a text that is present and not empty.
std::optional<ns::URL> URLFromText(const std::optional<std::string>& text) {
    if (!text || text->empty()) return std::nullopt;
    return ns::URL::withString(*text);
}

// The size test comes first because this form of std::equal reads as many characters of b as a
// has. The casts are needed because std::tolower is undefined for negative values, which bytes
// above 127 can be in a plain char.
bool equalsIgnoringASCIICase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// The position is checked before the subtraction, which is unsigned and would wrap to a huge
// length for a position past the end.
bool hasPrefixIgnoringASCIICase(std::string_view text, std::size_t at, std::string_view prefix) {
    return at <= text.size() && text.size() - at >= prefix.size() &&
           equalsIgnoringASCIICase(text.substr(at, prefix.size()), prefix);
}

// True when the "http://" at `at` is the end of the new prefix already ("kplhttp://"), so it must
// not be redirected a second time.
bool isAlreadyRedirected(std::string_view text, std::size_t at, std::string_view newPrefix) {
    if (newPrefix.size() < kHTTPPrefix.size() ||
        !equalsIgnoringASCIICase(newPrefix.substr(newPrefix.size() - kHTTPPrefix.size()), kHTTPPrefix)) {
        return false;
    }
    const std::size_t lead = newPrefix.size() - kHTTPPrefix.size();
    return at >= lead && hasPrefixIgnoringASCIICase(text, at - lead, newPrefix);
}

// Every "http://" of the address (any letter case) turned into the new prefix.
std::string redirectedAddress(std::string_view address, std::string_view newPrefix) {
    std::string out;
    std::size_t i = 0;
    while (i < address.size()) {
        if (hasPrefixIgnoringASCIICase(address, i, kHTTPPrefix) && !isAlreadyRedirected(address, i, newPrefix)) {
            out += newPrefix;
            i += kHTTPPrefix.size();
        } else {
            out += address[i++];
        }
    }
    return out;
}

bool containsHTTPPrefix(std::string_view address) {
    // Written as a sum so that an address shorter than the prefix ends the loop at once instead of
    // wrapping below zero.
    for (std::size_t i = 0; i + kHTTPPrefix.size() <= address.size(); ++i) {
        if (hasPrefixIgnoringASCIICase(address, i, kHTTPPrefix)) return true;
    }
    return false;
}

}  // namespace

// The pointer is copied under the lock, so the caller's result stays alive whatever the operation
// does next.
std::shared_ptr<KPLNewsDetailOperationResult> KPLNewsDetailOperation::result() const {
    std::lock_guard lock(mutex_);
    return result_;
}

void KPLNewsDetailOperation::main() {
    if (isCancelled() || XMLData_.empty()) return;
    ns::Result<xml::Document> document = xml::Document::fromData(XMLData_);
    if (!document.ok() || isCancelled()) return;
    ns::Result<std::optional<xml::Node>> article = document->firstNodeForXPath("/kpl/articles/article");
    if (!article.ok() || !*article || isCancelled()) return;
    // Decoding runs before the lock is taken; the lock covers only the assignment, so a reader of
    // result() does not wait for the parsing.
    std::shared_ptr<KPLNewsDetailOperationResult> decoded = resultForNode_(**article);
    if (isCancelled()) return;
    std::lock_guard lock(mutex_);
    result_ = std::move(decoded);
}

std::shared_ptr<KPLNewsDetailOperationResult> KPLNewsDetailOperation::resultForNode_(const xml::Node& article) const {
    auto result = std::make_shared<KPLNewsDetailOperationResult>();
    result->setHTMLBody(HTMLBodyFromXMLNode(article));
    result->setAuthor(authorFromXMLNode(article));
    result->setSource(sourceFromXMLNode(article));
    result->setBigThumbnailURLString(bigThumbnailURLStringFromXMLNode(article));
    result->setTitle(titleFromXMLNode(article));
    result->setLinks(linksFromXMLNode(article));
    result->setSourceURL(sourceURLFromXMLNode(article));
    // Looked up once for both lists. Without a "media" element both become nil.
    const std::optional<xml::Node> media = mediaXMLNodeFromXMLNode(article);
    result->setVideos(videosFromMediaXMLNode(media));
    result->setPhotos(photosFromMediaXMLNode(media));
    return result;
}

std::optional<std::string> KPLNewsDetailOperation::HTMLBodyFromXMLNode(const xml::Node& article) const {
    const std::optional<std::string> text = lastChildText(article, "text");
    if (!text) return std::nullopt;
    // The scheme is swapped first, so the stop words are applied to a body whose image addresses
    // are already rewritten.
    std::string body = HTMLBody(*text, bodyImagesURLScheme_);
    body = KPLStopWordStrings::stringByApplyingAllStopWords(body);
    // Line ends become breaks only after the stop words, so no pair can match the inserted markup.
    if (KPLParameters::BOOLFromParameterValue(KPLParameters::parameterForKey("KPLNewsDetailSubstituteNewLines"), false)) {
        body = ns::replacingOccurrences(body, "\n", "<br />");
    }
    return body;
}

std::optional<std::string> KPLNewsDetailOperation::authorFromXMLNode(const xml::Node& article) const {
    return nonEmpty(lastChildText(article, "author"));
}

std::optional<std::string> KPLNewsDetailOperation::sourceFromXMLNode(const xml::Node& article) const {
    return nonEmpty(lastChildText(article, "source"));
}

// Unlike the author and the source, an empty title is passed on as an empty text.
std::optional<std::string> KPLNewsDetailOperation::titleFromXMLNode(const xml::Node& article) const {
    return lastChildText(article, "title");
}

std::optional<std::string> KPLNewsDetailOperation::bigThumbnailURLStringFromXMLNode(const xml::Node& article) const {
    std::optional<std::string> text = lastChildText(article, "thumb1");
    if (!text || !text->starts_with("http://")) return std::nullopt;
    return text;
}

std::optional<ns::URL> KPLNewsDetailOperation::sourceURLFromXMLNode(const xml::Node& article) const {
    const std::optional<std::string> text = lastChildText(article, "url");
    if (!text || !text->starts_with("http")) return std::nullopt;
    return ns::URL::withString(*text);
}

std::optional<xml::Node> KPLNewsDetailOperation::mediaXMLNodeFromXMLNode(const xml::Node& article) const {
    return lastChild(article, "media");
}

std::optional<KPLNewsDetailOperationResult::Videos> KPLNewsDetailOperation::videosFromMediaXMLNode(
    const std::optional<xml::Node>& media) const {
    // Nil means that the article has no media at all; a media element without a usable video gives
    // an empty list instead. The photos follow the same rule.
    if (!media) return std::nullopt;
    KPLNewsDetailOperationResult::Videos videos;
    for (const xml::Node& element : media->elementsForName("video")) {
        if (auto video = videoFromXMLNode(element)) videos.push_back(std::move(video));
    }
    return videos;
}

std::optional<KPLNewsDetailOperationResult::Photos> KPLNewsDetailOperation::photosFromMediaXMLNode(
    const std::optional<xml::Node>& media) const {
    if (!media) return std::nullopt;
    KPLNewsDetailOperationResult::Photos photos;
    for (const xml::Node& element : media->elementsForName("photo")) {
        if (auto photo = photoFromXMLNode(element)) photos.push_back(std::move(photo));
    }
    return photos;
}

std::optional<KPLNewsDetailOperationResult::Links> KPLNewsDetailOperation::linksFromXMLNode(const xml::Node& article) const {
    const std::optional<xml::Node> element = lastChild(article, "links");
    // An element without children counts as no links at all, while one whose children are all
    // unusable gives an empty list.
    if (!element || element->childCount() == 0) return std::nullopt;
    KPLNewsDetailOperationResult::Links links;
    for (const xml::Node& child : element->elementsForName("link")) {
        if (auto link = linkFromXMLNode(child)) links.push_back(std::move(link));
    }
    return links;
}

std::shared_ptr<KPLNewsVideo> KPLNewsDetailOperation::videoFromXMLNode(const xml::Node& element) const {
    // A video that cannot be played is skipped like a link without an address.
    const std::optional<ns::URL> url = URLFromText(attributeText(element, "url"));
    if (!url) return nullptr;
    auto video = std::make_shared<KPLNewsVideo>();
    video->setURL(url);
    // A missing attribute equals neither text, so the video then keeps the source it was created
    // with, as it does for an unknown one.
    const std::optional<std::string> source = attributeText(element, "source");
    if (source == "youtube") {
        video->setSource(KPLNewsVideoSourceYouTube);
    } else if (source == "mp4") {
        video->setSource(KPLNewsVideoSourceMP4);
    }
    video->setCode(attributeText(element, "id"));
    video->setThumbnailURL(URLFromText(attributeText(element, "thumb")));
    return video;
}

std::shared_ptr<KPLNewsPhoto> KPLNewsDetailOperation::photoFromXMLNode(const xml::Node& element) const {
    std::optional<ns::URL> image1 = URLFromText(lastChildText(element, "thumb1"));
    std::optional<ns::URL> image2 = URLFromText(lastChildText(element, "thumb2"));
    // One image is enough; the other may stay nil, so users of a photo must test both.
    if (!image1 && !image2) return nullptr;
    auto photo = std::make_shared<KPLNewsPhoto>();
    photo->setImage1URL(std::move(image1));
    photo->setImage2URL(std::move(image2));
    photo->setAuthor(nonEmpty(lastChildText(element, "author")));
    photo->setCaption(nonEmpty(lastChildText(element, "description")));
    return photo;
}

// Only the address is required; the title is the element's text as it stands, even when empty.
std::shared_ptr<KPLNewsLink> KPLNewsDetailOperation::linkFromXMLNode(const xml::Node& element) const {
    std::optional<ns::URL> url = URLFromText(attributeText(element, "url"));
    if (!url) return nullptr;
    auto link = std::make_shared<KPLNewsLink>();
    link->setTitle(element.stringValue());
    link->setURL(std::move(url));
    return link;
}

std::optional<std::vector<std::string>> KPLNewsDetailOperation::imagesURLStringsInHTMLBody(std::string_view body) {
    // Read as HTML, so a body of several sibling elements, or one that uses HTML's named entities,
    // still gives its images.
    ns::Result<xml::Document> document = xml::Document::htmlFromString(body);
    if (!document.ok()) return std::nullopt;
    // This selects the attributes and not the images, so an image without "src" adds nothing. The
    // parser resolves entities: an address written with "&amp;" comes back with "&", and so may
    // differ from the raw body text.
    ns::Result<std::vector<xml::Node>> sources = document->nodesForXPath("//img/@src");
    if (!sources.ok() || sources->empty()) return std::nullopt;
    std::vector<std::string> addresses;
    addresses.reserve(sources->size());
    for (const xml::Node& source : *sources) addresses.push_back(source.stringValue());
    return addresses;
}

std::string KPLNewsDetailOperation::HTMLBody(std::string_view body,
                                             const std::optional<std::string>& substitutingImagesURLsWithScheme) {
    if (!substitutingImagesURLsWithScheme) return std::string(body);
    const std::optional<std::vector<std::string>> addresses = imagesURLStringsInHTMLBody(body);
    if (!addresses) return std::string(body);
    const std::string newPrefix = *substitutingImagesURLsWithScheme + "://";

    // The texts to look for: each address that has something to redirect, also in the escaped form
    // an attribute gives it ("&" written "&amp;"), longest first so that an address containing
    // another is rewritten whole.
    std::vector<std::string> targets;
    // Duplicates are judged without regard to case because the search below compares that way too;
    // a second spelling could never be the one that matches.
    const auto addTarget = [&](std::string target) {
        const bool known = std::any_of(targets.begin(), targets.end(),
                                       [&](const std::string& t) { return equalsIgnoringASCIICase(t, target); });
        if (!known) targets.push_back(std::move(target));
    };
    for (const std::string& address : *addresses) {
        if (!containsHTTPPrefix(address)) continue;
        addTarget(address);
        // The parser gave the address unescaped, so "?x=1&y=2" must also be sought as
        // "?x=1&amp;y=2", the way well-formed markup writes it.
        if (address.find('&') != std::string::npos) addTarget(ns::replacingOccurrences(address, "&", "&amp;"));
    }
    if (targets.empty()) return std::string(body);
    std::stable_sort(targets.begin(), targets.end(),
                     [](const std::string& a, const std::string& b) { return a.size() > b.size(); });

    // One pass over the body: what has been rewritten is never looked at again.
    std::string out;
    // Room for one replacement per target; this is only an estimate, and the string grows if an
    // address occurs more often.
    out.reserve(body.size() + targets.size() * newPrefix.size());
    std::size_t i = 0;
    while (i < body.size()) {
        // The whole body is searched, so the same address in a link or in plain text is rewritten
        // as well, not only the one inside the image.
        const auto match = std::find_if(targets.begin(), targets.end(), [&](const std::string& target) {
            return hasPrefixIgnoringASCIICase(body, i, target);
        });
        if (match == targets.end()) {
            out += body[i++];
            continue;
        }
        const std::string_view occurrence = body.substr(i, match->size());
        if (hasPrefixIgnoringASCIICase(occurrence, 0, kHTTPPrefix) && isAlreadyRedirected(body, i, newPrefix)) {
            out += occurrence;
        } else {
            out += redirectedAddress(occurrence, newPrefix);
        }
        i += match->size();
    }
    return out;
}
