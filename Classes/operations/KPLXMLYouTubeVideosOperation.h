#pragma once
// KPLXMLYouTubeVideosOperation: decodes one answer of the video feed (an Atom document whose
// entries carry Media RSS groups) into videos, in entry order.
//
// The owner sets `XMLData` and `completionHandler` and adds the operation to its decoding queue.
// The handler is called at most once, on the main thread, while the operation waits for it: with
// the videos, or with nil and the parse error (a body that is no XML), or with nil and nil (a feed
// without entries). It is never called once the operation was seen cancelled, whatever the stage,
// so a cancelled operation never hands over a partial array.
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "Classes/Models/YouTubeVideo/KPLYouTubeVideo.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Operation.h"
#include "platform/foundation/Result.h"
#include "platform/foundation/Value.h"
#include "platform/xml/Document.h"

// The namespaces of the feed, as the operation's queries name them by prefix.
inline constexpr const char* KPLAtomNamespace = "http://www.w3.org/2005/Atom";
inline constexpr const char* KPLMediaRSSNamespace = "http://search.yahoo.com/mrss/";
inline constexpr const char* KPLVideoFeedDataNamespace = "http://schemas.kpl-videos.example/g/2005";
inline constexpr const char* KPLVideoServiceSchemaNamespace = "http://schemas.kpl-videos.example/yt/2007";

class KPLXMLYouTubeVideosOperation : public ns::Operation {
public:
    NS_CLASS_NAME(KPLXMLYouTubeVideosOperation)
    using Videos = std::vector<std::shared_ptr<KPLYouTubeVideo>>;
    using CompletionHandler = std::function<void(std::optional<Videos>, std::optional<ns::Error>)>;

    const ns::Data& XMLData() const { return XMLData_; }
    void setXMLData(ns::Data data) { XMLData_ = std::move(data); }
    void setCompletionHandler(CompletionHandler handler) { completionHandler_ = std::move(handler); }

    // "xmlns" (Atom), "media" (Media RSS), "gd" and "yt" (registered, unused by the queries).
    const xml::NamespaceMap& XMLNamespaces_();
    // The entries of "/xmlns:feed/xmlns:entry".
    ns::Result<std::vector<xml::Node>> videoNodesFromDocument_(const xml::Document& document);
    // Nil when the operation is cancelled while it walks the entries.
    std::optional<Videos> videosFromNodes_(const std::vector<xml::Node>& nodes);
    std::shared_ptr<KPLYouTubeVideo> videoFromNode_(const xml::Node& node);
    // "yyyy-MM-dd'T'HH:mm:ss.SSS'Z'" as a UTC time; nil for any other shape.
    std::optional<ns::Date> dateFromString(std::string_view text);

protected:
    void main() override;

private:
    void callHandler(std::optional<Videos> videos, std::optional<ns::Error> error);

    ns::Data XMLData_;
    CompletionHandler completionHandler_;
    std::shared_ptr<ns::DateFormatter> dateFormatter_;
    std::optional<xml::NamespaceMap> XMLNamespaces__;
};
