/*
 * Finds which tappable target a typed text means and taps it. `tapMatching` drives the rest: it
 * looks for the whole text through `candidates`, and only when that finds nothing splits a number
 * off with `numbered` and looks for the name alone. Targets are handled as pointers into the
 * caller's groups, which must outlive the call. The order `frontFirst` gives decides which of
 * several matches is the first.
 */
#include "platform/host/TargetMatching.h"

#include <algorithm>
#include <functional>

#include "platform/foundation/StringUtilities.h"
#include "platform/host/DriverErrors.h"

namespace host::driver {

std::vector<const Target*> frontFirst(const std::vector<TargetGroup>& groups) {
    std::vector<const Target*> found;
    // Groups are walked from last to first, since the last one is the front-most; the order inside
    // a group is kept.
    for (auto group = groups.rbegin(); group != groups.rend(); ++group) {
        for (const auto& target : *group) found.push_back(&target);
    }
    return found;
}

std::vector<std::pair<const Target*, std::string>> candidates(const std::vector<const Target*>& targets,
                                                             const std::string& text) {
    const std::string folded = ns::foldForSearch(text);
    // From strictest to loosest. The last level refuses an empty folded text, which every string
    // contains and which would match every target that has a text.
    const std::vector<std::function<bool(const std::string&)>> levels = {
        [&](const std::string& t) { return t == text; },
        [&](const std::string& t) { return ns::foldForSearch(t) == folded; },
        [&](const std::string& t) { return !folded.empty() && ns::contains(ns::foldForSearch(t), folded); },
    };
    for (const auto& matches : levels) {
        std::vector<std::pair<const Target*, std::string>> found;
        for (const auto* target : targets) {
            // A target enters once, with its first matching text, even when several of its texts
            // match.
            auto hit = std::ranges::find_if(target->texts, matches);
            if (hit != target->texts.end()) found.emplace_back(target, *hit);
        }
        // A stricter level hides the looser ones: with "Save" and "Save as" shown, "Save" finds
        // only the first.
        if (!found.empty()) return found;
    }
    return {};
}

std::string listOfTexts(const std::vector<const Target*>& targets) {
    std::vector<std::string> shown;
    for (const auto* target : targets) {
        for (const auto& text : target->texts) {
            if (text.empty()) continue;
            if (std::ranges::find(shown, inQuotes(text)) == shown.end()) shown.push_back(inQuotes(text));
            // The first non-empty text stands for the target; its other texts are not listed.
            break;
        }
    }
    return shown.empty() ? "nothing" : ns::join(shown, ", ");
}

std::optional<std::pair<std::string, std::size_t>> numbered(const std::string& text) {
    auto space = text.rfind(' ');
    // Needs a name before the space and one to three characters after it: "arrow 12" splits into
    // "arrow" and 12, while "Item 2024" stays whole.
    if (space == std::string::npos || space == 0 || space + 1 == text.size() || text.size() - space > 4) return std::nullopt;
    std::size_t number = 0;
    for (char c : text.substr(space + 1)) {
        if (c < '0' || c > '9') return std::nullopt;
        number = number * 10 + static_cast<std::size_t>(c - '0');
    }
    return std::pair{text.substr(0, space), number};
}

ns::Result<void> tapMatching(const std::vector<const Target*>& targets, const std::string& text, const std::string& what,
                             const std::string& listName, std::vector<std::string>& notes) {
    auto found = candidates(targets, text);
    std::size_t chosen = 0;
    std::string name = text;
    if (found.empty()) {
        // The whole text was tried first, so a target labelled "Track 2" wins over the second of
        // several "Track".
        if (auto split = numbered(text)) {
            found = candidates(targets, split->first);
            name = split->first;
            // People count from 1. "NAME 0" wraps around to the largest index, which the range
            // check below turns into an error.
            chosen = split->second - 1;
        }
    }
    if (found.empty()) {
        return notFound("no " + what + " " + inQuotes(text) + " on the screen; " + listName + ": " + listOfTexts(targets));
    }
    // Each candidate by all it shows, so rows that share a text are told apart.
    auto shows = [](const Target& t) { return inQuotes(ns::join(t.texts, " ")); };
    if (chosen >= found.size()) {
        std::vector<std::string> listed;
        for (std::size_t i = 0; i < found.size(); ++i) listed.push_back(inQuotes(name + " " + std::to_string(i + 1)) + " " + shows(*found[i].first));
        return notFound("no " + what + " " + inQuotes(text) + "; " + inQuotes(name) + " names " + ns::join(listed, ", "));
    }
    const auto& [target, matched] = found[chosen];
    // A number already says which one is meant, so the note is only for a bare name that matched
    // several.
    if (found.size() > 1 && name == text) {
        std::vector<std::string> others;
        for (std::size_t i = 1; i < found.size(); ++i) {
            others.push_back(shows(*found[i].first) + " (" + inQuotes(name + " " + std::to_string(i + 1)) + ")");
        }
        notes.push_back(inQuotes(text) + " matched " + shows(*target) + " (also " + ns::join(others, ", ") + ")");
    }
    if (!target->tap()) return notFound(what + " " + inQuotes(matched) + " does not respond");
    return {};
}

}  // namespace host::driver
