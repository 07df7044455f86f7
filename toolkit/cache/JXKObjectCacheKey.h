#pragma once
// JXKObjectCacheKey: the key of an object in a JXKObjectCache: a string or a URL. The memory
// location tells the two kinds apart (a URL and a string of the same text are two keys); the file
// location uses the key's description (the string, or the URL's absolute text), so both name the
// same file. A value type, ordered for use in maps and hashed (`JXKObjectCacheKeyHash`) for the
// memory location, which looks keys up in constant time without copying them.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <variant>

#include "platform/foundation/URL.h"

class JXKObjectCacheKey {
public:
    JXKObjectCacheKey(std::string string) : key_(std::move(string)) {}
    JXKObjectCacheKey(std::string_view string) : key_(std::string(string)) {}
    JXKObjectCacheKey(const char* string) : key_(std::string(string ? string : "")) {}
    JXKObjectCacheKey(ns::URL url) : key_(std::move(url)) {}

    bool isURL() const { return std::holds_alternative<ns::URL>(key_); }
    // The string itself, or the URL's absolute text.
    const std::string& description() const {
        return isURL() ? std::get<ns::URL>(key_).absoluteString() : std::get<std::string>(key_);
    }

    bool operator==(const JXKObjectCacheKey& other) const {
        return isURL() == other.isURL() && description() == other.description();
    }
    bool operator<(const JXKObjectCacheKey& other) const {
        if (isURL() != other.isURL()) return !isURL();
        return description() < other.description();
    }

private:
    std::variant<std::string, ns::URL> key_;
};

// Hashes the description and the kind, consistently with `operator==`.
struct JXKObjectCacheKeyHash {
    std::size_t operator()(const JXKObjectCacheKey& key) const noexcept {
        const std::size_t text = std::hash<std::string_view>{}(key.description());
        return key.isURL() ? ~text : text;
    }
};
