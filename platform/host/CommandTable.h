#pragma once
// host::CommandTable: every script command the program knows, one entry each: its name, the
// arguments it takes (how its line is parsed and how help shows them), one line of help, and what
// it does to the session. A new command is one more entry in `commandTable()`; parsing, `help`,
// `--help` and the suggestions for a mistyped name follow from it.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/Result.h"

namespace host {

class Session;
struct Command;

// How the rest of a command's line is read.
enum class ArgumentShape {
    None,     // nothing may follow
    Text,     // the rest of the line, not empty, outer quotes dropped: Command::text
    Choice,   // one of the words of `arguments` separated by "|": Command::text
    Indices,  // one number (0 or more) per word of `arguments`: Command::indices
    Seconds,  // one number of seconds, from 0 to the entry's largestSeconds: Command::seconds
    Words,    // one word per word of `arguments`, the last one taking the rest: Command::words
    OptionalText,  // like Text, but the line may end with the name: Command::text empty
};

struct CommandSpec {
    std::string name;
    ArgumentShape shape = ArgumentShape::None;
    std::string arguments;  // as help shows them: "SECTION ROW", "portrait|landscape", "TEXT"
    std::string help;       // one line
    // Plays the command on the session; an error says what could not be done (nothing changed).
    std::function<ns::Result<void>(Session&, const Command&)> run;
    // Whether the screen is printed after the command (help prints its text instead).
    bool printsScreen = true;
    // What `help NAME` adds below the command's line (the values a command takes), if anything.
    std::function<std::string()> details;
    // For ArgumentShape::Seconds: the most seconds the command takes; a larger number is refused.
    double largestSeconds = 0;
    // Whether the command ends the script. It does not settle: the end of the run cuts what is in
    // flight, as at the end of the script, rather than waiting for it first.
    bool endsScript = false;
};

// The most one `wait` lets pass. On the live screens the clock's time costs real time: the list or
// the match refreshes and asks the server every 30 to 60 s of the clock, each time in a few
// milliseconds. Six hours at the most frequent refresh take about 6 s, well within a minute on a
// slower machine too (a whole day took over 30 s on a loaded one); other screens cost nothing.
inline constexpr double kLargestWait = 6 * 3600;
// The most one `background` lasts. Nothing runs meanwhile, so its length costs nothing. Whatever
// the numbers, neither command takes the clock past the latest date a property list holds
// (ns::PropertyListSerialization::kLatestDate), where dates could no longer be stored.
inline constexpr double kLargestBackground = 3650 * 86400.0;

// A number of seconds as help and the errors state it: "43200 seconds (12 hours)".
std::string secondsText(double seconds);

// The commands in the order help lists them.
const std::vector<CommandSpec>& commandTable();
const CommandSpec* findCommand(std::string_view name);
// The command whose name is nearest to a mistyped word, when one is near enough to be meant.
std::optional<std::string> nearestCommandName(std::string_view word);
// One line per command: its name and arguments, then its help, aligned.
std::string commandHelp();
// The line of one command, with its details; an error names the nearest command for an unknown one.
ns::Result<std::string> commandHelp(const std::string& name);

}  // namespace host
