/*
 * Reads commands line by line, runs each on the session, and sends what it says and shows to one
 * stream and its errors and warnings to another. A failing line makes the final result false but
 * does not stop the script; only the end of the input or a command that ends the script does.
 */
#include "platform/host/ScriptRunner.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <istream>
#include <ostream>

#include "platform/foundation/StringUtilities.h"
#include "platform/host/Command.h"
#include "platform/host/CommandTable.h"
#include "platform/host/DemoFeeds.h"
#include "platform/host/Session.h"

namespace host {
namespace {

void printError(std::ostream& err, const std::string& where, const std::string& what) {
    err << "kpl: " << where << ": " << ns::printableText(what) << "\n";
}

}  // namespace

ns::Result<void> openScript(const std::string& path, std::ifstream& file) {
    auto cannot = [&](const std::string& why) {
        return ns::Error::withDescription(kHostErrorDomain, 2, "cannot read the script " + ns::printableText(path) + ": " + why);
    };
    // A folder opens as a file would, and reads as an empty script.
    std::error_code error;
    // The overload with an error code does not throw: a path that cannot be examined counts as no
    // folder, and opening it then gives the reason.
    if (std::filesystem::is_directory(path, error)) return cannot("it is a folder");
    file.open(path);
    if (!file) {
        // Read straight after the failed open, before another call can change errno. The first
        // letter is lowered because the text follows a colon.
        std::string why = std::strerror(errno);  // "No such file or directory"
        if (!why.empty()) why[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(why[0])));
        return cannot(why);
    }
    return {};
}

void printWarnings(Session& session, const std::string& where, std::ostream& err) {
    for (const auto& warning : session.takeWarnings()) printError(err, where, warning);
}

bool runScript(Session& session, std::istream& in, std::ostream& out, std::ostream& err, const ScriptOutput& output) {
    bool ok = true;
    std::string line;
    int number = 0;
    if (output.prompt) out << "Type a command (help lists them, quit ends).\n";
    while (true) {
        if (output.prompt) out << "kpl> " << std::flush;
        if (!std::getline(in, line)) break;
        // Counts blank and failing lines too, so the number in a message is the line's place in
        // the script.
        ++number;
        auto parsed = Command::parse(line);
        if (!parsed) {
            printError(err, "line " + std::to_string(number), parsed.error().localizedDescription());
            ok = false;
            continue;
        }
        // Parsing succeeded but the line holds no command: nothing is run or echoed.
        if (!*parsed) continue;
        const Command& command = **parsed;
        auto result = session.run(command);
        if (!result) {
            printError(err, "line " + std::to_string(number), result.error().localizedDescription());
            ok = false;
        }
        // Comes after a failed command as well, which also still shows its screen below.
        printWarnings(session, "line " + std::to_string(number), err);
        const bool printsScreen = command.spec().printsScreen;
        // A command that prints no screen prints what it says, quiet or not; the one that ends the
        // script says nothing.
        const bool says = !printsScreen && !command.spec().endsScript;
        // Under quiet, a command that prints a screen is silent unless it is `print`, while `help`
        // still shows its text.
        if (says || !output.quiet || command.name == "print") {
            if (!output.prompt) out << "> " << ns::printableText(ns::trimmingWhitespaceAndNewlines(line)) << "\n";
            for (const auto& message : session.takeMessages()) {
                out << message;
                if (message.empty() || message.back() != '\n') out << "\n";
            }
            if (printsScreen) out << session.screen();
            out << std::flush;
        } else {
            // Dropped here, or they would appear under the next command that prints.
            session.takeMessages();
        }
        if (command.spec().endsScript) break;
    }
    return ok;
}

}  // namespace host
