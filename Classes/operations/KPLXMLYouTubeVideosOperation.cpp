#include "Classes/operations/KPLXMLYouTubeVideosOperation.h"

#include "platform/dispatch/Queue.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/TimeZone.h"
#include "platform/xml/Node.h"

namespace {

// The string value of the last child element of that name in the Atom namespace, whatever prefix
// the feed gives it; nil when there is none.
std::optional<std::string> lastChildText(const xml::Node& node, std::string_view name, const xml::NamespaceMap& namespaces) {
    auto children = node.nodesForXPath("xmlns:" + std::string(name), namespaces);
    if (!children.ok() || children->empty()) return std::nullopt;
    return children->back().stringValue();
}

// The address of the first node the query selects, when it begins with "http" (so https too).
std::optional<ns::URL> firstHTTPAddress(const xml::Node& node, std::string_view path, const xml::NamespaceMap& namespaces) {
    auto first = node.firstNodeForXPath(path, namespaces);
    if (!first.ok() || !*first) return std::nullopt;
    std::string text = (*first)->stringValue();
    if (text.rfind("http", 0) != 0) return std::nullopt;
    return ns::URL::withString(text);
}

}  // namespace

const xml::NamespaceMap& KPLXMLYouTubeVideosOperation::XMLNamespaces_() {
    if (!XMLNamespaces__) {
        XMLNamespaces__ = xml::NamespaceMap{
            {"xmlns", KPLAtomNamespace},
            {"media", KPLMediaRSSNamespace},
            {"gd", KPLVideoFeedDataNamespace},
            {"yt", KPLVideoServiceSchemaNamespace},
        };
    }
    return *XMLNamespaces__;
}

ns::Result<std::vector<xml::Node>> KPLXMLYouTubeVideosOperation::videoNodesFromDocument_(const xml::Document& document) {
    return document.nodesForXPath("/xmlns:feed/xmlns:entry", XMLNamespaces_());
}

std::optional<KPLXMLYouTubeVideosOperation::Videos> KPLXMLYouTubeVideosOperation::videosFromNodes_(
    const std::vector<xml::Node>& nodes) {
    Videos videos;
    videos.reserve(nodes.size());
    for (const auto& node : nodes) {
        videos.push_back(videoFromNode_(node));
        if (isCancelled()) return std::nullopt;
    }
    return videos;
}

std::shared_ptr<KPLYouTubeVideo> KPLXMLYouTubeVideosOperation::videoFromNode_(const xml::Node& node) {
    auto video = std::make_shared<KPLYouTubeVideo>();
    if (auto published = lastChildText(node, "published", XMLNamespaces_())) video->setDate(dateFromString(*published));
    video->setTitle(lastChildText(node, "title", XMLNamespaces_()));
    video->setURL(firstHTTPAddress(node, "media:group/media:player/@url", XMLNamespaces_()));
    video->setIconURL(firstHTTPAddress(node, "media:group/media:thumbnail/@url", XMLNamespaces_()));
    return video;
}

std::optional<ns::Date> KPLXMLYouTubeVideosOperation::dateFromString(std::string_view text) {
    if (!dateFormatter_) {
        dateFormatter_ = std::make_shared<ns::DateFormatter>();
        dateFormatter_->setDateFormat("yyyy-MM-dd'T'HH:mm:ss.SSS'Z'");
        dateFormatter_->setLocale(ns::Locale("en_US_POSIX"));
        dateFormatter_->setTimeZone(ns::TimeZone::utc());
    }
    return dateFormatter_->dateFromString(text);
}

void KPLXMLYouTubeVideosOperation::callHandler(std::optional<Videos> videos, std::optional<ns::Error> error) {
    if (!completionHandler_ || isCancelled()) return;
    auto handler = std::move(completionHandler_);
    completionHandler_ = nullptr;
    // The operation waits for the handler, so the videos are read on the main thread only after
    // this thread has stopped touching them.
    dispatch::Queue::main()->sync([&] { handler(std::move(videos), std::move(error)); });
}

void KPLXMLYouTubeVideosOperation::main() {
    if (isCancelled()) return;
    auto document = xml::Document::fromData(XMLData_);
    if (!document.ok()) {
        callHandler(std::nullopt, document.error());
        return;
    }
    // Well-formed but not a feed (an error or sign-in page): not an empty feed either.
    if (document->rootElement().localName() != "feed") {
        callHandler(std::nullopt, ns::Error(xml::kXMLDocumentErrorDomain, xml::kXMLDocumentErrorMalformed));
        return;
    }
    auto nodes = videoNodesFromDocument_(*document);
    if (isCancelled()) return;
    if (nodes.ok() && !nodes->empty()) {
        auto videos = videosFromNodes_(*nodes);
        if (videos) callHandler(std::move(videos), std::nullopt);
        return;
    }
    callHandler(std::nullopt, nodes.ok() ? std::nullopt : std::optional<ns::Error>(nodes.error()));
}
