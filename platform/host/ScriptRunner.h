#pragma once
// host::runScript: plays a script on a session, one command a line, and prints what each shows:
// the line echoed ("> row 0 0") above its screen, or above what a command that prints no screen
// has to say (`help`, `pasteboard`), so a script's output splits by command; errors and warnings
// go to the error stream with the line's number. At a prompt a person sees what they typed, so
// nothing is echoed there. What a line holds that is no text (control characters, bytes that are
// not UTF-8) is echoed and named in errors escaped ("\x1b", "\xff"), so the output stays valid
// UTF-8 that does nothing to a terminal. Main thread only.
#include <fstream>
#include <iosfwd>
#include <string>

#include "platform/foundation/Result.h"

namespace host {

class Session;

struct ScriptOutput {
    bool quiet = false;   // screens only for `print` (what the other commands say still shows)
    bool prompt = false;  // ask for each line ("kpl> ") and echo nothing
};

// Opens the script file at `path` into `file`; an error says why it cannot be read ("cannot read
// the script DIR: it is a folder").
ns::Result<void> openScript(const std::string& path, std::ifstream& file);
// Returns whether every command succeeded.
bool runScript(Session& session, std::istream& in, std::ostream& out, std::ostream& err, const ScriptOutput& output);
// What the commands warned of, after `where` ("line 3", "--orientation landscape").
void printWarnings(Session& session, const std::string& where, std::ostream& err);

}  // namespace host
