#include "platform/host/ScriptRunner.h"

#include <istream>
#include <ostream>

#include "platform/foundation/StringUtilities.h"
#include "platform/host/Command.h"
#include "platform/host/CommandTable.h"
#include "platform/host/Session.h"

namespace host {

void printWarnings(Session& session, const std::string& where, std::ostream& err) {
    for (const auto& warning : session.takeWarnings()) err << "kpl: " << where << ": " << warning << "\n";
}

bool runScript(Session& session, std::istream& in, std::ostream& out, std::ostream& err, const ScriptOutput& output) {
    bool ok = true;
    std::string line;
    int number = 0;
    if (output.prompt) out << "Type a command (help lists them, quit ends).\n";
    while (true) {
        if (output.prompt) out << "kpl> " << std::flush;
        if (!std::getline(in, line)) break;
        ++number;
        auto parsed = Command::parse(line);
        if (!parsed) {
            err << "kpl: line " << number << ": " << parsed.error().localizedDescription() << "\n";
            ok = false;
            continue;
        }
        if (!*parsed) continue;
        const Command& command = **parsed;
        auto result = session.run(command);
        if (!result) {
            err << "kpl: line " << number << ": " << result.error().localizedDescription() << "\n";
            ok = false;
        }
        printWarnings(session, "line " + std::to_string(number), err);
        const bool printsScreen = command.spec().printsScreen;
        // A command that prints no screen prints what it says, quiet or not.
        if (!printsScreen || !output.quiet || command.name == "print") {
            if (!output.prompt) out << "> " << ns::trimmingWhitespaceAndNewlines(line) << "\n";
            for (const auto& message : session.takeMessages()) {
                out << message;
                if (message.empty() || message.back() != '\n') out << "\n";
            }
            if (printsScreen) out << session.screen();
            out << std::flush;
        } else {
            session.takeMessages();
        }
        if (command.name == "quit") break;
    }
    return ok;
}

}  // namespace host
