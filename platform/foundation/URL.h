#pragma once
// ns::URL: an RFC 3986 URL reference as a value: parsed and validated on creation, resolved against a
// base, with its parts readable. Immutable and safe to share between threads.
// Keeps of the original: a text with blanks, characters outside the URL set (non-ASCII, quotes,
// angle brackets, braces, "|", "\", "^", "`"), a malformed escape or a second "#" gives nil; brackets
// only around an IPv6 host; the text is kept as written (no normalisation of case or escapes);
// `path` is percent-decoded without its trailing slash; relative references are resolved by
// libxml2 as RFC 3986 says. Differs: a resolved URL keeps only its absolute form (no separate base
// and relative part); an empty text, and a reference relative to a base without scheme, give nil.
// Left out: resource values, bookmarks, standardisation, parameter strings.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace ns {

class URL {
public:
    // The URL of an absolute or relative reference, or nil when the text is not one.
    static std::optional<URL> withString(std::string_view text);
    // The reference resolved against the base; nil when the text is not a reference or the base
    // has no scheme. An absolute text gives itself.
    static std::optional<URL> withStringRelativeTo(std::string_view text, const URL& base);
    // "file://" followed by the escaped absolute path (a relative path is taken from the current
    // directory); a trailing "/" marks a directory: given explicitly, or found on the disk.
    static URL fileURLWithPath(std::string_view path);
    static URL fileURLWithPath(std::string_view path, bool isDirectory);

    const std::string& absoluteString() const { return string_; }
    const std::optional<std::string>& scheme() const { return scheme_; }
    // The host without the brackets of an IPv6 address; nil without authority.
    const std::optional<std::string>& host() const { return host_; }
    const std::optional<int>& port() const { return port_; }
    const std::optional<std::string>& user() const { return user_; }
    const std::optional<std::string>& password() const { return password_; }
    // The path percent-decoded, without a trailing "/" (but "/" stays "/"); the escaped text when the
    // escapes do not decode to UTF-8.
    std::string path() const;
    const std::string& percentEncodedPath() const { return path_; }
    // Query and fragment as written (escapes kept); nil when the text has no "?" or "#".
    const std::optional<std::string>& query() const { return query_; }
    const std::optional<std::string>& fragment() const { return fragment_; }

    bool isFileURL() const;
    // The last component of `path` ("/" for the root, empty for an empty path).
    std::string lastPathComponent() const;
    // The text after the last "." of the last component, empty when there is none.
    std::string pathExtension() const;
    // The URL whose path has the component (escaped where needed) appended after a "/".
    URL appendingPathComponent(std::string_view component) const;

    bool operator==(const URL& other) const { return string_ == other.string_; }

private:
    URL() = default;
    static std::optional<URL> parse(std::string text);
    std::string rebuilt() const;

    std::string string_;
    std::optional<std::string> scheme_;
    // The authority ("user@host:port") as a part of `string_` (a text rebuilt for a new path keeps
    // everything before the path, so the part stays where it was).
    bool hasAuthority_ = false;
    std::size_t authorityStart_ = 0;
    std::size_t authorityLength_ = 0;
    std::optional<std::string> user_;
    std::optional<std::string> password_;
    std::optional<std::string> host_;
    std::optional<int> port_;
    std::string path_;
    std::optional<std::string> query_;
    std::optional<std::string> fragment_;
};

}  // namespace ns
