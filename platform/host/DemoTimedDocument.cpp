/*
 * Answers a JSON document whose content changes with the time since it was loaded. `make` parses
 * the text once and notes the clock; each `render` then builds a new value from the stored one
 * through `Resolver`, cuts one array to a page if asked, and writes the result as JSON. The stored
 * document is not changed by this, so each request is resolved from the same source.
 */
#include "platform/host/DemoTimedDocument.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/Clock.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/JSONSerialization.h"
#include "platform/foundation/StringUtilities.h"

namespace host {
namespace {

constexpr const char* kDefaultFormat = "yyyy-MM-dd HH:mm:ss";
constexpr const char* kDefaultZone = "Europe/Rome";

// Serves both directions: `resolve` writes "$date" values with it and `shows` reads the request's
// date with it, each taking "$format" and "$zone" from its own object. An unknown zone name falls
// back to UTC.
std::shared_ptr<ns::DateFormatter> formatterFor(const ns::Value& spec) {
    auto formatter = std::make_shared<ns::DateFormatter>();
    const auto* format = spec["$format"].string();
    formatter->setDateFormat(format ? *format : kDefaultFormat);
    const auto* zoneName = spec["$zone"].string();
    formatter->setTimeZone(ns::TimeZone::withName(zoneName ? *zoneName : kDefaultZone).value_or(ns::TimeZone::utc()));
    formatter->setLocale(ns::Locale("en_US_POSIX"));
    return formatter;
}

// Resolves the document for one request at one moment. `resolve` walks the tree and `shows` is
// asked by the enclosing object or array, so conditions on the root itself are not looked at.
struct Resolver {
    const LoopbackHTTPServer::Request& request;
    double start;
    double elapsed;

    // Whether an element or member shows now, by its "$from", "$until" and "$newerThan".
    bool shows(const ns::Value& value) const {
        if (!value.isDictionary()) return true;
        // The span includes its start and excludes its end: with "$from" 60 and "$until" 120 an
        // element shows at 60 and is gone at 120.
        if (auto from = value["$from"].doubleValue(); from && elapsed < *from) return false;
        if (auto until = value["$until"].doubleValue(); until && elapsed >= *until) return false;
        const ns::Value& newer = value["$newerThan"];
        if (newer.isDictionary()) {
            const auto* parameter = newer["parameter"].string();
            auto at = newer["at"].doubleValue();
            auto since = parameter ? request.queryValue(*parameter) : std::nullopt;
            if (since && at) {
                // With `start` 1000.7 and "at" 10 the change counts as second 1010: a request
                // naming 1010 doesn't get it, one naming 1009 does. A missing or unreadable date
                // hides nothing.
                auto date = formatterFor(newer)->dateFromString(*since);
                // The feed writes whole seconds: a change is newer when its second is later.
                if (date && std::floor(start + *at) <= date->timeIntervalSinceReferenceDate()) return false;
            }
        }
        return true;
    }

    // An empty result means the value is absent for now, and the enclosing object or array leaves
    // it out instead of writing null.
    std::optional<ns::Value> resolve(const ns::Value& value) const {
        if (const auto* dictionary = value.dictionary()) {
            if (dictionary->contains("$date")) {
                auto offset = value["$date"].doubleValue();
                if (!offset) return std::nullopt;
                return ns::Value(formatterFor(value)->stringFromDate(ns::Date(start + *offset)));
            }
            if (const auto* cases = value["$cases"].array()) {
                const ns::Value* chosen = nullptr;
                // The last case already reached wins, so cases belong in ascending order: with
                // "from" 0, 30 and 60, the second is chosen at 45 seconds.
                for (const auto& c : *cases) {
                    auto from = c["from"].doubleValue();
                    if (from && *from <= elapsed) chosen = &c["value"];
                }
                if (!chosen) return std::nullopt;
                // The chosen value is resolved in turn, so a case may itself hold dates or further
                // cases.
                return resolve(*chosen);
            }
            ns::Value::Dictionary out;
            for (const auto& [key, member] : *dictionary) {
                // Keys starting with "$" are instructions to the resolver and don't reach the
                // answer.
                if (ns::hasPrefix(key, "$") || !shows(member)) continue;
                if (auto resolved = resolve(member)) out.emplace(key, std::move(*resolved));
            }
            return ns::Value(std::move(out));
        }
        if (const auto* array = value.array()) {
            ns::Value::Array out;
            for (const auto& element : *array) {
                if (!shows(element)) continue;
                if (auto resolved = resolve(element)) out.push_back(std::move(*resolved));
            }
            return ns::Value(std::move(out));
        }
        return value;
    }
};

// The value at a JSON pointer ("/a/b"), or nil.
ns::Value* valueAtPointer(ns::Value& root, const std::string& pointer) {
    ns::Value* at = &root;
    for (const auto& part : ns::split(pointer, "/")) {
        if (part.empty()) continue;
        // Steps go through objects only; a pointer into an array, such as "/list/0", finds
        // nothing.
        auto* dictionary = at->dictionary();
        if (!dictionary) return nullptr;
        auto found = dictionary->find(part);
        if (found == dictionary->end()) return nullptr;
        at = &found->second;
    }
    return at;
}

}  // namespace

ns::Result<DemoTimedDocument> DemoTimedDocument::make(std::string_view json) {
    auto document = ns::JSONSerialization::JSONObjectWithData(json);
    if (!document) return document.error();
    // The clock at this moment is the zero point for the document's offsets and conditions.
    return DemoTimedDocument(std::move(*document), ns::Clock::current().now());
}

ns::Value DemoTimedDocument::resolve(const LoopbackHTTPServer::Request& request, double elapsed) const {
    return Resolver{request, start_, elapsed}.resolve(document_).value_or(ns::Value());
}

std::string DemoTimedDocument::render(const LoopbackHTTPServer::Request& request) const {
    // An empty pointer skips the paging, so the two zeros have no effect.
    return render(request, {}, 0, 0);
}

std::string DemoTimedDocument::render(const LoopbackHTTPServer::Request& request, const std::string& items,
                                      std::size_t start, std::size_t step) const {
    ns::Value answer = resolve(request, ns::Clock::current().now() - start_);
    if (!items.empty()) {
        // Paging comes after resolving, so hidden elements don't count towards `start` or `step`.
        // If the pointer leads to no array, the answer goes out whole.
        if (auto* paged = valueAtPointer(answer, items); paged && paged->array()) {
            auto& array = *paged->array();
            const std::size_t begin = std::min(start, array.size());
            // Limiting `step` to what is left avoids an overflow in `start + step`. Of 25 items,
            // start 20 and step 20 give items 20 to 24, and start 30 gives an empty page.
            const std::size_t end = begin + std::min(step, array.size() - begin);
            array = ns::Value::Array(array.begin() + static_cast<std::ptrdiff_t>(begin),
                                     array.begin() + static_cast<std::ptrdiff_t>(end));
        }
    }
    return ns::JSONSerialization::stringWithJSONObject(answer).valueOr(std::string("{}"));
}

}  // namespace host
