#pragma once
// host::Command: one line of a script that drives the program like a finger, and its parser.
//
//   tab TITLE            tap the tab of that title (through the More list when it sits there)
//   tap TEXT             tap what shows TEXT: a button, a bar item, a row, a segment, an alert's button
//   row SECTION ROW      tap that row of the table in front
//   more                 tap the last row of the table in front (the row that loads the next page)
//   back                 tap the back button of the navigation bar in front
//   link URL             tap a link of that address in the web page in front
//   search TEXT          type TEXT in the search field in front and tap its search button
//   rotate portrait|landscape
//   background SECONDS   the application goes to the background and stays there that long
//   foreground           the application comes back
//   memory-warning
//   wait SECONDS         time passes
//   print                print the screen
//   quit
//
// Blank lines and lines starting with "#" are no commands. A TEXT or TITLE is the rest of the line
// with its outer blanks removed; double quotes around it are dropped ("tap \"Fans' Mail\"").
#include <optional>
#include <string>

#include "platform/foundation/Result.h"

namespace host {

struct Command {
    enum class Kind { Tab, Tap, Row, More, Back, Link, Search, Rotate, Background, Foreground, MemoryWarning, Wait,
                      Print, Quit };

    Kind kind = Kind::Print;
    std::string text;  // tab, tap, link, search; "portrait" or "landscape" for rotate
    int section = 0;
    int row = 0;
    double seconds = 0;

    // nullopt for a blank or comment line; an error describing a malformed line.
    static ns::Result<std::optional<Command>> parse(const std::string& line);
};

}  // namespace host
