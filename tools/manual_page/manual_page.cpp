// What the installed game's manual page says. The options come from Lyra::CommandLineOptions() row
// by row, with the same spellings, line and values that --help prints; the rest is kept here in
// the README's and the reference's words.
#include "manual_page/manual_page.hpp"

#include <string>

#include "engine/app/command_line_options.hpp"
#include "gui/app/program_about.hpp"
#include "manual_page/roff.hpp"

namespace manual_page {

namespace {

// Each line of the text as a line of the page.
std::string roff_lines(std::string_view text) {
    // Each line goes through roff_text without its newline, which is put back afterwards. "a\nb"
    // and "a\nb\n" both give two lines, since a closing newline leaves nothing for another turn,
    // and an empty text gives an empty result. Non-empty results therefore end in a newline, which
    // the macros that follow on the page rely on.
    std::string out;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        out += roff_text(text.substr(0, end)) + '\n';
        // The last line may have no newline, and then `end` is npos. That case needs its own
        // branch: npos + 1 wraps to 0, so substr would return the whole text again and the loop
        // would never finish.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    }
    return out;
}

// Builds one tagged paragraph for each row of the option table, in table order, so an option added
// to the table reaches the page with no change here.
std::string options_section() {
    std::string out =
        ".SH OPTIONS\n"
        "A value follows its option after an equals sign, as written below.\n"
        "A word that no option spells, or a value its option does not take, ends the start with exit\n"
        "status 1 before anything opens, and standard error names the option and what is wrong with it.\n";
    for (const Lyra::CommandLineOption& option : Lyra::CommandLineOptions()) {
        std::string spellings;
        for (const std::string_view name : option.mNames) {
            // The first empty name ends the option's spellings; a name placed after an empty one
            // would not be printed.
            if (name.empty()) break;
            if (!spellings.empty()) spellings += ", ";
            // The value name is passed with every spelling, not just the last. The spellings are
            // joined by ", " on one line, because .TP takes only the next input line as its tag.
            spellings += roff_option(name, option.mValueName);
        }
        // The line after .TP becomes the tag and the text after that the indented description. The
        // spellings go in without roff_text because roff_option has already made them page text.
        out += ".TP\n" + spellings + '\n' + roff_text(option.mAbout) + '\n';
        if (!option.mValues.empty()) {
            // Without .br the formatter would run this line on from the description. roff_text
            // gets only the table's words, and the font changes are added around its result, so
            // they stay markup.
            out += ".br\n\\fI" + roff_text(option.mValueName) + "\\fR: " + roff_text(option.mValues) + '\n';
        }
    }
    return out;
}

// This and the constants below are roff source, added to the page without roff_text, so whatever
// roff treats specially must be escaped by hand: a backslash is doubled for C++, and a text line
// must not start with a dot or an apostrophe. The "name \- description" form is the one that
// whatis and apropos index.
constexpr const char* kName =
    ".SH NAME\n"
    "zarvok \\- a casual arcade game of coloured balls in rolling chains\n";

// .B sets its whole line in bold. The option word changes font inline instead, as its brackets and
// dots have to stay roman.
constexpr const char* kSynopsis =
    ".SH SYNOPSIS\n"
    ".B zarvok\n"
    "[\\fIOPTION\\fR]...\n";

// After the words of --help.
constexpr const char* kDescriptionMore =
    ".PP\n"
    "The game opens its window on the display that \\fBDISPLAY\\fR or \\fBWAYLAND_DISPLAY\\fR names,\n"
    "in a window or full screen.\n"
    "It starts with three logos (a click or a key skips them), a loading screen and the main menu;\n"
    "the first start asks for the player's name.\n"
    "Without a sound device it runs silent.\n"
    ".PP\n"
    "One copy runs on a player's files: a second start brings the running game to the front and ends.\n"
    "Each player's saves and settings lie in their own folders, so several users can share one\n"
    "installed game.\n";

// Entries with one path use .I, which sets the whole line in italics. Those with two use .IR,
// which alternates italic and roman between its arguments; the quoted ", " is the roman one, and
// its quotes keep the space.
constexpr const char* kFiles =
    ".SH FILES\n"
    "The per-user folder is \\fI$XDG_DATA_HOME/Tolvarin/Zarvok/\\fR\n"
    "(\\fI~/.local/share/Tolvarin/Zarvok/\\fR when \\fBXDG_DATA_HOME\\fR is unset).\n"
    "The program folder is \\fIlib/zarvok/\\fR under the prefix the game was installed into;\n"
    "\\fIbin/zarvok\\fR there leads to it.\n"
    ".TP\n"
    ".I $XDG_DATA_HOME/Tolvarin/Zarvok/saves/\n"
    "The players' profiles (\\fIprofiles.dat\\fR) and autosaves (\\fIautosave/\\fR).\n"
    ".TP\n"
    ".I $XDG_DATA_HOME/Tolvarin/Zarvok/all\\-users/\n"
    "Best results and statistics (\\fIsaves/results.bin\\fR, \\fIsaves/stats.dat\\fR) and demos\n"
    "(\\fI*.dmo\\fR).\n"
    "It lies inside the per-user folder, so no other user of the machine shares it.\n"
    ".TP\n"
    ".IR $XDG_DATA_HOME/Tolvarin/Zarvok/Zarvok.lock \", \" Zarvok.sock\n"
    "The lock the running copy holds for as long as it lives, and the socket where it listens for\n"
    "later starts.\n"
    ".TP\n"
    ".I $XDG_DATA_HOME/Tolvarin/Zarvok/crash.txt\n"
    "The report of the last crash, which the game shows once it has crashed.\n"
    ".TP\n"
    ".I $XDG_CONFIG_HOME/Tolvarin/Zarvok/Orbix_user.cfg.xml\n"
    "The game's settings: full screen, 3D, custom cursors, volumes\n"
    "(\\fI~/.config/Tolvarin/Zarvok/\\fR when \\fBXDG_CONFIG_HOME\\fR is unset).\n"
    ".TP\n"
    ".I $XDG_CONFIG_HOME/Tolvarin/Zarvok/registry.txt\n"
    "The engine's settings: the window's position and the like.\n"
    ".TP\n"
    ".I $XDG_CACHE_HOME/Tolvarin/Zarvok/\n"
    "Decoded sounds and music\n"
    "(\\fI~/.cache/Tolvarin/Zarvok/\\fR when \\fBXDG_CACHE_HOME\\fR is unset).\n"
    ".TP\n"
    ".I lib/zarvok/\n"
    "The program folder: the program, the game's data (\\fIdata/\\fR), the application configuration\n"
    "(\\fIconfig/orbix.cfg.xml\\fR) and \\fIplay.url\\fR.\n"
    "The game writes nothing there unless the player may write the folder.\n"
    ".TP\n"
    ".I lib/zarvok/zarvok.log.ini\n"
    "Turns the log on: \\fB[!] +*\\fR and \\fB[*] +*\\fR on two lines open every channel.\n"
    "Only whoever may write the program folder can put it there.\n"
    ".TP\n"
    ".IR zarvok.log \", \" zarvok.prev.log\n"
    "The log and the previous run's: beside the program where its folder can be written, else in the\n"
    "per-user folder, else in the temporary folder.\n"
    ".TP\n"
    ".IR zarvok.dmp \", \" zarvok.prev.dmp\n"
    "The dump of the last crash and of the one before, beside the log.\n"
    ".PP\n"
    "Every file is replaced whole and atomically: a crash or a power cut leaves the old file or the\n"
    "new one.\n";

// Status 1 is also promised in the text of options_section and under WAYLAND_DISPLAY in
// kEnvironment, so a change to the exit statuses must reach all three. The 139 is the shell's 128
// plus 11, the number of SIGSEGV.
constexpr const char* kExitStatus =
    ".SH \"EXIT STATUS\"\n"
    ".TP\n"
    ".B 0\n"
    "The game ended as the player or the session asked: its window closed, Exit in the main menu, a\n"
    "logout, SIGTERM, SIGINT or SIGHUP, or the display gone once the window showed (everything is\n"
    "saved first); a second start that handed over to the running copy; a demo played to its end; a\n"
    "screensaver ended by input; the help or the version printed.\n"
    ".TP\n"
    ".B 1\n"
    "The start failed or an error ended the game: an unknown option or a stray word, a value its\n"
    "option does not take, or a demo to play that is not there or is damaged; no display, or\n"
    "the display gone before the window showed; a part of the game's own data missing, unreadable or\n"
    "damaged; an error shown in a box at the start or while the game runs; the help or the version\n"
    "that could not be written.\n"
    ".PP\n"
    "A crash ends the game by its signal (the shell gives 139 for a segmentation fault), after the\n"
    "report \\fIcrash.txt\\fR and a dump are written.\n";

// The fallback folders of the three XDG variables are given here and again in kFiles, so the two
// sections have to be changed together.
constexpr const char* kEnvironment =
    ".SH ENVIRONMENT\n"
    ".TP\n"
    ".B DISPLAY\n"
    "The X display the game opens its window on.\n"
    ".TP\n"
    ".B WAYLAND_DISPLAY\n"
    "A Wayland display, for a session without \\fBDISPLAY\\fR; with both, X is tried first.\n"
    "With neither, the start fails with exit status 1.\n"
    ".TP\n"
    ".B SDL_VIDEODRIVER\n"
    "A video driver asked for by name, in place of the displays above.\n"
    "The drivers that show nothing (offscreen, dummy) are taken only when asked for this way.\n"
    ".TP\n"
    ".B XDG_DATA_HOME\n"
    "Holds the per-user folder, \\fITolvarin/Zarvok/\\fR;\n"
    "\\fI~/.local/share\\fR when unset or not an absolute path.\n"
    ".TP\n"
    ".B XDG_CONFIG_HOME\n"
    "Holds the settings, under \\fITolvarin/Zarvok/\\fR;\n"
    "\\fI~/.config\\fR when unset or not an absolute path.\n"
    ".TP\n"
    ".B XDG_CACHE_HOME\n"
    "Holds the decoded sounds and music, under \\fITolvarin/Zarvok/\\fR;\n"
    "\\fI~/.cache\\fR when unset or not an absolute path.\n"
    ".TP\n"
    ".B HOME\n"
    "The home folder those defaults lie in; when it is unset, the user's entry in the password\n"
    "database names it.\n"
    ".TP\n"
    ".B DBUS_SESSION_BUS_ADDRESS\n"
    "The session bus the game is a client of while it runs, to keep the screensaver off and for\n"
    "input methods.\n"
    "The game never starts a bus: where neither this nor \\fBXDG_RUNTIME_DIR\\fR names one, it runs\n"
    "without.\n"
    ".TP\n"
    ".B XDG_RUNTIME_DIR\n"
    "Where the user's session bus is looked for, as \\fI$XDG_RUNTIME_DIR/bus\\fR, when\n"
    "\\fBDBUS_SESSION_BUS_ADDRESS\\fR names none.\n"
    "The game's own socket lies in the per-user folder whatever this says.\n"
    ".TP\n"
    ".B DESKTOP_STARTUP_ID\n"
    "The start-up notification id a launcher gives.\n"
    "A second start hands it to the running copy, which then comes to the front with the keyboard;\n"
    "the programs the game starts do not inherit it.\n"
    ".TP\n"
    ".B TMPDIR\n"
    "The temporary folder, which takes the log when neither the program folder nor the per-user\n"
    "folder can be written.\n";

// Quotes keep a heading of two words as a single argument of .SH, as in kExitStatus.
constexpr const char* kSeeAlso =
    ".SH \"SEE ALSO\"\n"
    "The game's \\fIREADME.md\\fR and \\fIdocs/reference.md\\fR, in its source, tell more: the\n"
    "controls, the menus, demos, the screensaver, damaged files and crash reports.\n"
    "The licence is \\fIshare/doc/zarvok/LICENSE\\fR under the prefix the game was installed into.\n";

}  // namespace

// Joins the sections in the order a reader of manual pages expects. The date is the caller's, and
// it is placed in the heading without a check of its form.
std::string zarvok_manual_page(std::string_view date) {
    // .TH has to come before the other man macros. Its arguments are the title, section 6 for
    // games, the date, the source and the manual's name; the quotes keep those with spaces whole.
    // ZARVOK_VERSION is joined to the text around it by the compiler, so it must be a string
    // literal.
    std::string page = ".TH ZARVOK 6 \"" + roff_text(date) + "\" \"Zarvok " ZARVOK_VERSION "\" \"Games\"\n";
    // Paths and variable names are typed back from the page: neither hyphenated nor stretched.
    page += ".nh\n.ad l\n";
    // The pieces are joined with nothing between them, and a macro counts only at the start of a
    // line. Each constant must therefore end in a newline, or the next .SH would print as text.
    page += kName;
    page += kSynopsis;
    // The program's own words come first, escaped line by line; kDescriptionMore then opens with
    // .PP, which starts a new paragraph.
    page += ".SH DESCRIPTION\n" + roff_lines(tolva::orx::kProgramAbout) + kDescriptionMore;
    page += options_section();
    page += kFiles;
    page += kExitStatus;
    page += kEnvironment;
    page += kSeeAlso;
    return page;
}

}  // namespace manual_page
