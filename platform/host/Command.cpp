#include "platform/host/Command.h"

#include <charconv>
#include <cmath>
#include <map>

#include "platform/foundation/StringUtilities.h"
#include "platform/host/DemoFeeds.h"

namespace host {
namespace {

ns::Error commandError(const std::string& what) { return ns::Error::withDescription(kHostErrorDomain, 3, what); }

std::optional<int> parseIndex(const std::string& word) {
    int value = 0;
    auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (error != std::errc() || end != word.data() + word.size() || value < 0) return std::nullopt;
    return value;
}

std::optional<double> parseSeconds(const std::string& word) {
    double value = 0;
    auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (error != std::errc() || end != word.data() + word.size() || !std::isfinite(value) || value < 0) {
        return std::nullopt;
    }
    return value;
}

std::string unquoted(std::string text) {
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"') return text.substr(1, text.size() - 2);
    return text;
}

}  // namespace

ns::Result<std::optional<Command>> Command::parse(const std::string& line) {
    std::string trimmed = ns::trimmingWhitespaceAndNewlines(line);
    if (trimmed.empty() || trimmed.front() == '#') return std::optional<Command>();
    auto blank = trimmed.find_first_of(" \t");
    std::string word = trimmed.substr(0, blank);
    std::string rest = blank == std::string::npos ? std::string() : ns::trimmingWhitespace(trimmed.substr(blank));
    std::vector<std::string> arguments;
    for (auto& piece : ns::split(rest, " ")) {
        if (!piece.empty()) arguments.push_back(piece);
    }

    static const std::map<std::string, Kind, std::less<>> kinds = {
        {"tab", Kind::Tab},       {"tap", Kind::Tap},
        {"row", Kind::Row},       {"more", Kind::More},
        {"back", Kind::Back},     {"link", Kind::Link},
        {"search", Kind::Search}, {"rotate", Kind::Rotate},
        {"background", Kind::Background}, {"foreground", Kind::Foreground},
        {"memory-warning", Kind::MemoryWarning}, {"wait", Kind::Wait},
        {"print", Kind::Print},   {"quit", Kind::Quit},
    };
    auto found = kinds.find(word);
    if (found == kinds.end()) return commandError("unknown command \"" + word + "\"");
    Command command;
    command.kind = found->second;
    switch (command.kind) {
        case Kind::Tab:
        case Kind::Tap:
        case Kind::Link:
        case Kind::Search:
            command.text = unquoted(rest);
            if (command.text.empty()) return commandError(word + " needs a text");
            break;
        case Kind::Row: {
            auto section = arguments.size() == 2 ? parseIndex(arguments[0]) : std::nullopt;
            auto row = arguments.size() == 2 ? parseIndex(arguments[1]) : std::nullopt;
            if (!section || !row) return commandError("row needs a section and a row number");
            command.section = *section;
            command.row = *row;
            break;
        }
        case Kind::Rotate:
            if (rest != "portrait" && rest != "landscape") return commandError("rotate takes portrait or landscape");
            command.text = rest;
            break;
        case Kind::Background:
        case Kind::Wait: {
            auto seconds = arguments.size() == 1 ? parseSeconds(arguments[0]) : std::nullopt;
            if (!seconds) return commandError(word + " needs a number of seconds");
            command.seconds = *seconds;
            break;
        }
        case Kind::More:
        case Kind::Back:
        case Kind::Foreground:
        case Kind::MemoryWarning:
        case Kind::Print:
        case Kind::Quit:
            if (!rest.empty()) return commandError(word + " takes nothing after it");
            break;
    }
    return std::optional<Command>(command);
}

}  // namespace host
