#pragma once
// host::Options: the program's command line.
//
//   kpl [--device phone|tablet] [--orientation portrait|landscape] [--home DIR]
//       [--demo | --connect-to HOST:PORT:ADDR:PORT ...] [--cacert FILE ...]
//       [--script FILE|-] [-v] [--quiet]
//   kpl --help | --version
//
// --demo is the default when no --connect-to is given; the two exclude each other. --connect-to
// may be repeated. --cacert names a PEM file of certificates trusted for https besides the system's
// (--demo trusts the demo server's own); it may be repeated. --script - reads the commands from
// standard input.
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Result.h"

namespace host {

struct Options {
    enum class Device { Phone, Tablet };
    enum class Orientation { Portrait, Landscape };

    Device device = Device::Phone;
    Orientation orientation = Orientation::Portrait;
    std::optional<std::string> home;
    bool demo = true;
    std::vector<std::string> connectTo;
    // PEM files of certificates trusted besides the system's.
    std::vector<std::string> caCertificateFiles;
    // A file of commands, or "-" for standard input; nullopt: launch, settle, print and exit.
    std::optional<std::string> script;
    bool verbose = false;
    bool quiet = false;
    bool showHelp = false;     // --help (or -h): print `help()` and exit 0
    bool showVersion = false;  // --version

    // A bad option is an error whose description says what is wrong.
    static ns::Result<Options> parse(const std::vector<std::string>& arguments);
    static ns::Result<Options> parse(int argc, char** argv);
    static const char* usage();
    // The options, the script commands, the environment read and the exit codes.
    static std::string help();
};

}  // namespace host
