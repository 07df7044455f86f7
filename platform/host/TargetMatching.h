#pragma once
// How the screen driver matches a text to what a finger can tap: exactly, then in other case,
// then contained (case and accents aside); "NAME N" for the Nth of several. Internal to
// platform/host.
#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/foundation/Result.h"
#include "platform/host/ScreenScan.h"

namespace host::driver {

// Every target, front-most view first and in reading order within a view.
std::vector<const Target*> frontFirst(const std::vector<TargetGroup>& groups);

// The targets a text could mean, at the first level that has any: the text exactly, then in other
// case, then contained (case and accents aside). Each comes with the text of it that matched.
std::vector<std::pair<const Target*, std::string>> candidates(const std::vector<const Target*>& targets,
                                                             const std::string& text);

// The texts shown by the targets, once each, for an error that says what is there.
std::string listOfTexts(const std::vector<const Target*>& targets);

// The text split into a name and a number at its end ("forwardToolbarArrow 2"), if it ends so.
std::optional<std::pair<std::string, std::size_t>> numbered(const std::string& text);

// Taps the target the text means; a note tells which one when several could be meant, and how to
// reach the others: "NAME N" taps the Nth of them.
ns::Result<void> tapMatching(const std::vector<const Target*>& targets, const std::string& text, const std::string& what,
                             const std::string& listName, std::vector<std::string>& notes);

}  // namespace host::driver
