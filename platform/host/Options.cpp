#include "platform/host/Options.h"

#include "platform/host/DemoFeeds.h"
#include "platform/net/HTTPURLProtocol.h"

namespace host {
namespace {

ns::Error optionError(const std::string& what) {
    return ns::Error::withDescription(kHostErrorDomain, 2, what);
}

}  // namespace

const char* Options::usage() {
    return "usage: kpl [--device phone|tablet] [--orientation portrait|landscape] [--home DIR]\n"
           "           [--demo | --connect-to HOST:PORT:ADDR:PORT ...] [--script FILE|-] [-v] [--quiet]\n";
}

ns::Result<Options> Options::parse(int argc, char** argv) {
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
    return parse(arguments);
}

ns::Result<Options> Options::parse(const std::vector<std::string>& arguments) {
    Options options;
    bool demoAsked = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        auto value = [&]() -> std::optional<std::string> {
            if (i + 1 >= arguments.size()) return std::nullopt;
            return arguments[++i];
        };
        if (argument == "--device") {
            auto device = value();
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
            if (!home || home->empty()) return optionError("--home takes a folder");
            options.home = *home;
        } else if (argument == "--demo") {
            demoAsked = true;
        } else if (argument == "--connect-to") {
            auto mapping = value();
            if (!mapping || !net::HTTPURLProtocol::parseHostMapping(*mapping)) {
                return optionError("--connect-to takes HOST:PORT:ADDR:PORT");
            }
            options.connectTo.push_back(*mapping);
        } else if (argument == "--script") {
            auto script = value();
            if (!script || script->empty()) return optionError("--script takes a file, or - for standard input");
            options.script = *script;
        } else if (argument == "-v") {
            options.verbose = true;
        } else if (argument == "--quiet") {
            options.quiet = true;
        } else {
            return optionError("unknown option " + argument);
        }
    }
    if (demoAsked && !options.connectTo.empty()) return optionError("--demo and --connect-to exclude each other");
    options.demo = options.connectTo.empty();
    return options;
}

}  // namespace host
