#pragma once
// host::ApplicationMain: the platform's application main function, as the program's `main` calls it.
// It reads the command line (host::Options), plays the device it names, sets up the network (the
// demo feeds on a loopback server by default, or the given host mappings), makes the application
// delegate (from `delegateClassName`, else from the main interface file, see host::Session),
// launches the application and lets it settle. Without a script it prints the screen and returns;
// with one it runs the commands one a line, printing "> command" and the screen after each (only
// on `print` with --quiet), until the end of the script or `quit`; then the application terminates.
//
// Returns the process's exit status: 0, 1 when the launch or a command failed (each failure is
// written to standard error with its line number) or when settings changed, a message sent or a
// share made in the run could not be written by its end (each said on standard error), 2 for a bad
// command line (a home folder that is a file or a link that leads to no folder, or has one in its
// path, included: refused before anything starts).
// Only the principal class of the platform is supported: any other principal class name fails.
#include <optional>
#include <string>

namespace host {

int ApplicationMain(int argc, char** argv, const std::optional<std::string>& principalClassName,
                    const std::optional<std::string>& delegateClassName);

}  // namespace host
