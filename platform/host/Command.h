#pragma once
// host::Command: one line of a script that drives the program like a finger, parsed after the
// command table (host::CommandTable), which says what each command takes and does.
//
// Blank lines and lines starting with "#" are no commands. A TEXT is the rest of the line with its
// outer blanks removed; double quotes around it are dropped ("tap \"Fans' Mail\"").
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Result.h"

namespace host {

struct CommandSpec;

struct Command {
    std::string name;                // "tab", "row", ...
    std::string text;                // a text, or the choice of a command that takes one
    std::vector<int> indices;        // the numbers of a command that takes indices ("row 0 3": 0, 3)
    std::vector<std::string> words;  // the words of a command that takes several (the last holds the rest)
    double seconds = 0;

    // nullopt for a blank or comment line; an error describing a malformed line (an unknown
    // command's error names the nearest command there is).
    static ns::Result<std::optional<Command>> parse(const std::string& line);
    // The table's entry for this command (never null for a parsed command).
    const CommandSpec& spec() const;
};

}  // namespace host
