#pragma once
// net::HTTPHeaders: the header fields of a request or a response. Names compare without regard to
// case and keep the spelling they were first given; a name given twice by a response keeps one
// field whose values are joined by ", ", as the platform's header dictionaries do. Fields keep the
// order they were first set in. A value type.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace net {

class HTTPHeaders {
public:
    using Field = std::pair<std::string, std::string>;

    HTTPHeaders() = default;
    HTTPHeaders(std::initializer_list<Field> fields);

    // The value of a field, nullopt when absent.
    std::optional<std::string> value(std::string_view name) const;
    bool contains(std::string_view name) const { return find(name) != nullptr; }
    // Sets a field, replacing any value it had (the name keeps its first spelling).
    void set(std::string_view name, std::string_view value);
    // Appends to a field: a present value becomes "old, new"; an absent one is set.
    void add(std::string_view name, std::string_view value);
    void remove(std::string_view name);

    const std::vector<Field>& fields() const { return fields_; }
    bool empty() const { return fields_.empty(); }
    std::size_t size() const { return fields_.size(); }

    bool operator==(const HTTPHeaders& other) const = default;

    static bool namesEqual(std::string_view a, std::string_view b);

private:
    const Field* find(std::string_view name) const;
    Field* find(std::string_view name);

    std::vector<Field> fields_;
};

}  // namespace net
