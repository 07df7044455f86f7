#include "platform/host/ScriptRunner.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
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

std::string hexEscape(const char* format, unsigned value) {
    char text[12];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// The text with every control character escaped ("\t", "\x1b", C1 ones as "\u009b") and every
// byte that is not part of valid UTF-8 as "\xNN"; the rest, any script's letters, as it is.
std::string escapedText(std::string_view text) {
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x20 || byte == 0x7F) {
            out += byte == '\t' ? std::string("\\t") : hexEscape("\\x%02x", byte);
            ++i;
            continue;
        }
        const std::size_t length = byte < 0x80 ? 1 : byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 0;
        if (length == 0 || i + length > text.size() || !ns::isValidUTF8(text.substr(i, length))) {
            out += hexEscape("\\x%02x", byte);
            ++i;
            continue;
        }
        if (byte == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0) {
            out += hexEscape("\\u%04x", static_cast<unsigned char>(text[i + 1]));  // U+0080 to U+009F
        } else {
            out.append(text.substr(i, length));
        }
        i += length;
    }
    return out;
}

void printError(std::ostream& err, const std::string& where, const std::string& what) {
    err << "kpl: " << where << ": " << escapedText(what) << "\n";
}

}  // namespace

ns::Result<void> openScript(const std::string& path, std::ifstream& file) {
    auto cannot = [&](const std::string& why) {
        return ns::Error::withDescription(kHostErrorDomain, 2, "cannot read the script " + escapedText(path) + ": " + why);
    };
    // A folder opens as a file would, and reads as an empty script.
    std::error_code error;
    if (std::filesystem::is_directory(path, error)) return cannot("it is a folder");
    file.open(path);
    if (!file) {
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
        ++number;
        auto parsed = Command::parse(line);
        if (!parsed) {
            printError(err, "line " + std::to_string(number), parsed.error().localizedDescription());
            ok = false;
            continue;
        }
        if (!*parsed) continue;
        const Command& command = **parsed;
        auto result = session.run(command);
        if (!result) {
            printError(err, "line " + std::to_string(number), result.error().localizedDescription());
            ok = false;
        }
        printWarnings(session, "line " + std::to_string(number), err);
        const bool printsScreen = command.spec().printsScreen;
        // A command that prints no screen prints what it says, quiet or not.
        if (!printsScreen || !output.quiet || command.name == "print") {
            if (!output.prompt) out << "> " << escapedText(ns::trimmingWhitespaceAndNewlines(line)) << "\n";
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
