// Live-tweak values: numbers and strings in the source marked M(...) (or M1(...) to M9(...) for
// several on one line) that a developer edits while the program runs; Alt+R under the developer
// keys re-reads the changed source files and the marked sites take the new values. A site
// registers itself the first time it runs, with its file, line and number; until a re-read gave
// it a value it uses its compiled literal. Include this header only where sites are marked.
#pragma once

#include <map>
#include <string>

namespace Lyra {

struct ModValRecord {
    bool mValid = false;
    int mInt = 0;
    double mDouble = 0.0;
    std::string mString;
};

// The record of the site at file:line with its number on that line (0 for M, 1 to 9 for Mn); the
// same record for every call. Records live as long as the process.
ModValRecord* RegisterModValSite(const char* file, int line, int siteNumber);

// Re-reads the registered files; true when at least one changed since the last re-read. Failures
// and "no change" are told in message boxes of the application.
bool ModVal();

// Identifiers that integer sites may name instead of a number.
std::map<std::string, int>& ModValConstants();

// Forgets every file's change time and the sites' values (for tests of the re-reading).
void ResetModValForTests();

inline int ModValRead(const ModValRecord* record, int compiled) { return record->mValid ? record->mInt : compiled; }
inline double ModValRead(const ModValRecord* record, double compiled) {
    return record->mValid ? record->mDouble : compiled;
}
inline float ModValRead(const ModValRecord* record, float compiled) {
    return record->mValid ? static_cast<float>(record->mDouble) : compiled;
}
inline const char* ModValRead(const ModValRecord* record, const char* compiled) {
    return record->mValid ? record->mString.c_str() : compiled;
}

}  // namespace Lyra

#define LYRA_MODVAL_SITE(number, value)                                                                   \
    ::Lyra::ModValRead(                                                                                   \
        [] {                                                                                              \
            static ::Lyra::ModValRecord* const record = ::Lyra::RegisterModValSite(__FILE__, __LINE__, number); \
            return record;                                                                                \
        }(),                                                                                              \
        value)
#define M(value) LYRA_MODVAL_SITE(0, value)
#define M1(value) LYRA_MODVAL_SITE(1, value)
#define M2(value) LYRA_MODVAL_SITE(2, value)
#define M3(value) LYRA_MODVAL_SITE(3, value)
#define M4(value) LYRA_MODVAL_SITE(4, value)
#define M5(value) LYRA_MODVAL_SITE(5, value)
#define M6(value) LYRA_MODVAL_SITE(6, value)
#define M7(value) LYRA_MODVAL_SITE(7, value)
#define M8(value) LYRA_MODVAL_SITE(8, value)
#define M9(value) LYRA_MODVAL_SITE(9, value)
