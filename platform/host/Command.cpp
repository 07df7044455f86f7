#include "platform/host/Command.h"

#include <charconv>
#include <cmath>

#include "platform/foundation/StringUtilities.h"
#include "platform/host/CommandTable.h"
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

std::vector<std::string> wordsOf(const std::string& text) {
    std::vector<std::string> words;
    std::string word;
    for (char c : text) {
        if (c == ' ' || c == '\t') {
            if (!word.empty()) words.push_back(std::move(word));
            word.clear();
        } else {
            word += c;
        }
    }
    if (!word.empty()) words.push_back(std::move(word));
    return words;
}

std::string usageOf(const CommandSpec& spec) {
    return spec.arguments.empty() ? spec.name : spec.name + " " + spec.arguments;
}

}  // namespace

ns::Result<std::optional<Command>> Command::parse(const std::string& line) {
    std::string trimmed = ns::trimmingWhitespaceAndNewlines(line);
    if (trimmed.empty() || trimmed.front() == '#') return std::optional<Command>();
    auto blank = trimmed.find_first_of(" \t");
    std::string word = trimmed.substr(0, blank);
    std::string rest = blank == std::string::npos ? std::string() : ns::trimmingWhitespace(trimmed.substr(blank));
    std::vector<std::string> arguments = wordsOf(rest);

    const CommandSpec* spec = findCommand(word);
    if (!spec) {
        std::string message = "unknown command \"" + word + "\"";
        if (auto nearest = nearestCommandName(word)) message += "; did you mean \"" + *nearest + "\"?";
        return commandError(message + " (help lists the commands)");
    }
    Command command;
    command.name = spec->name;
    const std::string usage = "usage: " + usageOf(*spec);
    switch (spec->shape) {
        case ArgumentShape::None:
            if (!rest.empty()) return commandError(word + " takes nothing after it");
            break;
        case ArgumentShape::OptionalText:
            command.text = unquoted(rest);
            break;
        case ArgumentShape::Text:
            command.text = unquoted(rest);
            if (command.text.empty()) return commandError(word + " needs " + spec->arguments + "; " + usage);
            break;
        case ArgumentShape::Choice: {
            auto choices = ns::split(spec->arguments, "|");
            if (arguments.size() != 1 || std::find(choices.begin(), choices.end(), arguments[0]) == choices.end()) {
                return commandError(word + " takes " + ns::join(choices, ", ") + "; " + usage);
            }
            command.text = arguments[0];
            break;
        }
        case ArgumentShape::Indices: {
            auto names = wordsOf(spec->arguments);
            if (arguments.size() != names.size()) return commandError(usage);
            for (const auto& argument : arguments) {
                auto index = parseIndex(argument);
                if (!index) return commandError(word + " takes numbers from 0 up; " + usage);
                command.indices.push_back(*index);
            }
            break;
        }
        case ArgumentShape::Seconds: {
            auto seconds = arguments.size() == 1 ? parseSeconds(arguments[0]) : std::nullopt;
            if (!seconds) return commandError(word + " needs a number of seconds; " + usage);
            command.seconds = *seconds;
            break;
        }
        case ArgumentShape::Words: {
            auto names = wordsOf(spec->arguments);
            if (arguments.size() < names.size() || names.empty()) return commandError(usage);
            std::string remaining = rest;
            for (std::size_t i = 0; i + 1 < names.size(); ++i) {
                command.words.push_back(arguments[i]);
                remaining = ns::trimmingWhitespace(remaining.substr(arguments[i].size()));
            }
            command.words.push_back(unquoted(remaining));
            break;
        }
    }
    return std::optional<Command>(command);
}

const CommandSpec& Command::spec() const { return *findCommand(name); }

}  // namespace host
