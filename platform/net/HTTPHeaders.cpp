/*
 * Keeps header fields in a vector and finds them by a linear, case-blind scan. Setting and adding
 * both look a name up before appending, which holds each name to one field and preserves first-set
 * order.
 */
#include "platform/net/HTTPHeaders.h"

#include <algorithm>

namespace net {

namespace {
// Folds ASCII letters only, independent of the locale; other bytes must match exactly.
char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
}  // namespace

bool HTTPHeaders::namesEqual(std::string_view a, std::string_view b) {
    // Sizes are compared first because this form of std::equal reads as many characters from `b`
    // as `a` has.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return lower(x) == lower(y); });
}

HTTPHeaders::HTTPHeaders(std::initializer_list<Field> fields) {
    // Goes through `set`, so of two names differing only in case the later value wins.
    for (const auto& [name, value] : fields) set(name, value);
}

const HTTPHeaders::Field* HTTPHeaders::find(std::string_view name) const {
    for (const auto& field : fields_) {
        if (namesEqual(field.first, name)) return &field;
    }
    return nullptr;
}

HTTPHeaders::Field* HTTPHeaders::find(std::string_view name) {
    return const_cast<Field*>(static_cast<const HTTPHeaders*>(this)->find(name));
}

std::optional<std::string> HTTPHeaders::value(std::string_view name) const {
    if (const Field* field = find(name)) return field->second;
    return std::nullopt;
}

void HTTPHeaders::set(std::string_view name, std::string_view value) {
    if (Field* field = find(name)) {
        field->second = std::string(value);
    } else {
        fields_.emplace_back(std::string(name), std::string(value));
    }
}

void HTTPHeaders::add(std::string_view name, std::string_view value) {
    if (Field* field = find(name)) {
        field->second += ", ";
        field->second += value;
    } else {
        fields_.emplace_back(std::string(name), std::string(value));
    }
}

void HTTPHeaders::remove(std::string_view name) {
    std::erase_if(fields_, [&](const Field& field) { return namesEqual(field.first, name); });
}

}  // namespace net
