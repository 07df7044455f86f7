/*
 * Turns one line of a script into a command, or into an error that says how the command is used.
 * The first word is looked up in the command table, and the entry's argument shape decides how the
 * rest is read: as one text, one of several choices, indices, seconds or words. The entry's
 * argument string is both shown in the usage message and read as data, since its words or its
 * "|"-separated choices set what is accepted. Parsing keeps no state between lines, and errors
 * come back as results.
 */
#include "platform/host/Command.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "platform/foundation/StringUtilities.h"
#include "platform/host/CommandTable.h"
#include "platform/host/DemoFeeds.h"

namespace host {
namespace {

ns::Error commandError(const std::string& what) { return ns::Error::withDescription(kHostErrorDomain, 3, what); }

// A number of a command that takes indices ("row 0 3"), or the error that says what is wrong with it.
ns::Result<int> parseIndex(const std::string& word, const std::string& name, const std::string& usage) {
    int value = 0;
    auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    const bool whole = end == word.data() + word.size();
    // A number that overflows is still consumed to its end, so 99999999999 gets its own message
    // here, while -99999999999 falls through to the "from 0 up" one.
    if (whole && error == std::errc::result_out_of_range && word.front() != '-') {
        return commandError(name + " takes numbers up to " + std::to_string(INT_MAX) + ": " + word + " is too large; " + usage);
    }
    // "3x" stops at the x and is not whole, and "+3" fails too, since from_chars takes no plus
    // sign.
    if (!whole || error != std::errc() || value < 0) return commandError(name + " takes numbers from 0 up; " + usage);
    return value;
}

// A number of seconds from 0 to the command's largest, or the error that says what is wrong with it.
ns::Result<double> parseSeconds(const std::string& word, const CommandSpec& spec, const std::string& usage) {
    double value = 0;
    auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    const bool whole = end == word.data() + word.size();
    // from_chars accepts "nan", which would slip past the comparison with 0 below, so it is
    // refused here. Out of range is let through to be sorted out next.
    if (!whole || (error != std::errc() && error != std::errc::result_out_of_range) || std::isnan(value)) {
        return commandError(spec.name + " needs a number of seconds; " + usage);
    }
    // Out of range is a number too large (HUGE_VAL, with its sign) or too small to tell from 0.
    if (error == std::errc::result_out_of_range) value = std::strtod(word.c_str(), nullptr);
    // By now "-1e999" is minus infinity and stops here, while "1e-999" has become 0 or nearly so
    // and passes.
    if (value < 0) return commandError(spec.name + " takes seconds from 0 up; " + usage);
    if (!(value <= spec.largestSeconds)) {
        return commandError(spec.name + " takes at most " + secondsText(spec.largestSeconds) + " at a time; " + usage);
    }
    return value;
}

// Takes off one outer pair of quotes. The length check keeps a lone quote as it is, and "" becomes
// empty text.
std::string unquoted(std::string text) {
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"') return text.substr(1, text.size() - 2);
    return text;
}

// Splits at spaces and tabs, a run of them counting as one. Quotes do not hold words together
// here.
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

// A blank line or one starting with # succeeds with an empty optional, so callers must tell
// "nothing to run" from an error.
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
            // One number is needed for each word of the argument string: "a b" takes exactly two.
            if (arguments.size() != names.size()) return commandError(usage);
            for (const auto& argument : arguments) {
                auto index = parseIndex(argument, word, usage);
                if (!index) return index.error();
                command.indices.push_back(*index);
            }
            break;
        }
        case ArgumentShape::Seconds: {
            if (arguments.size() != 1) return commandError(word + " needs a number of seconds; " + usage);
            auto seconds = parseSeconds(arguments[0], *spec, usage);
            if (!seconds) return seconds.error();
            command.seconds = *seconds;
            break;
        }
        // Each name but the last takes one word, and the last takes all that remains, inner blanks
        // included. With two names, 2 "a  b" gives 2 and a  b.
        case ArgumentShape::Words: {
            auto names = wordsOf(spec->arguments);
            if (arguments.size() < names.size() || names.empty()) return commandError(usage);
            std::string remaining = rest;
            for (std::size_t i = 0; i + 1 < names.size(); ++i) {
                command.words.push_back(arguments[i]);
                // The remainder starts with the current argument because it is trimmed after each
                // cut, so the argument's length is the right place to cut.
                remaining = ns::trimmingWhitespace(remaining.substr(arguments[i].size()));
            }
            command.words.push_back(unquoted(remaining));
            break;
        }
    }
    return std::optional<Command>(command);
}

// Needs a name that is in the table, as parse sets it, because the lookup's result is dereferenced
// unchecked.
const CommandSpec& Command::spec() const { return *findCommand(name); }

}  // namespace host
