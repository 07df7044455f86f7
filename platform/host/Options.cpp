/*
 * Turns the words of the command line into an Options value, or into an error at the first word it
 * cannot take, and builds the usage and help texts. The argc form of parse only gathers the words
 * for the other form, which walks them once from left to right. The choice between the demo server
 * and host mappings needs the whole line, so it is settled after that walk. File and folder names
 * are checked only for being there and not empty. The help text opens with the usage text and
 * takes its command list from commandHelp().
 */
#include "platform/host/Options.h"

#include "platform/host/CommandTable.h"
#include "platform/host/DemoFeeds.h"
#include "platform/host/Session.h"
#include "platform/net/HTTPURLProtocol.h"

namespace host {
namespace {

// Every error of parse has the same domain and code, so only the description tells one bad option
// from another.
ns::Error optionError(const std::string& what) {
    return ns::Error::withDescription(kHostErrorDomain, 2, what);
}

}  // namespace

const char* Options::usage() {
    return "usage: kpl [--device phone|tablet] [--orientation portrait|landscape] [--home DIR]\n"
           "           [--demo | --connect-to HOST:PORT:ADDR:PORT ...] [--cacert FILE ...]\n"
           "           [--script FILE|-] [-v] [--quiet]\n"
           "       kpl --help | --version\n";
}

std::string Options::help() {
    // The cast drops any fraction and makes to_string print a plain whole number; from a
    // floating-point value it would print six decimals. Both places in the text that name the
    // bound use this one string, so they cannot differ.
    const std::string bound = std::to_string(static_cast<int>(Session::kSettleBound));
    // usage() is a plain C string, and + does not join two of those; making the first operand a
    // std::string lets the rest of the chain append.
    return std::string(usage()) +
           "\n"
           "Runs the football news application headless and prints its screen as text. Without --script\n"
           "it launches, lets the screen settle, prints it and exits; with one it plays one command a\n"
           "line and prints the screen after each.\n"
           "\n"
           "Options:\n"
           "  --device phone|tablet      the device to play (default phone)\n"
           "  --orientation portrait|landscape\n"
           "                             how the device is held at launch (default portrait)\n"
           "  --home DIR                 the application's home folder (caches, documents, settings)\n"
           "  --demo                     answer every feed from the built-in demo server (the default)\n"
           "  --connect-to HOST:PORT:ADDR:PORT\n"
           "                             send HOST:PORT to ADDR:PORT instead (repeatable; no demo server)\n"
           "  --cacert FILE              also trust the PEM certificates of FILE for https (repeatable);\n"
           "                             --demo trusts the demo server's own certificate\n"
           "  --script FILE|-            read commands from FILE, or - for standard input (a prompt on a terminal)\n"
           "  -v                         log every request to standard error: the program's clock, the\n"
           "                             method and address, the status, and a failure's error\n"
           "  --quiet                    print the screen only for print commands\n"
           "  -h, --help                 print this help\n"
           "  --version                  print the application's version\n"
           "\n"
           "Commands (one a line; blank lines and lines starting with # are skipped):\n" +
           commandHelp() +
           "\n"
           "The launch and each command wait for every load in flight, whichever command started it (a\n"
           "print or help too), but at most " + bound + " s of real time, even while answers keep coming: the\n"
           "screen then shows the loads as they stand (a download's progress, a placeholder), standard\n"
           "error says so, the loads go on, and later commands see them land. At the end of the script\n"
           "(or at quit) the program stops the loads still in flight and exits within the same " + bound + " s.\n"
           "\n"
           "Environment:\n"
           "  KPL_HOME         the home folder when --home is not given (default: $HOME/.local/share/kpl);\n"
           "                   remove it, or give a new --home, to start fresh\n"
           "  KPL_MAIN_BUNDLE  run on another build's main bundle folder: its parameters, sections and contents\n"
           "\n"
           "Exit status: 0 when every command succeeded; 1 when a command failed, the application did\n"
           "not launch, or settings changed, a message sent, a share made or a picture saved in the run\n"
           "could not be saved (standard error says why); 2 for bad options, a home folder that is a file\n"
           "or a link that leads to no folder, or has one in its path, or a script that cannot be read.\n";
}

ns::Result<Options> Options::parse(int argc, char** argv) {
    std::vector<std::string> arguments;
    // Starts at 1 because argv[0] is the program's name. With no further words the list is empty
    // and parse returns the defaults.
    for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
    return parse(arguments);
}

ns::Result<Options> Options::parse(const std::vector<std::string>& arguments) {
    Options options;
    bool demoAsked = false;
    // Counts by index, not by iterator or range, because value() below moves `i` on past an
    // option's value.
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // Takes the word after the option and steps `i` onto it, so the loop does not read it as
        // an option again. At the end of the line it gives nullopt and leaves `i` alone. The word
        // is taken whatever it looks like: `--home --demo` sets the home to "--demo" and does not
        // ask for the demo.
        auto value = [&]() -> std::optional<std::string> {
            if (i + 1 >= arguments.size()) return std::nullopt;
            return arguments[++i];
        };
        if (argument == "--device") {
            auto device = value();
            // An empty optional equals no string, so a missing value ends in the same error as a
            // wrong one, with no check of its own.
            if (device == "phone") {
                options.device = Device::Phone;
            } else if (device == "tablet") {
                options.device = Device::Tablet;
            } else {
                return optionError("--device takes phone or tablet");
            }
        } else if (argument == "--orientation") {
            auto orientation = value();
            if (orientation == "portrait") {
                options.orientation = Orientation::Portrait;
            } else if (orientation == "landscape") {
                options.orientation = Orientation::Landscape;
            } else {
                return optionError("--orientation takes portrait or landscape");
            }
        } else if (argument == "--home") {
            auto home = value();
            // `!home` must come first: it keeps home-> from being used on an empty optional. When
            // the option is given twice, the later folder replaces the earlier.
            if (!home || home->empty()) return optionError("--home takes a folder");
            options.home = *home;
        } else if (argument == "--demo") {
            // Only noted here, since a --connect-to may still follow; the clash is looked for
            // after the loop.
            demoAsked = true;
        } else if (argument == "--connect-to") {
            auto mapping = value();
            // The mapping is parsed only to learn whether it is well formed. The result is
            // dropped, and the text itself is kept in the order given.
            if (!mapping || !net::HTTPURLProtocol::parseHostMapping(*mapping)) {
                return optionError("--connect-to takes HOST:PORT:ADDR:PORT");
            }
            options.connectTo.push_back(*mapping);
        } else if (argument == "--cacert") {
            auto file = value();
            if (!file || file->empty()) return optionError("--cacert takes a file of PEM certificates");
            options.caCertificateFiles.push_back(*file);
        } else if (argument == "--script") {
            auto script = value();
            if (!script || script->empty()) return optionError("--script takes a file, or - for standard input");
            options.script = *script;
        } else if (argument == "-v") {
            options.verbose = true;
        } else if (argument == "--quiet") {
            options.quiet = true;
        } else if (argument == "--help" || argument == "-h") {
            // Does not end the walk: a bad word later in the line still makes parse return an
            // error instead of these options.
            options.showHelp = true;
        } else if (argument == "--version") {
            options.showVersion = true;
        } else {
            // Options are compared as whole words, so `--home=DIR` and a bare file name end here
            // too.
            return optionError("unknown option " + argument);
        }
    }
    // Needs its own flag, because options.demo is true by default and cannot show whether --demo
    // was really given.
    if (demoAsked && !options.connectTo.empty()) return optionError("--demo and --connect-to exclude each other");
    // With no mapping the demo is on, whether or not --demo was given; a single `--connect-to`
    // turns it off.
    options.demo = options.connectTo.empty();
    return options;
}

}  // namespace host
