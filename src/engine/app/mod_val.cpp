// Re-reading the live-tweak values: the registered source files are scanned line by line past
// strings, character literals and comments; at each marked site the literal is parsed as a string,
// an integer or a floating-point number, in that order. A file is taken whole or not at all: a
// file that cannot be read or parsed leaves every value of it as it was.
#include "engine/app/mod_val.hpp"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/app/lyra_app_base.hpp"
#include "engine/support/paths.hpp"
#include "engine/support/strings.hpp"
#include "platform/paths.hpp"

namespace Lyra {

namespace {

// One marked place in a source file. Its key is the pair (mLine, mNumber), unique within the
// file's vector, and ScanFile looks the site up again by mLine, so edits that shift a marked
// literal to another line break the match.
struct Site {
    int mLine = 0;
    int mNumber = 0;
    // Held by the table, which lives as long as the process, so the sites' pointers stay valid.
    std::unique_ptr<ModValRecord> mRecord;
};

struct SiteTable {
    // Held for the whole of ModVal, RegisterModValSite and ResetModValForTests. ScanFile collects
    // raw Site pointers into the vectors, and an insertion during a scan would move those
    // elements.
    std::mutex mLock;
    // Sites of each file, kept in order of line and number.
    std::map<std::string, std::vector<Site>> mFiles;
    // Newest file date seen so far. It means nothing until mChangeTimeKnown is set, which the
    // first ModVal call does.
    std::int64_t mLastChangeTime = 0;
    bool mChangeTimeKnown = false;
};

SiteTable& Table() {
    // Built on first use, so a site may register while other static objects are still being
    // initialised.
    static SiteTable table;
    return table;
}

constexpr std::size_t kMaxLineLength = 8192;

// With no application object the message is dropped, and callers learn of the failure only from
// the return value.
void Box(const std::string& text, const std::string& title, int style) {
    if (gApplication != nullptr) gApplication->MessageBoxNarrow(text, title, style);
}

// The cast matters because isalpha is undefined for negative values, which bytes above 127 become
// where char is signed.
bool IsLetter(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }

// The literal after '(' up to its ')', as the three parsers take it.
struct Literal {
    int mInt = 0;
    double mDouble = 0.0;
    std::string mString;
};

void SkipBlanks(const std::string& line, std::size_t& at) {
    while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
}

// Takes the position by value, so the caller's own index stays put. Each parser ends with this
// test, which makes the literal stand alone: "(3 )" passes, while "(3 + 4)" is refused.
bool Closes(const std::string& line, std::size_t at) {
    SkipBlanks(line, at);
    return at < line.size() && line[at] == ')';
}

bool ParseString(const std::string& line, std::size_t at, std::string& out) {
    SkipBlanks(line, at);
    if (at >= line.size() || line[at] != '"') return false;
    std::string text;
    for (++at; at < line.size(); ++at) {
        const char c = line[at];
        // Writes to out only once the closing parenthesis is confirmed, so a failed attempt leaves
        // the caller's string empty for the parsers tried next.
        if (c == '"') return Closes(line, at + 1) && (out = text, true);
        if (c != '\\') {
            text += c;
            continue;
        }
        // A backslash as the last character fails here: a marked string has to end on the line
        // where it starts.
        if (++at >= line.size()) return false;
        switch (line[at]) {
            case '"': text += '"'; break;
            case '\\': text += '\\'; break;
            case 'n': text += '\n'; break;
            case 't': text += '\t'; break;
            // Any other escape is refused rather than copied. The number parsers can't accept a
            // quote either, so such a literal makes the whole file fail.
            default: return false;
        }
    }
    return false;
}

// Accepts a registered constant name, a hexadecimal number or a decimal one. For "2.5" it reads
// the 2, finds no closing parenthesis and returns false with out untouched, which hands the
// literal on to ParseDouble.
bool ParseInt(const std::string& line, std::size_t at, int& out) {
    SkipBlanks(line, at);
    std::size_t end = at;
    while (end < line.size() && (std::isalnum(static_cast<unsigned char>(line[end])) || line[end] == '_')) ++end;
    const std::string word = line.substr(at, end - at);
    const auto& constants = ModValConstants();
    // Names are tried before digits. A minus sign is not part of a word, so "-5" gives an empty
    // word and goes on to the digit branch.
    if (const auto found = constants.find(word); !word.empty() && found != constants.end()) {
        if (!Closes(line, end)) return false;
        out = found->second;
        return true;
    }
    std::size_t digits = at;
    const bool negative = digits < line.size() && line[digits] == '-';
    if (negative) ++digits;
    long long value = 0;
    std::size_t stop = digits;
    if (line.compare(digits, 2, "0x") == 0 || line.compare(digits, 2, "0X") == 0) {
        stop = digits + 2;
        const std::size_t first = stop;
        // At most eight hex digits are taken, enough for 32 bits. A ninth is left standing, so
        // Closes fails. For "0x1F" the value goes 1, then 1 * 16 + 15 = 31.
        while (stop < line.size() && std::isxdigit(static_cast<unsigned char>(line[stop])) && stop - first < 8) {
            value = value * 16 + std::stoi(std::string(1, line[stop]), nullptr, 16);
            ++stop;
        }
        if (stop == first) return false;
    } else {
        // The ten-digit cap keeps value far from overflowing long long. A longer run of digits
        // fails Closes and is then read by ParseDouble instead.
        while (stop < line.size() && std::isdigit(static_cast<unsigned char>(line[stop])) && stop - digits < 10) {
            value = value * 10 + (line[stop] - '0');
            ++stop;
        }
        if (stop == digits) return false;
    }
    if (!Closes(line, stop)) return false;
    // Going through 32 unsigned bits lets a hex literal set the sign bit: 0xFFFFFFFF becomes -1,
    // and -5 passes through 4294967291 and comes back as -5.
    out = static_cast<int>(static_cast<std::uint32_t>(negative ? -value : value));
    return true;
}

// Needs a digit before the point, so "5." is accepted and ".5" is not. Exponents are not accepted.
bool ParseDouble(const std::string& line, std::size_t at, double& out) {
    SkipBlanks(line, at);
    std::size_t stop = at;
    if (stop < line.size() && line[stop] == '-') ++stop;
    const std::size_t first = stop;
    while (stop < line.size() && std::isdigit(static_cast<unsigned char>(line[stop]))) ++stop;
    if (stop == first) return false;
    if (stop < line.size() && line[stop] == '.') {
        ++stop;
        while (stop < line.size() && std::isdigit(static_cast<unsigned char>(line[stop]))) ++stop;
    }
    const std::size_t numberEnd = stop;
    // The suffix is stepped over but kept out of the text given to strtod: "-2.5f" is converted
    // from "-2.5".
    if (stop < line.size() && line[stop] == 'f') ++stop;
    if (!Closes(line, stop)) return false;
    out = std::strtod(line.substr(at, numberEnd - at).c_str(), nullptr);
    return true;
}

// For failed, ScanFile has already shown its own message; for unreadable, the caller has to show
// one.
enum class Outcome { ok, unreadable, failed };

// Scans one file; the values it finds go into `found`, to be kept only when the whole file parsed.
Outcome ScanFile(const std::string& path, std::vector<Site>& sites, std::vector<std::pair<Site*, Literal>>& found) {
    std::ifstream file(platform::resolve_path(path));
    if (!file) return Outcome::unreadable;
    enum class State { code, string, character, lineComment, blockComment } state = State::code;
    // Moves only forward through the sites, which works because they are sorted by line and the
    // file is read from top to bottom.
    std::size_t nextSite = 0;
    std::string line;
    int lineNumber = 0;
    while (std::getline(file, line)) {
        ++lineNumber;
        // getline removes only the newline. A carriage return left from a CRLF ending would hide a
        // trailing backslash from the continuation test below.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.size() > kMaxLineLength) line.resize(kMaxLineLength);
        const bool continues = !line.empty() && line.back() == '\\';
        for (std::size_t at = 0; at < line.size(); ++at) {
            const char c = line[at];
            if (state == State::string || state == State::character) {
                const char closing = state == State::string ? '"' : '\'';
                if (c == '\\') {
                    // Skips the escaped character, so \" does not end the string. At the end of
                    // the line this merely ends the loop.
                    ++at;
                } else if (c == closing) {
                    state = State::code;
                }
                continue;
            }
            if (state == State::lineComment) break;
            if (state == State::blockComment) {
                if (c == '*' && at + 1 < line.size() && line[at + 1] == '/') {
                    state = State::code;
                    ++at;
                }
                continue;
            }
            if (c == '"') {
                state = State::string;
            } else if (c == '\'') {
                state = State::character;
            } else if (c == '/' && at + 1 < line.size() && line[at + 1] == '/') {
                state = State::lineComment;
            } else if (c == '/' && at + 1 < line.size() && line[at + 1] == '*') {
                state = State::blockComment;
                ++at;
            } else if (c == '(' && at >= 1) {
                // Looks backwards from the parenthesis for M, with or without one digit from 1 to
                // 9. In "x = M3(12)" it steps from the 3 to the M, and the blank before it lets
                // the mark count. A letter there, as in "FOOM(", rules it out.
                std::size_t m = at - 1;
                if (line[m] >= '1' && line[m] <= '9' && m >= 1) --m;
                const bool marked = line[m] == 'M' && (m == 0 || !IsLetter(line[m - 1]));
                if (!marked) continue;
                while (nextSite < sites.size() && sites[nextSite].mLine < lineNumber) ++nextSite;
                // A marked place with no registered site on its line is passed over without being
                // parsed, so its contents can't cause an error.
                if (nextSite >= sites.size() || sites[nextSite].mLine != lineNumber) continue;
                // Several sites on one line are paired by order: the first mark from the left
                // takes the site with the lowest number, the next mark the one after it.
                Site* site = &sites[nextSite++];
                Literal literal;
                // The order matters, because ParseDouble would also accept a plain "12". The first
                // success stops the chain, leaving the other members of the literal at their
                // defaults.
                const bool parsed = ParseString(line, at + 1, literal.mString) || ParseInt(line, at + 1, literal.mInt) ||
                                    ParseDouble(line, at + 1, literal.mDouble);
                if (!parsed) {
                    Box(FormatString("ERROR in %s on line %d.  Parsing Error.", path.c_str(), lineNumber), "MODVAL ERROR",
                        MB_ICONHAND);
                    return Outcome::failed;
                }
                // The scan position is not moved past the literal, so a string argument goes
                // through the quote handling above like any other text.
                found.emplace_back(site, literal);
            }
        }
        // A string or a line comment goes on past a line that ends in a backslash; a character
        // literal never does (an apostrophe may also separate digits).
        if (state == State::lineComment && !continues) state = State::code;
        if (state == State::character) state = State::code;
        if (state == State::string && !continues) {
            Box(FormatString("ERROR in %s on line %d: Error parsing quotes", path.c_str(), lineNumber), "MODVAL ERROR",
                MB_ICONHAND);
            return Outcome::failed;
        }
    }
    if (state == State::blockComment) {
        Box(FormatString("ERROR in %s on line %d: Error parsing c comment", path.c_str(), lineNumber), "MODVAL ERROR",
            MB_ICONHAND);
        return Outcome::failed;
    }
    // Reached only when the last line ended in a backslash inside a string or a line comment,
    // since every other line end resets those states or has already failed.
    if (state != State::code) {
        Box(FormatString("ERROR in %s on line %d: Error parsing %s", path.c_str(), lineNumber,
                         state == State::lineComment ? "c++ comment" : "quotes"),
            "MODVAL ERROR", MB_ICONHAND);
        return Outcome::failed;
    }
    return Outcome::ok;
}

}  // namespace

std::map<std::string, int>& ModValConstants() {
    static std::map<std::string, int> constants;
    return constants;
}

// Registering the same file, line and number again returns the existing record. The pointer
// survives later insertions, since these move the Site objects but not the records they own.
ModValRecord* RegisterModValSite(const char* file, int line, int siteNumber) {
    SiteTable& table = Table();
    std::lock_guard<std::mutex> guard(table.mLock);
    std::vector<Site>& sites = table.mFiles[file];
    // Finds the sorted position by (line, number). ScanFile depends on this order, so new sites
    // must not simply be appended.
    const auto place = std::lower_bound(sites.begin(), sites.end(), std::make_pair(line, siteNumber),
                                        [](const Site& site, const std::pair<int, int>& key) {
                                            return std::make_pair(site.mLine, site.mNumber) < key;
                                        });
    if (place != sites.end() && place->mLine == line && place->mNumber == siteNumber) return place->mRecord.get();
    auto record = std::make_unique<ModValRecord>();
    ModValRecord* site = record.get();
    sites.insert(place, Site{line, siteNumber, std::move(record)});
    return site;
}

// Returns true only if every file present was read and at least one is newer than the newest date
// known before. On a failure it stops at once; files earlier in path order keep the values just
// read.
bool ModVal() {
    SiteTable& table = Table();
    std::lock_guard<std::mutex> guard(table.mLock);
    if (!table.mChangeTimeKnown) {
        table.mChangeTimeKnown = true;
        // The first call compares against the program file's own date, so a source saved after the
        // program was built counts as changed.
        table.mLastChangeTime = GetFileDate(platform::program_path());
    }
    bool changed = false;
    std::string parsed;
    for (auto& [path, sites] : table.mFiles) {
        // A source file that is not there (a program run away from its sources) keeps its values.
        if (!FileExists(path)) continue;
        const std::int64_t date = GetFileDate(path);
        if (date > table.mLastChangeTime) {
            table.mLastChangeTime = date;
            changed = true;
        }
        if (!parsed.empty()) parsed += "\r\n  ";
        parsed += path;
        std::vector<std::pair<Site*, Literal>> found;
        const Outcome outcome = ScanFile(path, sites, found);
        if (outcome == Outcome::unreadable) {
            Box("ERROR: Unable to open " + path + " for reparsing.", "MODVAL ERROR!", MB_ICONHAND);
            return false;
        }
        if (outcome == Outcome::failed) return false;
        // Runs only after the whole file has parsed. All three values are overwritten, so a site
        // reading 5 ends with mInt 5, mDouble 0.0 and an empty mString.
        for (auto& [site, literal] : found) {
            site->mRecord->mInt = literal.mInt;
            site->mRecord->mDouble = literal.mDouble;
            site->mRecord->mString = literal.mString;
            site->mRecord->mValid = true;
        }
    }
    if (changed) return true;
    // The warning concerns dates only: the values of the listed files have been read and stored
    // all the same.
    Box("WARNING: No file changes detected.  Files parsed: \r\n  " + (parsed.empty() ? std::string("none") : parsed),
        "MODVAL WARNING!", MB_ICONEXCLAMATION);
    return false;
}

void ResetModValForTests() {
    SiteTable& table = Table();
    std::lock_guard<std::mutex> guard(table.mLock);
    table.mChangeTimeKnown = false;
    for (auto& [path, sites] : table.mFiles) {
        // Clears each record in place instead of dropping the sites, so pointers handed out by
        // RegisterModValSite remain usable.
        for (Site& site : sites) *site.mRecord = ModValRecord{};
    }
}

}  // namespace Lyra
