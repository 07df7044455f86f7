#pragma once
// host::DemoTimedDocument: a JSON answer of the demo server that moves on with the program's clock
// and answers "what changed since" requests, for feeds that follow something as it happens (a match
// day). The document is JSON with a few "$" keys, resolved at each request against the seconds
// passed since the document was loaded (the demo's start, read from ns::Clock):
//
//   {"$date": -600, "$format": "yyyy-MM-dd HH:mm:ss", "$zone": "Europe/Rome"}
//       becomes the text of the instant 600 s before the start ("$format" and "$zone" optional:
//       those are the defaults; the locale is always "en_US_POSIX").
//   {"$cases": [{"from": 0, "value": 1}, {"from": 60, "value": 2}]}
//       becomes the value of the last case whose "from" has passed (nothing before the first).
//   an array element or object member that is an object with "$from": 30 is left out until 30 s
//       have passed, one with "$until": 90 from then on; one with
//       "$newerThan": {"parameter": "since", "at": 45} is left out when the request carries "since"
//       as a date (read with the same "$format" and "$zone" as "$date") at or after the instant
//       45 s after the start, to whole seconds. The "$" keys themselves are never answered.
//
// Anything else is answered as it stands. `items` (a JSON pointer such as "/vqs/multilive") pages
// the array there by the request's start and step parameters, after the rest is resolved.
//
// Threads: immutable once loaded; `render` may run on the server's threads at once.
#include <optional>
#include <string>

#include "platform/foundation/Result.h"
#include "platform/foundation/Value.h"
#include "platform/host/LoopbackHTTPServer.h"

namespace host {

class DemoTimedDocument {
public:
    // Parses the text; the clock's present becomes the document's start.
    static ns::Result<DemoTimedDocument> make(std::string_view json);

    // The document as the request sees it now, as JSON text.
    std::string render(const LoopbackHTTPServer::Request& request) const;
    // The same with the array at the JSON pointer `items` cut to `step` elements from `start`.
    std::string render(const LoopbackHTTPServer::Request& request, const std::string& items, std::size_t start,
                       std::size_t step) const;
    // The same, resolved at `elapsed` seconds after the start.
    ns::Value resolve(const LoopbackHTTPServer::Request& request, double elapsed) const;

    double start() const { return start_; }

private:
    DemoTimedDocument(ns::Value document, double start) : document_(std::move(document)), start_(start) {}

    ns::Value document_;
    double start_ = 0;
};

}  // namespace host
