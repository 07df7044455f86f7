/*
 * Holds the table of script commands and the functions that search it, format it as help and
 * suggest names for mistyped words. Each entry ties a command's word and argument shape to a
 * lambda that turns the parsed Command into calls on the session, the application, the settings or
 * the pasteboard. A lambda reads just the Command field that its shape fills, so shape and lambda
 * have to change together. Errors of the driver are passed on as they come, while refusals made
 * here go through sessionError. The table is built on first use and stays constant, so pointers
 * into it remain valid while the program runs.
 */
#include "platform/host/CommandTable.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "platform/host/Command.h"
#include "platform/host/DemoFeeds.h"
#include "platform/host/SettingsPage.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/PropertyListSerialization.h"
#include "platform/foundation/TimeZone.h"
#include "platform/host/Session.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Application.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/ScreenPrinter.h"

namespace host {
namespace {

// Code 5 stands for a command that could not be played; the demo feeds report under the same
// domain with code 1.
ns::Error sessionError(const std::string& what) { return ns::Error::withDescription(kHostErrorDomain, 5, what); }

// Whatever is not "up", "top" or "bottom" scrolls down, so this relies on the Choice shape having
// turned away other words. A direction added to the entry's argument list needs its own line here
// too.
ScreenDriver::ScrollDirection scrollDirection(const std::string& word) {
    if (word == "up") return ScreenDriver::ScrollDirection::Up;
    if (word == "top") return ScreenDriver::ScrollDirection::Top;
    if (word == "bottom") return ScreenDriver::ScrollDirection::Bottom;
    return ScreenDriver::ScrollDirection::Down;
}

// The application's page in the device's Settings, as its main bundle declares it.
ns::Result<SettingsPage> settingsPage() { return SettingsPage::ofBundle(*ns::Bundle::mainBundle()); }

// What the general pasteboard holds, as `pasteboard` prints it.
std::string pasteboardText() {
    const auto& text = ui::Pasteboard::generalPasteboard()->string();
    // A pasteboard holding an empty string still prints as quoted text; the other sentence is for
    // one that holds no string.
    return text ? "pasteboard: " + ui::ScreenDescription::quote(*text) : "the pasteboard is empty";
}

// Whether the clock may move by the command's seconds: it stays a day short of the latest date a
// property list holds, where the application could store no date (a day, for the settling after
// each command and the dates it keeps of times a little ahead). No time at all always passes, also
// once that settling has taken the clock a little past the mark.
ns::Result<void> clockMayMove(Session& s, const Command& c) {
    const double stored = ns::PropertyListSerialization::kLatestDate;
    const double latest = stored - 86400;
    const double now = s.clock().now();
    // With 100 seconds left before the mark, 100 passes and 101 is refused.
    if (c.seconds == 0 || now + c.seconds <= latest) return {};
    ns::DateFormatter formatter;
    formatter.setDateFormat("yyyy-MM-dd HH:mm:ss");
    // The message below says "UTC", so the formatter must not follow the zone of the machine.
    formatter.setTimeZone(ns::TimeZone::utc());
    // Rounding down gives a number the check accepts when it is typed back: with 90.7 seconds left
    // the message offers 90. Past the mark the difference is negative and becomes 0, the one
    // length that still passes.
    return sessionError(c.name + " would take the clock within a day of " + formatter.stringFromDate(ns::Date(stored)) +
                        " UTC, the latest date the application can store: at most " +
                        secondsText(std::max(0.0, std::floor(latest - now))) + " may pass from now");
}

// The order of the entries is the order of the help list and also decides between equally near
// names in nearestCommandName. The values after a lambda are printsScreen, details, largestSeconds
// and endsScript, by position, so an entry that sets a later one has to spell out those before it.
std::vector<CommandSpec> makeTable() {
    using Shape = ArgumentShape;
    // Asks for the application when a command runs, not while the table is built, so parsing and
    // help can use the table without touching the application.
    auto application = [] { return ui::Application::sharedApplication(); };
    // The lambdas read indices and words without checking their number. They rely on the parser
    // giving one per word of the argument text, so "SECTION ROW" stands for two indices and "N"
    // for one.
    return {
        {"tab", Shape::Text, "TITLE", "tap the tab of that title (through the More list when it sits there)",
         [](Session& s, const Command& c) { return s.driver().tapTab(c.text); }},
        {"tap", Shape::Text, "TEXT",
         "tap what shows TEXT: a button, bar item, tab, segment, picker row, table row, alert button or a control's part",
         [](Session& s, const Command& c) { return s.driver().tap(c.text); }},
        {"row", Shape::Indices, "SECTION ROW", "tap that row of the table in front, scrolled to first (numbers as printed)",
         [](Session& s, const Command& c) { return s.driver().tapRow(c.indices[0], c.indices[1]); }},
        {"accessory", Shape::Indices, "SECTION ROW", "tap the accessory button of that row of the table in front",
         [](Session& s, const Command& c) { return s.driver().tapAccessory(c.indices[0], c.indices[1]); }},
        {"hold", Shape::Indices, "SECTION ROW", "long press that row of the table in front: its menu shows (then tap Copy)",
         [](Session& s, const Command& c) { return s.driver().holdRow(c.indices[0], c.indices[1]); }},
        {"more", Shape::None, "", "tap the last row of the table in front (the row that loads the next page)",
         [](Session& s, const Command&) { return s.driver().tapLastRow(); }},
        {"cell", Shape::Indices, "N", "tap cell N (from 0) of the grid in front, brought into view first",
         [](Session& s, const Command& c) { return s.driver().tapCell(c.indices[0]); }},
        {"swipe", Shape::Choice, "left|right", "sweep the paging view in front: left shows the next page, right the previous",
         [](Session& s, const Command& c) { return s.driver().swipe(c.text == "left"); }},
        {"scroll", Shape::Choice, "down|up|top|bottom", "drag the table in front a screen down or up, or to its top or bottom",
         [](Session& s, const Command& c) { return s.driver().scroll(scrollDirection(c.text)); }},
        {"back", Shape::None, "", "tap the back button of the navigation bar in front",
         [](Session& s, const Command&) { return s.driver().tapBack(); }},
        {"dismiss", Shape::None, "", "close the action sheet, menu or popover in front as a tap beside it does",
         [](Session& s, const Command&) { return s.driver().dismiss(); }},
        {"link", Shape::Text, "N|URL", "follow link number N of the web page in front, or its link to URL",
         [](Session& s, const Command& c) { return s.driver().tapLink(c.text); }},
        {"search", Shape::Text, "TEXT", "type TEXT in the search field in front and tap its search button",
         [](Session& s, const Command& c) { return s.driver().search(c.text); }},
        {"rotate", Shape::Choice, "portrait|landscape", "turn the device",
         [application](Session& s, const Command& c) -> ns::Result<void> {
             // "landscape" means LandscapeLeft; a script has no word for the other side. When
             // rotate returns false the command still succeeds, with a warning that names the
             // orientation kept.
             if (!s.driver().rotate(c.text == "landscape" ? ui::InterfaceOrientation::LandscapeLeft
                                                          : ui::InterfaceOrientation::Portrait)) {
                 // As on the device, turning it is no fault: the screen in front just keeps its way.
                 s.warn("the screen in front stays in " + std::string(ui::nameOf(application()->statusBarOrientation())) +
                        ": it does not turn to " + c.text);
             }
             return {};
         }},
        {"background", Shape::Seconds, "SECONDS",
         "the application goes to the background and stays there that long, suspended: nothing runs meanwhile; at most " +
             secondsText(kLargestBackground),
         [application](Session& s, const Command& c) -> ns::Result<void> {
             // Checked before the application leaves the foreground, so that a refused length
             // changes nothing, as CommandSpec::run states for errors.
             if (auto clockMoves = clockMayMove(s, c); !clockMoves) return clockMoves.error();
             application()->enterBackground();
             // Finishes what entering the background set off while the clock still shows the old
             // time. Left to the settling after the command, that work would run with the whole
             // pause already over.
             s.settle();
             // Suspended, as on the device: the time passes at once, and what fell due meanwhile runs
             // when the session settles after the command, once (a timer that missed fire dates
             // fires once).
             s.clock().setNow(s.clock().now() + c.seconds);
             return {};
         },
         true, nullptr, kLargestBackground},
        {"foreground", Shape::None, "", "the application comes back from the background",
         [application](Session&, const Command&) -> ns::Result<void> {
             auto app = application();
             ns::Result<void> result;
             if (app->applicationState() != ui::ApplicationState::Background) {
                 result = sessionError("the application is not in the background");
             }
             app->enterForeground();
             return result;
         }},
        {"memory-warning", Shape::None, "", "the system warns the application that memory is low",
         [application](Session&, const Command&) -> ns::Result<void> {
             application()->receiveMemoryWarning();
             return {};
         }},
        {"setting", Shape::Words, "KEY VALUE",
         "change one of the application's settings as the device's Settings does, and announce it (help setting lists them)",
         [](Session&, const Command& c) -> ns::Result<void> {
             auto page = settingsPage();
             if (!page) return page.error();
             // The first word is the key and the second takes the rest of the line, so a value may
             // contain blanks. An error here ends the command before the defaults are written or
             // anything is posted.
             auto value = page->valueFor(c.words[0], c.words[1]);
             if (!value) return value.error();
             (void)ns::UserDefaults::standardUserDefaults()->setObject(*value, c.words[0]);
             // Posted after the write, because an observer that reads the defaults in response
             // should find the new value.
             ns::NotificationCenter::defaultCenter()->post(ns::UserDefaultsDidChangeNotification);
             return {};
         },
         true,
         [] {
             // Evaluated when help is asked for, so the list follows the bundle's page. If the
             // page cannot be read, its error text takes the place of the list and help itself
             // still succeeds.
             auto page = settingsPage();
             return "  the settings the application offers, with the values each takes:\n" +
                    (page ? page->description() : "  " + page.error().localizedDescription() + "\n");
         }},
        {"wait", Shape::Seconds, "SECONDS",
         "let that much time pass, at most " + secondsText(kLargestWait) + " at a time (the program's clock follows the script, not the wall clock)",
         [](Session& s, const Command& c) -> ns::Result<void> {
             if (auto clockMoves = clockMayMove(s, c); !clockMoves) return clockMoves.error();
             // Uses advance where "background" jumps with setNow: a wait is time the application
             // lives through, including its periodic refreshes, which is why kLargestWait is so
             // much smaller than kLargestBackground.
             s.clock().advance(c.seconds);
             return {};
         },
         true, nullptr, kLargestWait},
        {"pasteboard", Shape::None, "", "print what the pasteboard holds (what Copy put there)",
         [](Session& s, const Command&) -> ns::Result<void> {
             s.say(pasteboardText());
             return {};
         },
         false},
        {"print", Shape::None, "", "print the screen (also with --quiet)",
         [](Session&, const Command&) -> ns::Result<void> { return {}; }},
        {"help", Shape::OptionalText, "[COMMAND]", "list the commands, or say more of one (help setting)",
         [](Session& s, const Command& c) -> ns::Result<void> {
             // The bare "help" arrives with an empty text, which the OptionalText shape allows.
             // Listing everything cannot fail, whereas asking for one name can.
             if (c.text.empty()) {
                 s.say(commandHelp());
                 return {};
             }
             auto text = commandHelp(c.text);
             if (!text) return text.error();
             s.say(*text);
             return {};
         },
         false},
        {"quit", Shape::None, "", "end the program (as does the end of the script)",
         [](Session&, const Command&) -> ns::Result<void> { return {}; }, false, {}, 0, true},
    };
}

}  // namespace

// Adds the same length in the largest unit that divides it exactly. 5400 is no whole number of
// days or hours but 90 minutes, giving "5400 seconds (90 minutes)"; 90 fits no unit and stays "90
// seconds".
std::string secondsText(double seconds) {
    auto number = [](double value) {
        char text[32];
        // Fifteen digits print 0.1 as "0.1", where seventeen would show the rounding of the binary
        // value, and whole numbers of this size come out without a decimal point. The longest
        // result fits the buffer.
        std::snprintf(text, sizeof text, "%.15g", value);
        return std::string(text);
    };
    std::string text = number(seconds) + (seconds == 1 ? " second" : " seconds");
    struct Unit {
        double seconds;
        const char* name;
    };
    for (const Unit unit : {Unit{86400, "day"}, Unit{3600, "hour"}, Unit{60, "minute"}}) {
        // The size test also keeps 0 out, whose remainder is 0 for each unit; without it the text
        // would read "0 seconds (0 days)".
        if (seconds < unit.seconds || std::fmod(seconds, unit.seconds) != 0) continue;
        const double count = seconds / unit.seconds;
        return text + " (" + number(count) + " " + unit.name + (count == 1 ? "" : "s") + ")";
    }
    return text;
}

namespace {

// Edits (insert, delete, change, swap of neighbours) that turn one word into the other.
std::size_t editDistance(std::string_view a, std::string_view b) {
    // d[i][j] is the number of edits between the first i characters of a and the first j of b, so
    // the answer ends up in the last corner.
    std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
    // Against an empty word each character costs one edit, which gives the first column and row
    // their values.
    for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
    for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        for (std::size_t j = 1; j <= b.size(); ++j) {
            std::size_t change = a[i - 1] == b[j - 1] ? 0 : 1;
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + change});
            // A swap of neighbours counts as one edit. For "tpa" and "tap" the last cell becomes
            // d[1][1] + 1 = 1, where two changes would cost 2. It can only lower the value, so it
            // has to come after the line that sets it.
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    }
    return d[a.size()][b.size()];
}

}  // namespace

// A local static is initialised once, even when several threads arrive together. makeTable must
// not call back into this function while it builds; the lambdas that reach the table through
// commandHelp do so later, when they run.
const std::vector<CommandSpec>& commandTable() {
    static const std::vector<CommandSpec> table = makeTable();
    return table;
}

// Compares exactly, with case, so "Tab" is not found. The result points into the static table and
// is null for an unknown name; the caller does not own it.
const CommandSpec* findCommand(std::string_view name) {
    for (const auto& spec : commandTable()) {
        if (spec.name == name) return &spec;
    }
    return nullptr;
}

// Names in the table are lower case, so the word is lowered first: "TAB" has distance 0 and
// suggests "tab" although findCommand does not accept it.
std::optional<std::string> nearestCommandName(std::string_view word) {
    std::string lower;
    for (char c : word) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const CommandSpec* best = nullptr;
    std::size_t bestDistance = 0;
    for (const auto& spec : commandTable()) {
        // A word that starts a command, or that the command starts, is that command shortened or run on.
        std::size_t distance = editDistance(lower, spec.name);
        // "mem" is 11 edits from "memory-warning", yet counts as 1 because it begins that name. A
        // single letter is left out, since "t" alone would begin both "tab" and "tap". Taking the
        // minimum keeps an exact match at 0, so "back" stays nearer to "back" than to
        // "background".
        if (lower.size() >= 2 && (spec.name.starts_with(lower) || lower.starts_with(spec.name))) distance = std::min<std::size_t>(distance, 1);
        // Only a strictly smaller distance replaces the best, so the earlier entry wins a tie:
        // "tax" is one edit from "tab" and from "tap" and suggests "tab".
        if (!best || distance < bestDistance) {
            best = &spec;
            bestDistance = distance;
        }
    }
    // Further than a third of the word (at least 1, at most 3 edits) is another word, not a slip.
    std::size_t allowed = std::clamp<std::size_t>(std::max(lower.size(), std::size_t{1}) / 3, 1, 3);
    // Words of up to 5 letters may be 1 edit away, 6 to 8 letters 2, longer ones 3. "xyz"
    // therefore gets no suggestion, nor does an empty word, which is 3 edits from the shortest
    // names.
    if (!best || bestDistance > allowed) return std::nullopt;
    return best->name;
}

ns::Result<std::string> commandHelp(const std::string& name) {
    const CommandSpec* spec = findCommand(name);
    if (!spec) {
        auto nearest = nearestCommandName(name);
        return sessionError("no command \"" + name + "\"" + (nearest ? "; did you mean \"" + *nearest + "\"?" : std::string()));
    }
    std::string usage = spec->arguments.empty() ? spec->name : spec->name + " " + spec->arguments;
    // Nothing is added after the details, so a details function has to end its own last line.
    return "  " + usage + "  " + spec->help + "\n" + (spec->details ? spec->details() : std::string());
}

// Goes through the table twice because the column of help texts depends on the longest usage. That
// is 25 characters now ("scroll down|up|top|bottom"), so "quit" is followed by 25 - 4 + 2 = 23
// blanks.
std::string commandHelp() {
    std::vector<std::string> usages;
    std::size_t width = 0;
    for (const auto& spec : commandTable()) {
        usages.push_back(spec.arguments.empty() ? spec.name : spec.name + " " + spec.arguments);
        width = std::max(width, usages.back().size());
    }
    std::string text;
    for (std::size_t i = 0; i < usages.size(); ++i) {
        // usages was filled in table order with one element per entry, so index i means the same
        // command in both.
        text += "  " + usages[i] + std::string(width - usages[i].size() + 2, ' ') + commandTable()[i].help + "\n";
    }
    return text;
}

}  // namespace host
