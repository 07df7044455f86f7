#pragma once
// host::DemoFeeds: the answers of the program's demo server, read from a folder of feed files and
// the folder's "routes.json", which says which file answers which request:
//
//   {"routes": [
//     {"path": "/xml/articles/", "query": {"s": "7", "start": "0"}, "file": "articles/7-0.xml"},
//     {"path": "/xml/articles/", "query": {"q": "*"}, "file": "articles/search.xml"},
//     {"path": "/thumbs/", "prefix": true, "directory": "thumbs"}
//   ]}
//
// A route answers a request whose path is its "path" (or, with "prefix", starts with it) and whose
// query holds every parameter of its "query" with that value ("*": any value; "~text": a value that
// holds the text, case and accents aside, so a search route can answer every query naming it). A "file" route
// answers that file; a "directory" route answers the file of that folder named by the rest of the
// path (one plain file name: no "/", no ".." — anything else is not found). "contentType" is
// optional (guessed from the file's extension) and "status" defaults to 200. A "file" route may
// break its answer off with "truncateAfter" (a byte count), as a server that fails halfway does.
//
// A "file" route with "items" (an XPath, such as "/kpl/articles/article") answers its file a page
// at a time (host::FeedSlice): the items from the request's "start" parameter, "step" of them
// (20 when the request gives none); other parameter names may be set with "startParameter" and
// "stepParameter". A "file" route with "timed": true answers its JSON file as a DemoTimedDocument,
// moving on with the program's clock from the load; its "items", if any, is the JSON pointer of
// the array it pages the same way. Any start is answered; past the last item the page holds none;
// a start or step that is no number is a 400. A "file" route with "startDates":
// {"format": "yyyy-MM-dd'T'HH:mm:ssxxx", "zone": "Europe/Rome"} ("zone" optional) has the
// "{{start-600}}" marks of its file written as dates at load, relative to the program's clock then
// (host::resolveStartDates), before any paging. When several routes
// answer a request, an exact path beats a prefix, then more query parameters beat fewer, then the
// earlier route wins. A request no route answers gets 404.
//
// Besides "routes.json", every "routes-NAME.json" of the folder adds its routes (read in name order
// after "routes.json"), so each area of the demo keeps its own manifest; "file" and "directory" stay
// relative to the folder. The folder is read once by `load`, which checks every route (a missing file or a malformed
// route is an error naming it); afterwards the object is immutable and thread-safe.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Result.h"
#include "platform/host/DemoTimedDocument.h"
#include "platform/host/FeedSlice.h"
#include "platform/host/LoopbackHTTPServer.h"

namespace host {

inline constexpr const char* kHostErrorDomain = "HostErrorDomain";

class DemoFeeds {
public:
    static ns::Result<std::shared_ptr<const DemoFeeds>> load(const std::string& folder);

    LoopbackHTTPServer::Answer answer(const LoopbackHTTPServer::Request& request) const;
    std::size_t routeCount() const { return routes_.size(); }

    struct Route {
        std::string path;
        bool prefix = false;
        std::vector<std::pair<std::string, std::string>> query;
        int status = 200;
        std::string contentType;  // empty: guessed from the file name
        std::string body;         // a "file" route's contents
        std::shared_ptr<const FeedSlice> slice;  // a route with "items": its file by pages
        // A "timed" route: its JSON file resolved at each request (DemoTimedDocument), paged at the
        // JSON pointer "items" when one is given.
        std::shared_ptr<const DemoTimedDocument> timed;
        std::string timedItems;
        std::string startParameter = "start";
        std::string stepParameter = "step";
        std::string directory;    // a "directory" route's folder (absolute)
        // "truncateAfter": the whole length is announced but the body breaks off after this many bytes.
        std::optional<std::size_t> truncateAfter;
    };

private:
    std::vector<Route> routes_;
};

// "text/xml; charset=utf-8", "application/json", "image/png", ... after a file name's extension.
std::string contentTypeForFileName(const std::string& name);

}  // namespace host
