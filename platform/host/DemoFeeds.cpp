/*
 * Loads a folder of route manifests and answers HTTP requests from the resulting list. load goes
 * through the manifests in order while readRoute checks and fills one route at a time, and the
 * first error ends the load. Bodies of file routes are read and prepared while loading, whereas a
 * directory route reads its file at each request. answer picks one matching route by rank and
 * replies with a page of items, a rendered timed document, the fixed body or a file from the
 * directory. Answering changes no member, and the loaded object is shared as const.
 */
#include "platform/host/DemoFeeds.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "platform/foundation/Clock.h"
#include "platform/foundation/JSONSerialization.h"
#include "platform/foundation/StringUtilities.h"
#include "platform/host/DemoStartDates.h"

namespace host {
namespace {

ns::Error loadError(const std::string& what) {
    return ns::Error::withDescription(kHostErrorDomain, 1, "demo feeds: " + what);
}

// Gives nullopt for a path that is missing, is no regular file or cannot be read; an empty file
// gives an empty string. The file type is tested first because opening a directory as a stream
// succeeds on some systems.
std::optional<std::string> readFile(const std::string& path) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) return std::nullopt;
    std::ifstream file(path, std::ios::binary);
    if (!file) return std::nullopt;
    std::ostringstream contents;
    contents << file.rdbuf();
    if (file.bad()) return std::nullopt;
    return contents.str();
}

// Applied to the name a request supplies, so that it can only mean an entry directly in the
// route's directory. A zero character is refused because a path handed on as a C string would end
// there.
bool isPlainFileName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\\') == std::string::npos && name.find('\0') == std::string::npos;
}

ns::Result<DemoFeeds::Route> readRoute(const ns::Value& entry, std::size_t index, const std::string& folder) {
    const std::string where = "route " + std::to_string(index);
    if (!entry.isDictionary()) return loadError(where + " is not an object");
    DemoFeeds::Route route;
    const auto* path = entry["path"].string();
    if (!path || !ns::hasPrefix(*path, "/")) return loadError(where + " needs a \"path\" starting with \"/\"");
    route.path = *path;
    route.prefix = entry["prefix"].boolValue().value_or(false);
    // Values are stored as plain text here; "*" and a leading "~" get their meaning in
    // DemoFeeds::answer.
    if (entry.contains("query")) {
        const auto* query = entry["query"].dictionary();
        if (!query) return loadError(where + ": \"query\" is not an object");
        for (const auto& [name, value] : *query) {
            auto text = value.toString();
            if (!text) return loadError(where + ": query value of \"" + name + "\" is not a string");
            route.query.emplace_back(name, *text);
        }
    }
    if (entry.contains("status")) {
        auto status = entry["status"].integerValue();
        if (!status || *status < 100 || *status > 599) return loadError(where + ": \"status\" is not an HTTP status");
        route.status = static_cast<int>(*status);
    }
    if (const auto* type = entry["contentType"].string()) route.contentType = *type;
    if (entry.contains("truncateAfter")) {
        auto bytes = entry["truncateAfter"].integerValue();
        if (!bytes || *bytes < 0) return loadError(where + ": \"truncateAfter\" is not a byte count");
        route.truncateAfter = static_cast<std::size_t>(*bytes);
    }
    const auto* file = entry["file"].string();
    const auto* directory = entry["directory"].string();
    // Equal answers mean that both or neither were given, and each is an error, so exactly one of
    // the two pointers is set from here on.
    if ((file != nullptr) == (directory != nullptr)) return loadError(where + " needs either \"file\" or \"directory\"");
    // Compares whole path parts: "a/../b.xml" is refused, while "a..b.xml" is an ordinary name.
    // Empty and absolute paths are refused as well.
    auto insideFolder = [](const std::string& relative) {
        return !relative.empty() && relative.front() != '/' &&
               std::ranges::none_of(ns::split(relative, "/"), [](const std::string& part) { return part == ".."; });
    };
    if (file) {
        if (!insideFolder(*file)) return loadError(where + ": \"file\" must stay inside the demo folder");
        auto body = readFile(folder + "/" + *file);
        if (!body) return loadError(where + ": cannot read " + *file);
        route.body = std::move(*body);
        // Start dates are resolved once, against the clock at load time. This has to happen before
        // the body is turned into a timed document or a slice, since both are made from the text
        // as it is then.
        if (entry.contains("startDates")) {
            const ns::Value& dates = entry["startDates"];
            const auto* format = dates["format"].string();
            if (!dates.isDictionary() || !format) return loadError(where + ": \"startDates\" needs a \"format\"");
            const auto* zone = dates["zone"].string();
            auto resolved = resolveStartDates(route.body, ns::Clock::current().now(), *format,
                                              zone ? *zone : std::string("Europe/Rome"));
            if (!resolved) return loadError(where + ": " + *file + ": " + resolved.error().localizedDescription());
            route.body = std::move(*resolved);
        }
        // Just for file routes: a directory route without a type keeps it empty, and answer then
        // chooses by the name of the file served.
        if (route.contentType.empty()) route.contentType = contentTypeForFileName(*file);
        // A timed route keeps its items path in timedItems and gets no slice, so a route has a
        // slice or a timed document but not both.
        if (entry["timed"].boolValue().value_or(false)) {
            auto timed = DemoTimedDocument::make(route.body);
            if (!timed) return loadError(where + ": " + *file + ": " + timed.error().localizedDescription());
            route.timed = std::make_shared<const DemoTimedDocument>(std::move(*timed));
            if (const auto* items = entry["items"].string()) route.timedItems = *items;
            if (const auto* name = entry["startParameter"].string()) route.startParameter = *name;
            if (const auto* name = entry["stepParameter"].string()) route.stepParameter = *name;
        } else if (const auto* items = entry["items"].string()) {
            auto slice = FeedSlice::make(route.body, *items);
            if (!slice) return loadError(where + ": " + *file + ": " + slice.error().localizedDescription());
            route.slice = std::make_shared<const FeedSlice>(std::move(*slice));
            if (const auto* name = entry["startParameter"].string()) route.startParameter = *name;
            if (const auto* name = entry["stepParameter"].string()) route.stepParameter = *name;
        } else if (entry.contains("items")) {
            return loadError(where + ": \"items\" is not an XPath string");
        }
    } else {
        // The file name is what follows the route's path in the request, and an exact route would
        // leave nothing to follow.
        if (!route.prefix) return loadError(where + ": a \"directory\" route needs \"prefix\"");
        if (!insideFolder(*directory)) return loadError(where + ": \"directory\" must stay inside the demo folder");
        route.directory = folder + "/" + *directory;
    }
    return route;
}

// "routes.json" first, then every "routes-NAME.json" of the folder in name order.
std::vector<std::string> manifestNames(const std::string& folder) {
    std::vector<std::string> names;
    // A folder that cannot be opened gives no names instead of an exception, and load then reports
    // that routes.json cannot be read.
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        auto name = entry.path().filename().string();
        // "routes-" and ".json" take 12 characters together, so a longer name has at least one
        // between them; "routes-.json" is left out.
        if (name == "routes.json" || (ns::hasPrefix(name, "routes-") && name.size() > 12 &&
                                      name.compare(name.size() - 5, 5, ".json") == 0)) {
            names.push_back(name);
        }
    }
    std::ranges::sort(names, [](const std::string& a, const std::string& b) {
        // Directory order is unspecified, hence the sort. Plain text order would put
        // "routes-a.json" ahead of "routes.json", because "-" comes before "." in ASCII, so the
        // main manifest is handled first.
        if ((a == "routes.json") != (b == "routes.json")) return a == "routes.json";
        return a < b;
    });
    return names;
}

}  // namespace

// Upper case in the extension makes no difference: "PHOTO.JPG" is image/jpeg. A name without a
// dot, or with an extension not listed, is plain bytes.
std::string contentTypeForFileName(const std::string& name) {
    auto dot = name.rfind('.');
    std::string extension = dot == std::string::npos ? std::string() : ns::split(name.substr(dot + 1), "/").front();
    for (auto& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (extension == "xml") return "text/xml; charset=utf-8";
    if (extension == "json") return "application/json";
    if (extension == "html" || extension == "htm") return "text/html; charset=utf-8";
    if (extension == "png") return "image/png";
    if (extension == "jpg" || extension == "jpeg") return "image/jpeg";
    if (extension == "gif") return "image/gif";
    if (extension == "pdf") return "application/pdf";
    if (extension == "txt") return "text/plain; charset=utf-8";
    return "application/octet-stream";
}

ns::Result<std::shared_ptr<const DemoFeeds>> DemoFeeds::load(const std::string& folder) {
    auto feeds = std::make_shared<DemoFeeds>();
    auto manifests = manifestNames(folder);
    // manifestNames sorts routes.json to the front if the folder has it, so looking at the first
    // name is enough.
    if (manifests.empty() || manifests.front() != "routes.json") return loadError("cannot read " + folder + "/routes.json");
    for (const auto& name : manifests) {
        auto manifest = readFile(folder + "/" + name);
        if (!manifest) return loadError("cannot read " + folder + "/" + name);
        auto json = ns::JSONSerialization::JSONObjectWithData(std::string_view(*manifest));
        if (!json) return loadError(name + " is not JSON: " + json.error().localizedDescription());
        const auto* routes = (*json)["routes"].array();
        if (!routes) return loadError(name + " has no \"routes\" list");
        for (std::size_t i = 0; i < routes->size(); ++i) {
            auto route = readRoute((*routes)[i], i, folder);
            // Route numbers start at 0 in each manifest, so the message needs the manifest's name
            // to be clear. The error is built directly because loadError would put its "demo
            // feeds: " prefix in front a second time.
            if (!route) return ns::Error::withDescription(kHostErrorDomain, 1, route.error().localizedDescription() + " (" + name + ")");
            feeds->routes_.push_back(std::move(*route));
        }
    }
    return std::shared_ptr<const DemoFeeds>(std::move(feeds));
}

LoopbackHTTPServer::Answer DemoFeeds::answer(const LoopbackHTTPServer::Request& request) const {
    const Route* best = nullptr;
    // An exact path outranks a prefix whatever their queries: (true, 0) is greater than (false,
    // 3). Between routes of the same kind, more query constraints win. The length of a prefix does
    // not count.
    auto rank = [](const Route& route) { return std::make_pair(!route.prefix, route.query.size()); };
    for (const auto& route : routes_) {
        bool pathMatches = route.prefix ? ns::hasPrefix(request.path, route.path) || request.path == route.path
                                        : request.path == route.path;
        if (!pathMatches) continue;
        // A constrained parameter has to be present, also for "*", which then takes whatever value
        // it has. "~text" matches a value that contains the text once both are folded for search;
        // a lone "~" is compared literally.
        bool queryMatches = std::ranges::all_of(route.query, [&](const auto& constraint) {
            auto value = request.queryValue(constraint.first);
            if (!value) return false;
            if (constraint.second == "*" || *value == constraint.second) return true;
            return constraint.second.size() > 1 && constraint.second.front() == '~' &&
                   ns::contains(ns::foldForSearch(*value), ns::foldForSearch(constraint.second.substr(1)));
        });
        if (!queryMatches) continue;
        // Equal ranks keep the route loaded first, so routes.json goes before the other manifests,
        // and a longer prefix must be listed ahead of a shorter one that also matches.
        if (!best || rank(route) > rank(*best)) best = &route;
    }
    if (!best) return LoopbackHTTPServer::Answer::text("not found", 404);
    if (best->slice || (best->timed && !best->timedItems.empty())) {
        // A missing parameter takes the fallback, but one that is present must be a whole unsigned
        // number: an empty value, "-1", "12x" and a number too large for size_t each give nullopt
        // and so the 400 answer below.
        auto number = [&](const std::string& name, std::size_t fallback) -> std::optional<std::size_t> {
            auto value = request.queryValue(name);
            if (!value) return fallback;
            std::size_t n = 0;
            auto [end, error] = std::from_chars(value->data(), value->data() + value->size(), n);
            if (error != std::errc() || end != value->data() + value->size()) return std::nullopt;
            return n;
        };
        auto start = number(best->startParameter, 0);
        auto step = number(best->stepParameter, 20);
        if (!start || !step) {
            return LoopbackHTTPServer::Answer::text(best->startParameter + " and " + best->stepParameter + " must be numbers", 400);
        }
        // Tested first because the condition above lets a timed route in without a slice, and the
        // last line of this block uses the slice without checking it.
        if (best->timed) {
            return LoopbackHTTPServer::Answer::text(best->timed->render(request, best->timedItems, *start, *step),
                                                    best->status, best->contentType);
        }
        return LoopbackHTTPServer::Answer::text(best->slice->slice(*start, *step), best->status, best->contentType);
    }
    if (best->timed) return LoopbackHTTPServer::Answer::text(best->timed->render(request), best->status, best->contentType);
    // By now the route has neither slice nor timed document, so an empty directory means a fixed
    // body read while loading.
    if (best->directory.empty()) {
        auto answer = LoopbackHTTPServer::Answer::text(best->body, best->status, best->contentType);
        answer.truncateAfter = best->truncateAfter;
        return answer;
    }
    // For a route "/img/" the request "/img/a.png" leaves "a.png". With the route written as
    // "/img" it would leave "/a.png", which the next check refuses, so the path of a directory
    // route should end in "/".
    std::string name = request.path.substr(std::min(best->path.size(), request.path.size()));
    if (!isPlainFileName(name)) return LoopbackHTTPServer::Answer::text("not found", 404);
    // Read at each request, so a file changed or added in the directory is served without loading
    // the routes again.
    auto body = readFile(best->directory + "/" + name);
    if (!body) return LoopbackHTTPServer::Answer::text("not found", 404);
    return LoopbackHTTPServer::Answer::text(std::move(*body), best->status,
                                            best->contentType.empty() ? contentTypeForFileName(name) : best->contentType);
}

}  // namespace host
